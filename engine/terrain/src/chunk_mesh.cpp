/*
 * Picks the shorter diagonal of a quad by squared length; a tie goes to q0-q2.
 */
#include "engine/terrain/chunk_mesh.h"

namespace engine::terrain {

bool SplitOnFirstDiagonal(const glm::vec3& q0, const glm::vec3& q1, const glm::vec3& q2, const glm::vec3& q3) {
  const glm::vec3 a = q0 - q2, b = q1 - q3;
  return glm::dot(a, a) <= glm::dot(b, b);
}

}  // namespace engine::terrain
