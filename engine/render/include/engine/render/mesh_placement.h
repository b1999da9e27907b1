#pragma once
// Shorthand for model code that places many solids with a MeshBuilder: a translation, a
// rotation in degrees, a scale, an opaque colour and the three axes. A model source pulls them
// in with `using namespace engine::placement;` inside its own unnamed namespace.
//
//   b.Cylinder(R(T(0, 0.3f, 0), 90, X), 0.05f, 0.04f, 0.05f, 10, C(0.3f, 0.3f, 0.32f));

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/det_math.h"

namespace engine::placement {

inline glm::mat4 T(float x, float y, float z) { return glm::translate(glm::mat4(1.0f), {x, y, z}); }
// m, then moved by (x, y, z) in m's own axes.
inline glm::mat4 T(const glm::mat4& m, float x, float y, float z) { return glm::translate(m, {x, y, z}); }
inline glm::mat4 R(const glm::mat4& m, float degrees, glm::vec3 axis) {
  return m * glm::mat4_cast(DetMath::AngleAxis(glm::radians(degrees), glm::normalize(axis)));
}
inline glm::mat4 S(const glm::mat4& m, glm::vec3 s) { return glm::scale(m, s); }
inline glm::vec4 C(float r, float g, float b) { return {r, g, b, 1.0f}; }

inline constexpr glm::vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};

}  // namespace engine::placement
