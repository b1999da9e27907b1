/*
 * Bakes a brush's distance function into a grid over the cube -1..1, then answers distances from
 * that grid by trilinear interpolation. Both sides index x fastest, then y, then z, and must keep
 * doing so together.
 */
#include "engine/terrain/custom_brush.h"

#include <algorithm>
#include <cmath>

namespace engine::terrain {

float CustomBrushShape::Sample(glm::vec3 p) const {
  const glm::vec3 inside = glm::clamp(p, glm::vec3(-1.0f), glm::vec3(1.0f));
  const float outside = glm::length(p - inside);
  const int n = Resolution;
  const glm::vec3 g = (inside + 1.0f) * (0.5f * static_cast<float>(n - 1));
  // Capping at n - 2 keeps the far face inside the grid: with n = 5, p = 1 gives g = 4, cell 3 and
  // f = 1.
  const glm::ivec3 i0 = glm::min(glm::ivec3(g), glm::ivec3(n - 2));
  const glm::vec3 f = g - glm::vec3(i0);
  auto at = [&](int x, int y, int z) { return Distances[static_cast<std::size_t>(x + n * (y + n * z))]; };
  auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
  const float c00 = lerp(at(i0.x, i0.y, i0.z), at(i0.x + 1, i0.y, i0.z), f.x);
  const float c10 = lerp(at(i0.x, i0.y + 1, i0.z), at(i0.x + 1, i0.y + 1, i0.z), f.x);
  const float c01 = lerp(at(i0.x, i0.y, i0.z + 1), at(i0.x + 1, i0.y, i0.z + 1), f.x);
  const float c11 = lerp(at(i0.x, i0.y + 1, i0.z + 1), at(i0.x + 1, i0.y + 1, i0.z + 1), f.x);
  const float d = lerp(lerp(c00, c10, f.y), lerp(c01, c11, f.y), f.z);
  // Beyond the cube the result stays above zero, so no point there counts as matter.
  return outside > 0.0f ? std::max(d, 0.0f) + outside : d;
}

void CustomBrush::PrecomputeVoxels() {
  auto shape = std::make_shared<CustomBrushShape>();
  // At least two samples per axis, or the step below would divide by zero.
  const int n = std::clamp(Resolution, 2, 64);
  shape->Resolution = n;
  shape->Distances.resize(static_cast<std::size_t>(n * n * n));
  const float step = 2.0f / static_cast<float>(n - 1);
  for (int z = 0; z < n; ++z)
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const glm::vec3 p(-1.0f + step * static_cast<float>(x), -1.0f + step * static_cast<float>(y),
                          -1.0f + step * static_cast<float>(z));
        float d = Shape ? Shape(p) : glm::length(p) - 1.0f;
        if (!std::isfinite(d)) d = 1.0f;  // a broken shape carves nothing there
        shape->Distances[static_cast<std::size_t>(x + n * (y + n * z))] = d;
      }
  // Swapped in whole once every sample is filled.
  m_Shape = std::move(shape);
}

}  // namespace engine::terrain
