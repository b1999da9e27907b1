#pragma once
// Drawing of the on-screen touch controls: round buttons and the movement stick (the look pad
// takes touches but draws nothing).
// The touch-controls kit owns where they are and whether they are held; it hands one visual per
// control to DrawTouchControls each frame, which adds them to the interface draw list.

#include <span>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/ui_draw.h"

namespace engine {

enum class TouchControlShape : std::uint8_t {
  Button,   // a disc with a label or an icon
  Stick,    // a ring with a knob at KnobOffset (pixels from the centre)
  LookPad,  // the area the thumb swipes over: not drawn, the game view shows through untouched
};

struct TouchControlVisual {
  TouchControlShape Shape = TouchControlShape::Button;
  UiRect Area;  // screen pixels (y down)
  bool Pressed = false;
  bool Visible = true;
  glm::vec2 KnobOffset{0.0f};  // stick only
  std::string Label;           // drawn when there is no icon
  UiImageId Icon = 0;
  float Opacity = 1.0f;
};

void DrawTouchControls(UiDrawList& ui, std::span<const TouchControlVisual> controls);

}  // namespace engine
