/*
 * Stacks a widget's active children from the top down in child order, when Apply is called. The
 * optional height fit comes first because the area used for placing children is read from the
 * resized rectangle.
 */
#include "engine/ui/vertical_layout_group.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

void VerticalLayoutGroup::Apply() {
  if (!IsActiveAndEnabled() || !GetGameObject().ActiveInHierarchy()) return;
  RectTransform* own = GetGameObject().GetComponent<RectTransform>();
  if (!own) return;
  std::vector<RectTransform*> children;
  for (Transform* child : GetTransform().Children()) {
    GameObject& o = child->Owner();
    if (!o.ActiveSelf() || o.IsDestroyPending()) continue;
    if (RectTransform* r = o.GetComponent<RectTransform>()) children.push_back(r);
  }
  const float left = Padding.x, right = Padding.y, top = Padding.z, bottom = Padding.w;
  if (FitHeight) {
    float height = top + bottom;
    for (std::size_t i = 0; i < children.size(); ++i) height += children[i]->SizeDelta.y + (i > 0 ? Spacing : 0.0f);
    // The anchor box's own height is the current size less the size delta.
    const float box = own->LocalRect().Size.y - own->SizeDelta.y;
    // Two children 30 high with Spacing 10 and padding 5 above and below need 80; if the anchors
    // already span 50, the delta becomes 30.
    own->SizeDelta.y = height - box;
  }
  const Rect area = own->LocalRect();
  const float innerWidth = area.Size.x - left - right;
  float cursor = top;
  for (RectTransform* child : children) {
    // With both anchors on one point the anchor box is empty, so SizeDelta is the child's real
    // size below.
    child->AnchorMin = {0.0f, 1.0f};
    child->AnchorMax = {0.0f, 1.0f};
    const float h = child->SizeDelta.y;
    if (ControlChildWidth) child->SizeDelta.x = innerWidth;
    const float w = child->SizeDelta.x;
    // ChildAlignment shares out the spare width: 0 is left, 1 is right, and 0.5 puts a 40 wide
    // child 30 into an inner width of 100.
    const float x = left + (ControlChildWidth ? 0.0f : (innerWidth - w) * ChildAlignment);
    // Anchored at the top-left corner of this rectangle: the child's top edge goes to -cursor.
    child->AnchoredPosition = {x + child->Pivot.x * w, -cursor - h + child->Pivot.y * h};
    cursor += h + Spacing;
  }
}

}  // namespace engine::ui
