#pragma once
// The phone on the desktop: burrak's touch flags.
//   --touch        the on-screen controls from the start, as the phone lays them out, and the
//                  mouse as a finger (Shift keeps a finger down for a second one)
//   --phone WxH    the window sized to that phone screen, scaled down to fit the desktop with
//                  its shape kept (offscreen: exactly that size); implies nothing about --touch

#include <string>

namespace engine {
class Application;
struct ApplicationConfig;
}  // namespace engine

namespace burrak {

struct TouchOptions {
  bool Touch = false;
  int PhoneWidth = 0, PhoneHeight = 0;
};

extern const char* const TouchOptionsUsage;

// Reads one flag at arg (value: the next argument, or null). Returns how many arguments it used,
// 0 when arg is none of these flags, -1 (error set) for a bad value.
int ParseTouchOption(const std::string& arg, const char* value, TouchOptions& options, std::string* error);
// Before the application starts: the window's size.
void ApplyTouchOptions(const TouchOptions& options, engine::ApplicationConfig& config);
// After the application is attached to the game: touch mode.
void ApplyTouchOptions(const TouchOptions& options, engine::Application& app);

}  // namespace burrak
