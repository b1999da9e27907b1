/*
 * Checks the game's layout at one screen size by parsing the options, running a headless game on a
 * temporary data folder and handing it to the layout checker. Bad options end the run before any
 * folder or game is made. The report outlives the game, and its text form decides both the plain
 * output and the exit code.
 */
#include "layout_command.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "game/scenes/headless_game.h"
#include "game/scenes/layout_check.h"

namespace {

constexpr const char* LayoutUsage = "usage: burrak-sim layout --screen WxH [--lang en|zh-Hans] [--desktop] [--json]\n";

int Fail(const std::string& why) {
  std::fprintf(stderr, "burrak-sim layout: %s\n%s", why.c_str(), LayoutUsage);
  return 2;
}

// Splits at the first x or X, and each half must be a whole number from 64 to 16384 with nothing
// left over. So 2400x1080 gives 2400 and 1080, while 2400x1080x2 fails because the second number
// stops at the next x.
bool ParseScreen(std::string_view text, float& w, float& h) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  auto number = [](std::string_view s, float& out) {
    int v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    out = static_cast<float>(v);
    return ec == std::errc() && p == s.data() + s.size() && v >= 64 && v <= 16384;
  };
  return number(text.substr(0, x), w) && number(text.substr(x + 1), h);
}

// A data folder of the run's own, so the check never touches the player's saves or settings.
struct ScratchFolder {
  std::filesystem::path Path;
  ScratchFolder() {
    std::error_code ec;
    Path = std::filesystem::temp_directory_path(ec) / ("burrak-layout-" + std::to_string(::getpid()));
    // Process ids are reused, so a folder left behind by an earlier run is cleared first.
    std::filesystem::remove_all(Path, ec);
    std::filesystem::create_directories(Path, ec);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
};

}  // namespace

int RunLayoutCommand(int argc, char** argv) {
  game::LayoutCheckOptions options;
  bool json = false;
  bool screenGiven = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--screen") {
      if (i + 1 >= argc || !ParseScreen(argv[i + 1], options.Screen.x, options.Screen.y))
        return Fail("--screen takes a size WxH of 64 to 16384 pixels each, as 2400x1080");
      screenGiven = true;
      // Steps over the size, which would otherwise be read as an unknown option.
      ++i;
    } else if (arg == "--lang") {
      if (i + 1 >= argc) return Fail("--lang needs en or zh-Hans");
      options.Language = argv[++i];
      if (options.Language != "en" && options.Language != "zh-Hans") return Fail("--lang takes en or zh-Hans");
    } else if (arg == "--desktop") {
      options.Touch = false;
    } else if (arg == "--json") {
      json = true;
    } else {
      return Fail("unknown option " + std::string(arg));
    }
  }
  if (!screenGiven) return Fail("--screen is needed");

  // Declared before the game and so destroyed after it: the folder is still there while the game
  // shuts down, on the early return too.
  ScratchFolder scratch;
  game::HeadlessOptions headless;
  headless.DataDir = scratch.Path;
  nlohmann::json report;
  {
    game::HeadlessGame sim(std::move(headless));
    if (!sim.Start()) {
      std::fprintf(stderr, "burrak-sim layout: the game did not start\n");
      return 1;
    }
    report = game::CheckLayouts(sim, options);
  }
  const std::string findings = game::LayoutReportText(report);
  if (json)
    std::printf("%s\n", report.dump().c_str());
  else if (findings.empty())
    std::printf("%gx%g %s: every view fits (%zu views)\n", static_cast<double>(options.Screen.x),
                static_cast<double>(options.Screen.y), report.value("language", "").c_str(), report["views"].size());
  else
    std::printf("%s", findings.c_str());
  return findings.empty() ? 0 : 1;
}
