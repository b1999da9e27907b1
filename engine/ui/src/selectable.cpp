/*
 * Holds the state of interactive widgets and turns input into value changes. Toggles and sliders
 * store the new value, update their visuals and only then notify, so a listener already sees the
 * finished state. Slider drags and moves both end in SetValue, which clamps and drops repeats.
 */
#include "engine/ui/selectable.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/trace.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace engine::ui {

void Selectable::Awake() {
  if (!TargetGraphic) TargetGraphic = GetGameObject().GetComponent<Graphic>();
}

void Selectable::SetInteractable(bool interactable) {
  // The first call counts as a change even when the value is the same, so it is traced too; later
  // repeats are not.
  const bool changed = !m_SetByCode || interactable != m_Interactable;
  m_SetByCode = true;
  m_Interactable = interactable;
  if (changed && !TraceName.empty()) BURRAK_TRACE("button", {{"name", TraceName}, {"interactable", interactable}});
}

bool Selectable::IsInteractable() const {
  return m_Interactable && IsActiveAndEnabled() && GetGameObject().ActiveInHierarchy() &&
         CanvasGroup::EffectiveInteractable(GetGameObject());
}

glm::vec4 Selectable::StateTint() const {
  // The order is the priority: a disabled widget shows as disabled even while pressed or hovered.
  if (!IsInteractable()) return Tint.Disabled;
  if (m_Pressed) return Tint.Pressed;
  if (m_Hovered || m_Selected) return Tint.Highlighted;
  return Tint.Normal;
}

bool Button::Press() {
  if (!IsInteractable()) return false;
  OnClick.Invoke();
  return true;
}

void Toggle::SetIsOn(bool on) {
  if (on == m_IsOn) return;
  m_IsOn = on;
  ShowCheckmark();
  OnValueChanged.Invoke(on);
}

// Refreshes the checkmark even when the value is unchanged, unlike SetIsOn.
void Toggle::SetIsOnWithoutNotify(bool on) {
  m_IsOn = on;
  ShowCheckmark();
}

void Toggle::ShowCheckmark() {
  if (Graphic* mark = Checkmark.Get()) mark->SetEnabled(m_IsOn);
}

float Slider::Clamp(float value) const {
  // The bounds may be given in either order. NaN needs its own test because it would pass both
  // comparisons below, and rounding comes before the clamp so that it cannot push the result out
  // of range.
  const float lo = std::fmin(MinValue, MaxValue);
  const float hi = std::fmax(MinValue, MaxValue);
  if (std::isnan(value)) value = lo;
  if (WholeNumbers) value = std::round(value);
  return value < lo ? lo : (value > hi ? hi : value);
}

float Slider::NormalizedValue() const {
  const float range = MaxValue - MinValue;
  // An empty range gives 0 instead of dividing by zero. A reversed range still works: from 10 to
  // 0, value 4 gives 0.6.
  return range == 0.0f ? 0.0f : (m_Value - MinValue) / range;
}

void Slider::SetValue(float value) {
  const float clamped = Clamp(value);
  if (clamped == m_Value) return;
  m_Value = clamped;
  UpdateVisuals();
  OnValueChanged.Invoke(m_Value);
}

void Slider::SetValueWithoutNotify(float value) {
  m_Value = Clamp(value);
  UpdateVisuals();
}

// Clamps the current value into the new range without raising OnValueChanged, even if that alters
// it.
void Slider::SetRange(float min, float max) {
  MinValue = min;
  MaxValue = max;
  SetValueWithoutNotify(m_Value);
}

void Slider::OnPointerDrag(glm::vec2 canvasPoint) {
  const RectTransform* rect = GetGameObject().GetComponent<RectTransform>();
  if (!rect) return;
  const Rect area = rect->CanvasRect();
  if (area.Size.x <= 0.0f) return;
  float t = (canvasPoint.x - area.Min.x) / area.Size.x;
  // Dragging past an end holds the value there. With an area starting at 100 and 200 wide, x = 150
  // gives 0.25, or 2.5 on a 0 to 10 range.
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  SetValue(MinValue + (MaxValue - MinValue) * t);
}

bool Slider::OnMove(Direction direction) {
  if (direction != Direction::Left && direction != Direction::Right) return false;
  float step = Step;
  if (step <= 0.0f) step = WholeNumbers ? 1.0f : (MaxValue - MinValue) / 10.0f;
  SetValue(m_Value + (direction == Direction::Right ? step : -step));
  // A horizontal move counts as handled even when the value is already at its limit.
  return true;
}

void Slider::UpdateVisuals() {
  // The fill stretches from the left edge to the fraction, while the handle's two anchors meet at
  // it. Vertical anchors are left alone.
  const float t = NormalizedValue();
  if (RectTransform* fill = FillRect.Get()) {
    fill->AnchorMin.x = 0.0f;
    fill->AnchorMax.x = t;
  }
  if (RectTransform* handle = HandleRect.Get()) {
    handle->AnchorMin.x = t;
    handle->AnchorMax.x = t;
  }
}

}  // namespace engine::ui
