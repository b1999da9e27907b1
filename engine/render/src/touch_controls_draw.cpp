#include "engine/render/touch_controls_draw.h"

#include <algorithm>

namespace engine {

void DrawTouchControls(UiDrawList& ui, std::span<const TouchControlVisual> controls) {
  for (const TouchControlVisual& c : controls) {
    if (!c.Visible || c.Opacity <= 0.0f) continue;
    const float o = std::clamp(c.Opacity, 0.0f, 1.0f);
    const glm::vec2 centre(c.Area.X + c.Area.Width * 0.5f, c.Area.Y + c.Area.Height * 0.5f);
    const float radius = std::min(c.Area.Width, c.Area.Height) * 0.5f;
    switch (c.Shape) {
      case TouchControlShape::Button: {
        const float a = c.Pressed ? 0.55f : 0.32f;
        ui.Circle(centre, radius, {0.08f, 0.08f, 0.1f, a * o});
        ui.Ring(centre, radius, std::max(2.0f, radius * 0.07f), {1.0f, 1.0f, 1.0f, (c.Pressed ? 0.9f : 0.6f) * o});
        if (c.Icon) {
          const float s = radius * 1.1f;
          ui.Image({centre.x - s * 0.5f, centre.y - s * 0.5f, s, s}, c.Icon, {1, 1, 1, 0.95f * o});
        } else if (!c.Label.empty()) {
          TextStyle style;
          style.Size = std::max(10.0f, radius * 0.42f);
          style.Align = TextAlign::Centre;
          style.VerticalAlign = TextVerticalAlign::Middle;
          style.Colour = {1, 1, 1, 0.95f * o};
          style.Style = FontStyle::Bold;
          // A long word (or another language's) is set smaller until it fits inside the disc.
          const float room = radius * 1.6f;
          const float width = ui.MeasureText(c.Label, style).x;
          if (width > room) style.Size = std::max(10.0f, style.Size * room / width);
          ui.Text(c.Area, c.Label, style);
        }
        break;
      }
      case TouchControlShape::Stick: {
        ui.Circle(centre, radius, {0.08f, 0.08f, 0.1f, 0.25f * o});
        ui.Ring(centre, radius, std::max(2.0f, radius * 0.05f), {1, 1, 1, 0.5f * o});
        glm::vec2 knob = c.KnobOffset;
        const float reach = radius * 0.6f;
        if (glm::length(knob) > reach) knob = glm::normalize(knob) * reach;
        ui.Circle(centre + knob, radius * 0.4f, {1, 1, 1, (c.Pressed ? 0.7f : 0.45f) * o});
        break;
      }
      case TouchControlShape::LookPad:
        // The look pad is the game view itself: any fill over it would show its edge as a line
        // down the middle of the picture and the half under the thumb lighter than the other.
        break;
    }
  }
}

}  // namespace engine
