/*
 * Keeps a process-wide list of the enabled canvases and works out how far each one scales for a
 * screen size. OnEnable and OnDisable keep m_EnabledSlot equal to the canvas's index in that list,
 * or -1 outside it, so repeated calls do nothing.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/det_math.h"
#include "engine/ui/event_system.h"

namespace engine::ui {
namespace {
std::vector<Canvas*> g_Enabled;  // one engine at a time, main thread only
}

Canvas::~Canvas() { OnDisable(); }  // a canvas freed without being disabled leaves the list too

void Canvas::OnEnable() {
  if (m_EnabledSlot >= 0) return;
  m_EnabledSlot = static_cast<int>(g_Enabled.size());
  g_Enabled.push_back(this);
}

void Canvas::OnDisable() {
  if (m_EnabledSlot < 0) return;
  const auto slot = static_cast<std::size_t>(m_EnabledSlot);
  // The last canvas fills the gap, so removal needs no search but the list's order can change.
  // When this canvas is itself the last, the slot written here is its own, so the reset to -1 must
  // come after.
  g_Enabled[slot] = g_Enabled.back();
  g_Enabled[slot]->m_EnabledSlot = m_EnabledSlot;
  g_Enabled.pop_back();
  m_EnabledSlot = -1;
}

const std::vector<Canvas*>& Canvas::Enabled() { return g_Enabled; }

float Canvas::ScaleFactor(glm::vec2 screenPixels) const {
  if (ReferenceSize.x <= 0.0f || ReferenceSize.y <= 0.0f || screenPixels.x <= 0.0f || screenPixels.y <= 0.0f)
    return 1.0f;
  const float logWidth = DetMath::Log2(screenPixels.x / ReferenceSize.x);
  const float logHeight = DetMath::Log2(screenPixels.y / ReferenceSize.y);
  const float match = MatchWidthOrHeight < 0.0f ? 0.0f : (MatchWidthOrHeight > 1.0f ? 1.0f : MatchWidthOrHeight);
  // Blending logarithms gives a geometric mean: twice the reference width at equal height with
  // match 0.5 gives 2^0.5, about 1.41.
  return DetMath::Exp2(logWidth + (logHeight - logWidth) * match);
}

glm::vec2 Canvas::ScreenPixels() const {
  if (const EventSystem* events = EventSystem::Find()) return events->ScreenSize();
  return ReferenceSize;
}

}  // namespace engine::ui
