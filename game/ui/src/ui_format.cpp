#include "game/ui/ui_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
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
  if (!std::isfinite(value)) return "0";
  // The fewest significant digits that read back as the same float (nine always do). Not
  // std::to_chars: the web build's C++ library (libc++ 13) has none for floats.
  char buffer[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(buffer, nullptr) == value) break;
  }
  return buffer;
}

}  // namespace game
