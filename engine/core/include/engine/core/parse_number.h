#pragma once
// Whole-text number parsing for commands, scripts and flags: the text must be exactly one number
// (no spaces, no '+', no hex), written with a '.' whatever the locale. Floats are parsed here
// rather than with std::from_chars, which the phone's C++ library (libc++) lacks for floats.

#include <string_view>

namespace engine {

// False (out untouched) for anything but one finite number in range.
bool ParseFloat(std::string_view text, float& out);
bool ParseDouble(std::string_view text, double& out);

}  // namespace engine
