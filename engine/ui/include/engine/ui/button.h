#pragma once
// Button: runs its click handlers when pressed while interactable.

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class Button : public Selectable {
public:
  // Subscribed by the panels when they start; called in subscription order.
  Event<> OnClick;

  // Presses the button as a touch would: runs the handlers when it is interactable. Returns
  // whether it ran them.
  bool Press();

  void OnPointerClick() override { Press(); }
};

}  // namespace engine::ui
