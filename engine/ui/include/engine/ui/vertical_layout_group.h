#pragma once
// VerticalLayoutGroup: stacks the active children of its object from the top, in sibling order.
// Disabled, it leaves the children where they are (a panel disables it while it fills rows and
// enables it again once they are all in place). Applied when enabled, every LateUpdate, and by
// the event system before it takes a touch or draws.
//   Padding            left, right, top, bottom, canvas units
//   Spacing            between two children
//   ControlChildWidth  stretch each child to the inner width; else keep its width and place it
//                      by ChildAlignment (0 left, 0.5 centre, 1 right)
//   FitHeight          set the object's own height to what the children need (give it a pivot
//                      at its top edge so it grows downwards)

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine::ui {

class VerticalLayoutGroup : public Component {
public:
  glm::vec4 Padding{0.0f};  // left, right, top, bottom
  float Spacing = 0.0f;
  bool ControlChildWidth = true;
  float ChildAlignment = 0.5f;
  bool FitHeight = false;

  void OnEnable() override { Apply(); }
  void LateUpdate() override { Apply(); }
  // Places the children now (only while enabled and active).
  void Apply();
};

}  // namespace engine::ui
