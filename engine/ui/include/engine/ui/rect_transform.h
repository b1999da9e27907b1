#pragma once
// RectTransform: where a widget sits, relative to its parent's rectangle. Every widget object
// carries one; the root of a widget tree carries a Canvas as well.
//
//   AnchorMin, AnchorMax   corners of the anchor box, as fractions of the parent's rectangle
//                          (0,0 bottom-left, 1,1 top-right); equal corners anchor to a point
//   Pivot                  the point of the widget's own rectangle that AnchoredPosition places
//                          (fractions of its size; 0.5,0.5 is the centre)
//   AnchoredPosition       offset of the pivot from the anchor box's reference point, canvas units
//   SizeDelta              the size, added to the anchor box's size (so with point anchors it is
//                          the size itself; with stretched anchors, how much bigger than the box)
//
// Canvas units have the origin at the canvas's bottom-left corner and y up. The object's local
// scale (x, y) scales the widget about its pivot, and with it its children, for drawing and
// touches alike. Rotation is not used by widgets.

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/ui/ui_types.h"

namespace engine::ui {

class Canvas;

// A point mapping p -> p * Scale + Offset, from a widget's own space to canvas units.
struct Affine2 {
  glm::vec2 Scale{1.0f};
  glm::vec2 Offset{0.0f};
  glm::vec2 Apply(glm::vec2 p) const { return p * Scale + Offset; }
  Affine2 Then(const Affine2& outer) const { return {Scale * outer.Scale, Offset * outer.Scale + outer.Offset}; }
};

class RectTransform : public Component {
public:
  glm::vec2 AnchorMin{0.5f};
  glm::vec2 AnchorMax{0.5f};
  glm::vec2 Pivot{0.5f};
  glm::vec2 AnchoredPosition{0.0f};
  glm::vec2 SizeDelta{100.0f};

  void SetAnchors(glm::vec2 min, glm::vec2 max) {
    AnchorMin = min;
    AnchorMax = max;
  }

  // The parent widget's transform, or null at the root of a tree.
  RectTransform* ParentRect() const;
  // The canvas at the root of this widget's tree, or null for a widget outside any canvas.
  Canvas* RootCanvas() const;

  // This widget's rectangle in its parent's space, given the parent's rectangle.
  Rect LocalRect(const Rect& parentRect) const;
  // The rectangle in its parent's space (the parent's own rectangle resolved up to the canvas).
  Rect LocalRect() const;
  // Maps this widget's space to canvas units (its own and its ancestors' scales).
  Affine2 ToCanvas() const;
  // The rectangle on the canvas, in canvas units.
  Rect CanvasRect() const;
  // The size of LocalRect().
  glm::vec2 RectSize() const { return LocalRect().Size; }

private:
  void Resolve(Rect& rect, Affine2& toCanvas) const;
};

}  // namespace engine::ui
