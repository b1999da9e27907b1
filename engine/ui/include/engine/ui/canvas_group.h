#pragma once
// CanvasGroup: one switch for a whole subtree of widgets.
//   Alpha             multiplies the opacity of everything under it (0 draws nothing)
//   BlocksRaycasts    false lets touches and clicks pass through everything under it
//   Interactable      false makes every button, slider and toggle under it ignore input
//   IgnoreParentGroups  stops the groups above from counting here
// A panel is hidden by Alpha 0 with BlocksRaycasts false, so a hidden panel lets touches
// through to what lies under it. A panel marked Modal keeps the gamepad and the arrow keys
// inside itself while it shows and blocks, and the back key presses its CancelButton.
// FirstSelected lists where the gamepad's first step goes while the group shows (the first of
// them that can be reached).

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class Selectable;

class CanvasGroup : public Component {
public:
  float Alpha = 1.0f;
  bool Interactable = true;
  bool BlocksRaycasts = true;
  bool IgnoreParentGroups = false;
  bool Modal = false;
  Ref<Selectable> CancelButton;
  std::vector<Ref<Selectable>> FirstSelected;

  // Shown: opacity 1 and blocking; hidden: opacity 0 and letting touches through.
  void SetShown(bool shown) {
    Alpha = shown ? 1.0f : 0.0f;
    BlocksRaycasts = shown;
  }
  // A modal panel that currently takes input: blocking, from the groups above too (a panel
  // fading in from opacity 0 already is).
  bool IsOpenModal() const;
  // Blocking, modal or not.
  bool IsOpen() const;

  // What the groups on an object and its ancestors add up to.
  static float EffectiveAlpha(const GameObject& object);
  static bool EffectiveInteractable(const GameObject& object);
  static bool EffectiveBlocksRaycasts(const GameObject& object);
};

}  // namespace engine::ui
