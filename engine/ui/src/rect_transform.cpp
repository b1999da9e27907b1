/*
 * Works out where a widget lies on its canvas. Resolve climbs to the root first, then on the way
 * back places each rectangle inside its parent's unscaled one and chains the scales into a
 * separate transform. Nothing is cached, so each query walks the ancestors again and sees the
 * latest anchors and scales.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

RectTransform* RectTransform::ParentRect() const {
  Transform* parent = GetTransform().Parent();
  return parent ? parent->Owner().GetComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::RootCanvas() const {
  const Transform* t = &GetTransform();
  while (t->Parent()) t = t->Parent();
  return t->Owner().GetComponent<Canvas>();
}

// Along one axis, a parent from 0 to 200 with both anchors and Pivot at 0.5, SizeDelta 40 and
// AnchoredPosition 10 gives reference 100, pivot point 110 and a minimum of 90.
Rect RectTransform::LocalRect(const Rect& parentRect) const {
  const glm::vec2 anchorMin = parentRect.Min + AnchorMin * parentRect.Size;
  const glm::vec2 anchorMax = parentRect.Min + AnchorMax * parentRect.Size;
  const glm::vec2 size = (anchorMax - anchorMin) + SizeDelta;
  const glm::vec2 reference = anchorMin + (anchorMax - anchorMin) * Pivot;
  const glm::vec2 pivotPoint = reference + AnchoredPosition;
  return {pivotPoint - Pivot * size, size};
}

void RectTransform::Resolve(Rect& rect, Affine2& toCanvas) const {
  // The root of a tree: the canvas's rectangle (or this widget's own size, outside a canvas).
  if (!GetTransform().Parent()) {
    if (const Canvas* canvas = GetGameObject().GetComponent<Canvas>()) {
      rect = {glm::vec2(0.0f), canvas->Size()};
    } else {
      rect = LocalRect(Rect{glm::vec2(0.0f), glm::vec2(0.0f)});
    }
    toCanvas = {};
    return;
  }
  Rect parentRect;
  Affine2 parentToCanvas;
  // A parent without a RectTransform ends the climb, leaving both defaults in place.
  if (const RectTransform* parent = ParentRect()) {
    parent->Resolve(parentRect, parentToCanvas);
  }
  rect = LocalRect(parentRect);
  // Scale about the pivot, then whatever the parents do.
  const glm::vec3 s = GetTransform().LocalScale();
  const glm::vec2 scale{s.x, s.y};
  const glm::vec2 pivotPoint = rect.Min + Pivot * rect.Size;
  // The offset keeps the pivot still: at 110 with scale 2 it is -110, and 110 * 2 - 110 is 110
  // again.
  const Affine2 own{scale, pivotPoint - pivotPoint * scale};
  toCanvas = own.Then(parentToCanvas);
}

Rect RectTransform::LocalRect() const {
  Rect rect;
  Affine2 toCanvas;
  Resolve(rect, toCanvas);
  return rect;
}

Affine2 RectTransform::ToCanvas() const {
  Rect rect;
  Affine2 toCanvas;
  Resolve(rect, toCanvas);
  return toCanvas;
}

Rect RectTransform::CanvasRect() const {
  Rect rect;
  Affine2 toCanvas;
  Resolve(rect, toCanvas);
  const glm::vec2 a = toCanvas.Apply(rect.Min);
  const glm::vec2 b = toCanvas.Apply(rect.Max());
  // A negative scale swaps the corners, so the minimum and size are rebuilt from both.
  return {glm::min(a, b), glm::abs(b - a)};
}

}  // namespace engine::ui
