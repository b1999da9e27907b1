/*
 * Reads colours and enum names from UI data. Anything not recognised comes back as nullopt,
 * leaving the caller to choose a fallback or report it. Names must match exactly, including case.
 */
#include "engine/ui/ui_types.h"

#include <nlohmann/json.hpp>

namespace engine::ui {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<glm::vec4> ParseColour(const nlohmann::json& value) {
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    // Accepts six or eight hex digits after the '#'. The length is tested first, so s[0] is never
    // read from an empty string.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    // Starting from ones leaves alpha opaque when only three channels are given.
    glm::vec4 colour{1.0f};
    for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i) {
      int hi = HexDigit(s[1 + 2 * i]);
      int lo = HexDigit(s[2 + 2 * i]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // Each pair of digits becomes one channel: "80" is 8 * 16 + 0 = 128, about 0.502.
      colour[static_cast<glm::length_t>(i)] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return colour;
  }
  if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
    glm::vec4 colour{1.0f};
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (!value[i].is_number()) return std::nullopt;
      // Array numbers are taken as they are, neither divided by 255 nor clamped, so 1.0 here
      // matches "FF" in the string form.
      colour[static_cast<glm::length_t>(i)] = value[i].get<float>();
    }
    return colour;
  }
  return std::nullopt;
}

std::optional<FillMethod> ParseFillMethod(std::string_view name) {
  if (name == "none") return FillMethod::None;
  if (name == "horizontal") return FillMethod::Horizontal;
  if (name == "vertical") return FillMethod::Vertical;
  if (name == "radial360") return FillMethod::Radial360;
  return std::nullopt;
}

std::optional<TextAlign> ParseTextAlign(std::string_view name) {
  if (name == "left") return TextAlign::Left;
  if (name == "centre" || name == "center") return TextAlign::Centre;
  if (name == "right") return TextAlign::Right;
  return std::nullopt;
}

std::optional<TextVerticalAlign> ParseTextVerticalAlign(std::string_view name) {
  if (name == "top") return TextVerticalAlign::Top;
  if (name == "middle") return TextVerticalAlign::Middle;
  if (name == "bottom") return TextVerticalAlign::Bottom;
  return std::nullopt;
}

}  // namespace engine::ui
