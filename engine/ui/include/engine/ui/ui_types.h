#pragma once
// The small value types of the widget toolkit.
//   Rect          a rectangle in canvas units (origin bottom-left, y up)
//   FillMethod    how an image shows a part of itself (countdown rings, charge bars)
//   TextAlign     horizontal and vertical placement of a text in its rectangle
//   Direction     a navigation step of the gamepad or the arrow keys
//   ParseColour   "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1, for layout files

#include <optional>
#include <string_view>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

namespace engine::ui {

struct Rect {
  glm::vec2 Min{0.0f};
  glm::vec2 Size{0.0f};

  glm::vec2 Max() const { return Min + Size; }
  glm::vec2 Center() const { return Min + Size * 0.5f; }
  // Edges included, so a point on the border of two touching widgets hits both (the top one wins).
  bool Contains(glm::vec2 p) const {
    return p.x >= Min.x && p.y >= Min.y && p.x <= Min.x + Size.x && p.y <= Min.y + Size.y;
  }
};

// Horizontal: origin 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right,
// 2 top, 3 left.
enum class FillMethod { None, Horizontal, Vertical, Radial360 };

enum class TextAlign { Left, Centre, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

enum class Direction { Up, Down, Left, Right };

std::optional<glm::vec4> ParseColour(const nlohmann::json& value);
std::optional<FillMethod> ParseFillMethod(std::string_view name);
std::optional<TextAlign> ParseTextAlign(std::string_view name);
std::optional<TextVerticalAlign> ParseTextVerticalAlign(std::string_view name);

}  // namespace engine::ui
