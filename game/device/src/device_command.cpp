/*
 * Applies the tier rules to a device described by flags instead of the one it runs on.
 * RunDeviceCommand parses the flags into a DeviceQuery, and EvaluateDevice takes it through
 * classification, quality level, design size and content scale in the order the components use,
 * then has the engine compute the final render size. No preference is read or written.
 */
#include "game/device/device_command.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/render/device.h"
#include "engine/render/quality.h"
#include "game/device/device_tiers.h"

namespace game {
namespace {

constexpr const char* Usage =
    "usage: burrak-sim device --model M --gpu G [--no-instancing] [--android] [--screen WxH]\n"
    "                         [--first-run | --stored-level N]\n"
    "  underscores in M and G read as spaces; the screen defaults to 1920x1080\n";

// Hands back the exit code, so callers can return the call directly.
int UsageError(const std::string& why) {
  std::fprintf(stderr, "burrak-sim device: %s\n%s", why.c_str(), Usage);
  return 2;
}

// Lets a name with spaces be typed as one argument: "Adreno_740" becomes "Adreno 740".
std::string Spaced(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '_') c = ' ';
  return out;
}

// The whole text must be a number: "12a", an empty text and an overflowing value fail, while "-1"
// passes. After a failure out may still have changed, as "12a" leaves 12 in it.
bool ParseInt(std::string_view text, int& out) {
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}

// Splits at the first x, so "2400x1080x1" fails because "1080x1" is no number. Each side must lie
// in 1 to 65536.
bool ParseScreen(std::string_view text, int& w, int& h) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  return ParseInt(text.substr(0, x), w) && ParseInt(text.substr(x + 1), h) && w > 0 && h > 0 && w <= 65536 &&
         h <= 65536;
}

}  // namespace

nlohmann::json EvaluateDevice(const DeviceQuery& q) {
  const DeviceTiers tiers = ClassifyDevice(q.Model, q.Gpu, q.SupportsInstancing, q.Android);
  // The engine's quality list has three levels; a stored level outside it is clamped as the
  // engine clamps it, and that is the level written back.
  const int level = std::clamp(ChooseQualityLevel(q.StoredLevel, tiers), 0, engine::QualitySettings::LevelCount - 1);
  const DesignResolution design = DesignSize(tiers, q.ScreenWidth);
  ContentScale scale;
  const bool apply = DesignContentScale(scale, design.Width, design.Height, q.ScreenWidth, q.ScreenHeight);
  engine::ResolutionRequest request;
  // When nothing is chosen the request keeps its defaults.
  if (apply) request = {scale.ScaleWidth, scale.ScaleHeight, true};
  const engine::RenderSize render =
      engine::ComputeRenderResolution(q.ScreenWidth, q.ScreenHeight, q.ScreenWidth, q.ScreenHeight, request,
                                      engine::QualitySettings::ForLevel(level).RenderScale);
  return {{"HighEndModels", tiers.HighEndModels},
          {"MidEndModels", tiers.MidEndModels},
          {"isOldAndCheapDevice", tiers.isOldAndCheapDevice},
          {"QualityLevel", level},
          {"scaleWidth", scale.ScaleWidth},
          {"scaleHeight", scale.ScaleHeight},
          {"RenderWidth", render.Width},
          {"RenderHeight", render.Height}};
}

int RunDeviceCommand(int argc, char** argv) {
  DeviceQuery q;
  bool haveModel = false, haveGpu = false, firstRun = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Moves i on to the value it returns, so the loop does not read that value as a flag; gives
    // null when the flag came last.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--model") {
      const char* v = value();
      if (!v) return UsageError("--model needs a name");
      q.Model = Spaced(v);
      haveModel = true;
    } else if (a == "--gpu") {
      const char* v = value();
      if (!v) return UsageError("--gpu needs a name");
      q.Gpu = Spaced(v);
      haveGpu = true;
    } else if (a == "--no-instancing") {
      q.SupportsInstancing = false;
    } else if (a == "--android") {
      q.Android = true;
    } else if (a == "--screen") {
      const char* v = value();
      if (!v || !ParseScreen(v, q.ScreenWidth, q.ScreenHeight)) return UsageError("--screen takes WxH, e.g. 2400x1080");
    } else if (a == "--first-run") {
      firstRun = true;
    } else if (a == "--stored-level") {
      const char* v = value();
      int level = 0;
      if (!v || !ParseInt(v, level)) return UsageError("--stored-level needs a number");
      q.StoredLevel = level;
    } else {
      return UsageError("unknown flag " + std::string(a));
    }
  }
  // Tests whether the flags were given, not their text, so an empty name is accepted.
  if (!haveModel || !haveGpu) return UsageError("--model and --gpu are needed");
  // firstRun serves only this check, since an empty StoredLevel already means a first run.
  if (firstRun && q.StoredLevel) return UsageError("--first-run and --stored-level exclude each other");

  const nlohmann::json result = EvaluateDevice(q);
  std::printf("model: %s\ngpu: %s\ninstancing: %s\nplatform: %s\nscreen: %dx%d\n", q.Model.c_str(), q.Gpu.c_str(),
              q.SupportsInstancing ? "yes" : "no", q.Android ? "Android" : "other", q.ScreenWidth, q.ScreenHeight);
  std::printf("%s\n", result.dump().c_str());
  return 0;
}

}  // namespace game
