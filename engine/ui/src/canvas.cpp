#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/ui/event_system.h"

namespace engine::ui {

float Canvas::ScaleFactor(glm::vec2 screenPixels) const {
  if (ReferenceSize.x <= 0.0f || ReferenceSize.y <= 0.0f || screenPixels.x <= 0.0f || screenPixels.y <= 0.0f)
    return 1.0f;
  const float logWidth = std::log2(screenPixels.x / ReferenceSize.x);
  const float logHeight = std::log2(screenPixels.y / ReferenceSize.y);
  const float match = MatchWidthOrHeight < 0.0f ? 0.0f : (MatchWidthOrHeight > 1.0f ? 1.0f : MatchWidthOrHeight);
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

glm::vec2 Canvas::ScreenPixels() const {
  if (const EventSystem* events = EventSystem::Find()) return events->ScreenSize();
  return ReferenceSize;
}

}  // namespace engine::ui
