#pragma once
// Canvas: the root of a widget tree. Its rectangle is the whole screen, measured in canvas units
// that scale with the screen: the reference size is what the layout was drawn for, and the
// scale factor blends the width ratio and the height ratio (in log space) by MatchWidthOrHeight,
// 0 matching the width, 1 the height. Canvases draw in SortOrder (ties in scene order); the
// highest takes touches first.

#include <vector>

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

  ~Canvas() override;
  void OnEnable() override;
  void OnDisable() override;
  // Every canvas between its OnEnable and OnDisable, in no particular order: what the event
  // system looks through instead of every object of the scenes. Main thread only.
  static const std::vector<Canvas*>& Enabled();

private:
  int m_EnabledSlot = -1;
};

}  // namespace engine::ui
