#include "game/ui/ui_format.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace game {
namespace {

// A float as a whole number, kept inside the range an int can hold (NaN reads as 0).
long long ToWhole(float value) {
  if (std::isnan(value)) return 0;
  constexpr float limit = 2.0e9f;
  return static_cast<long long>(value < -limit ? -limit : (value > limit ? limit : value));
}

}  // namespace

std::string Percent(float fraction) { return std::to_string(ToWhole(std::trunc(fraction * 100.0f))) + "%"; }

std::string Seconds(float seconds) { return WholeUp(seconds) + " s"; }

std::string WholeUp(float value) { return std::to_string(ToWhole(std::ceil(value))); }

std::string Money(int money) { return std::to_string(money) + "$"; }

std::string ShortDecimal(float value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace game
