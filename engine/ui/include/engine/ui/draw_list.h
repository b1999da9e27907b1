#pragma once
// The widgets as a list of things to draw, in order (later ones over earlier ones), for the
// renderer to walk each frame. The widget toolkit knows no graphics API: it only says what goes
// where.
//
// Coordinates are screen pixels with the origin at the top-left corner, y down. Colours carry
// the opacity of the canvas groups above and the tint of a button's state; font sizes are in
// pixels. An Image with an empty Sprite is a plain rectangle.
//
//   engine::ui::DrawList list;
//   eventSystem.BuildDrawList(list);
//   for (const engine::ui::DrawCommand& c : list.Commands) { ... }

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/ui_types.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

struct ScreenRect {
  float X = 0.0f, Y = 0.0f, Width = 0.0f, Height = 0.0f;
};

struct DrawCommand {
  enum class Kind { Image, Text };
  Kind Type = Kind::Image;
  ScreenRect Area;
  glm::vec4 Colour{1.0f};
  // Image
  std::string Sprite;
  FillMethod Fill = FillMethod::None;
  int FillOrigin = 0;
  float FillAmount = 1.0f;
  bool FillClockwise = true;
  // Text
  std::string Text;
  float FontSize = 0.0f;
  TextAlign Align = TextAlign::Centre;
  TextVerticalAlign VerticalAlign = TextVerticalAlign::Middle;
  bool Bold = false;
  bool Wrap = false;
  // The widget's object, for tools; valid until the scene changes.
  const GameObject* Source = nullptr;
};

struct DrawList {
  glm::vec2 ScreenSize{0.0f};
  std::vector<DrawCommand> Commands;
  void Clear() { Commands.clear(); }
};

}  // namespace engine::ui
