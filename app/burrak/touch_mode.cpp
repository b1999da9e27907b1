/*
 * Reads the touch flags into TouchOptions and applies them in two steps, the window's size to the
 * configuration and touch mode to the application itself.
 */
#include "touch_mode.h"

#include <charconv>

#include "engine/platform/application.h"

namespace burrak {

const char* const TouchOptionsUsage =
    "  --touch               touch mode: the on-screen controls shown, the mouse is a finger\n"
    "                        (hold Shift to keep a finger down and press again for a second one)\n"
    "  --phone WxH           size the window as a phone's screen, scaled to fit the desktop\n";

namespace {

bool ParseSize(const std::string& text, int& w, int& h) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  // Each number must fill its whole part: "2400x1080" gives 2400 and 1080, while "2400x1080px"
  // fails because reading stops before the end.
  auto number = [](const char* begin, const char* end, int& out) {
    const auto [p, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && p == end && out >= 64 && out <= 16384;
  };
  return number(text.data(), text.data() + x, w) && number(text.data() + x + 1, text.data() + text.size(), h);
}

}  // namespace

int ParseTouchOption(const std::string& arg, const char* value, TouchOptions& options, std::string* error) {
  if (arg == "--touch") {
    options.Touch = true;
    return 1;
  }
  if (arg != "--phone") return 0;
  // The width may already be stored when the height turns out bad, so a caller has to stop at -1
  // and not use the options.
  if (!value || !ParseSize(value, options.PhoneWidth, options.PhoneHeight)) {
    if (error) *error = "--phone takes a screen size WxH of 64 to 16384 pixels each, as 2400x1080";
    return -1;
  }
  return 2;
}

void ApplyTouchOptions(const TouchOptions& options, engine::ApplicationConfig& config) {
  config.PhoneWidth = options.PhoneWidth;
  config.PhoneHeight = options.PhoneHeight;
}

void ApplyTouchOptions(const TouchOptions& options, engine::Application& app) {
  // Touch mode is only ever switched on here; without the flag the application keeps the mode it
  // has.
  if (options.Touch) app.SetTouchMode(true);
}

}  // namespace burrak
