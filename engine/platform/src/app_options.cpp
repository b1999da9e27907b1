/*
 * Sorts the command line into window options and the rest. ParseWindowOptions walks the arguments
 * once, fills the options as it goes and stops at the first bad value, so earlier options stay
 * applied when it returns false.
 */
#include "engine/platform/app_options.h"

#include <charconv>
#include <cstring>

namespace engine {
namespace {

// Accepts a whole number from 64 to 16384 and leaves out untouched otherwise. "800px" fails
// because parsing stops before the end of the text.
bool ParseSize(const char* text, int& out) {
  const char* end = text + std::strlen(text);
  int v = 0;
  const auto [p, ec] = std::from_chars(text, end, v);
  if (ec != std::errc() || p != end || v < 64 || v > 16384) return false;
  out = v;
  return true;
}

}  // namespace

bool ParseWindowOptions(int argc, char** argv, WindowOptions& options, std::vector<std::string>& rest,
                        std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Steps i past the value, so the loop does not read it as an option too.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        if (error) *error = std::string(name) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    if (arg == "--windowed") {
      options.FullScreen = false;
    } else if (arg == "--fullscreen") {
      options.FullScreen = true;
    } else if (arg == "--width" || arg == "--height") {
      const char* v = value(arg.c_str());
      if (!v) return false;
      if (!ParseSize(v, arg == "--width" ? options.Width : options.Height)) {
        if (error) *error = arg + " takes a number of pixels from 64 to 16384, not '" + v + "'";
        return false;
      }
    } else if (arg == "--data-dir") {
      const char* v = value("--data-dir");
      if (!v) return false;
      options.DataDir = v;
    } else if (arg == "--help" || arg == "-h") {
      options.Help = true;
    } else {
      // Unknown arguments are no error here: they are passed back in their order for the caller to
      // judge.
      rest.push_back(arg);
    }
  }
  return true;
}

const char* WindowOptionsHelp() {
  return "  --windowed            start in a window (default)\n"
         "  --fullscreen          start borderless full screen (F11 or Alt+Enter toggles)\n"
         "  --width N --height N  window size (default 1280 x 720)\n"
         "  --data-dir DIR        folder for saves, preferences, the log and screenshots\n"
         "  --help                this text\n";
}

}  // namespace engine
