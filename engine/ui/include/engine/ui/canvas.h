#pragma once
// Canvas: the root of a widget tree. Its rectangle is the whole screen, measured in canvas units
// that scale with the screen: the reference size is what the layout was drawn for, and the
// scale factor blends the width ratio and the height ratio (in log space) by MatchWidthOrHeight,
// 0 matching the width, 1 the height. Canvases draw in SortOrder (ties in scene order); the
// highest takes touches first.

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine::ui {

class Canvas : public Component {
public:
  glm::vec2 ReferenceSize{1920.0f, 1080.0f};
  float MatchWidthOrHeight = 0.5f;
  int SortOrder = 0;

  // Pixels per canvas unit on a screen of that many pixels.
  float ScaleFactor(glm::vec2 screenPixels) const;
  float ScaleFactor() const { return ScaleFactor(ScreenPixels()); }
  // The canvas rectangle's size in canvas units.
  glm::vec2 Size() const { return Size(ScreenPixels()); }
  glm::vec2 Size(glm::vec2 screenPixels) const { return screenPixels / ScaleFactor(screenPixels); }
  // The screen the event system was last told of (the reference size when there is none).
  glm::vec2 ScreenPixels() const;
};

}  // namespace engine::ui
