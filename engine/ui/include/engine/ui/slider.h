#pragma once
// Slider: a value between MinValue and MaxValue, set by dragging along it, by the gamepad's
// left and right while it is selected, or by code. The value is always kept in range (and
// whole when WholeNumbers is set). Its FillRect's right edge and HandleRect follow the value.

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class RectTransform;

class Slider : public Selectable {
public:
  float MinValue = 0.0f;
  float MaxValue = 1.0f;
  bool WholeNumbers = false;
  // The change of one navigation step; 0 means a tenth of the range (1 for whole numbers).
  float Step = 0.0f;
  Ref<RectTransform> FillRect;
  Ref<RectTransform> HandleRect;
  Event<float> OnValueChanged;

  float Value() const { return m_Value; }
  float NormalizedValue() const;
  // Clamps (and rounds); runs the handlers when the stored value changes.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  // Clamps the stored value into a new range; runs no handlers.
  void SetRange(float min, float max);

  void OnPointerDown(glm::vec2 canvasPoint) override { OnPointerDrag(canvasPoint); }
  void OnPointerDrag(glm::vec2 canvasPoint) override;
  bool OnMove(Direction direction) override;

private:
  float Clamp(float value) const;
  void UpdateVisuals();
  float m_Value = 0.0f;
};

}  // namespace engine::ui
