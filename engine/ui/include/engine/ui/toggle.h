#pragma once
// Toggle: an on/off switch. Its Checkmark graphic shows while it is on.

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class Graphic;

class Toggle : public Selectable {
public:
  Ref<Graphic> Checkmark;
  Event<bool> OnValueChanged;

  bool IsOn() const { return m_IsOn; }
  // Runs the handlers when the value changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnPointerClick() override { SetIsOn(!m_IsOn); }

private:
  void ShowCheckmark();
  bool m_IsOn = false;
};

}  // namespace engine::ui
