#pragma once
// CustomBrush: a brush of any shape, on a scene object (the dig tool keeps one with its model).
// Shape is a signed distance in the brush's unit box [-1, 1]^3, negative inside; a request scales
// that box by its Size (half extents, world units) and centres it on its Position. The brush's
// own transform is not used.
//   PrecomputeVoxels()   samples Shape once into a grid; call it after setting Shape (the kit
//                        precomputes on first use otherwise)
//   Precomputed()        that grid; a queued request keeps its own reference to it, so the brush
//                        object may be destroyed while its requests are still being carved
// Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine::terrain {

// The sampled shape: Resolution^3 distances on the grid -1 + 2 i / (Resolution - 1) per axis.
struct CustomBrushShape {
  int Resolution = 0;
  std::vector<float> Distances;
  // Signed distance in unit-box units at p (unit-box coordinates); outside the box it grows with
  // the distance to the box.
  float Sample(glm::vec3 p) const;
};

class CustomBrush : public Component {
public:
  // Unit-box signed distance; empty means a sphere filling the box.
  std::function<float(glm::vec3)> Shape;
  int Resolution = 24;  // grid nodes per axis, 2..64

  void PrecomputeVoxels();
  bool IsPrecomputed() const { return m_Shape != nullptr; }
  const std::shared_ptr<const CustomBrushShape>& Precomputed() const { return m_Shape; }

private:
  std::shared_ptr<const CustomBrushShape> m_Shape;
};

}  // namespace engine::terrain
