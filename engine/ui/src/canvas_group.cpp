#include "engine/ui/canvas_group.h"

#include "engine/core/game_object.h"

namespace engine::ui {
namespace {

// Calls visit for each enabled group from the object up, stopping after one that ignores its parents.
template <class Visit>
void ForEachGroup(const GameObject& object, Visit visit) {
  for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
    const CanvasGroup* group = t->Owner().GetComponent<CanvasGroup>();
    if (!group || !group->Enabled()) continue;
    visit(*group);
    if (group->IgnoreParentGroups) return;
  }
}

}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
  float alpha = 1.0f;
  ForEachGroup(object, [&alpha](const CanvasGroup& g) { alpha *= g.Alpha; });
  return alpha;
}

bool CanvasGroup::EffectiveInteractable(const GameObject& object) {
  bool interactable = true;
  ForEachGroup(object, [&interactable](const CanvasGroup& g) { interactable = interactable && g.Interactable; });
  return interactable;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject& object) {
  bool blocks = true;
  ForEachGroup(object, [&blocks](const CanvasGroup& g) { blocks = blocks && g.BlocksRaycasts; });
  return blocks;
}

bool CanvasGroup::IsOpen() const {
  // Blocking is what counts: a panel fading in from opacity 0 is already in the way.
  const GameObject& object = GetGameObject();
  return Enabled() && object.ActiveInHierarchy() && EffectiveBlocksRaycasts(object);
}

bool CanvasGroup::IsOpenModal() const { return Modal && IsOpen(); }

}  // namespace engine::ui
