#include "engine/core/parse_number.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {
namespace {

// Decimal digits with an optional sign, point and exponent; what strtod would also read as hex,
// infinity or nan, or after spaces, is refused first.
bool LooksDecimal(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+')) return false;
  return text.front() != '+';
}

template <typename T, typename Parse>
bool ParseWhole(std::string_view text, T& out, Parse parse) {
  if (!LooksDecimal(text)) return false;
  const std::string copy(text);  // strtod needs the terminating zero
  // The game never changes the C library's locale from "C", so the decimal mark is '.'.
  char* end = nullptr;
  errno = 0;
  const T value = parse(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || errno == ERANGE || !std::isfinite(value)) return false;
  out = value;
  return true;
}

}  // namespace

bool ParseFloat(std::string_view text, float& out) { return ParseWhole(text, out, std::strtof); }
bool ParseDouble(std::string_view text, double& out) { return ParseWhole(text, out, std::strtod); }

}  // namespace engine
