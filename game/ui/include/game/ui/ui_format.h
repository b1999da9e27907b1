#pragma once
// The display formats every panel uses.
//   Percent(0.999f)     "99%"    the fraction x 100, truncated toward zero
//   Seconds(29.2f)      "30 s"   rounded up
//   WholeUp(14.2f)      "15"     rounded up, nothing appended
//   Money(125)          "125$"
//   ShortDecimal(1.99f) "1.99"   the shortest text that reads back as the same float

#include <string>

namespace game {

std::string Percent(float fraction);
std::string Seconds(float seconds);
std::string WholeUp(float value);
std::string Money(int money);
std::string ShortDecimal(float value);

}  // namespace game
