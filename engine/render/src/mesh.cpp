/*
 * Gives meshes their bounds and index ranges, and packs colours into 32 bits with red in the
 * lowest byte.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

Bounds Bounds::Transformed(const glm::mat4& m) const {
  // Arvo's method: the new box from the absolute values of the rotation part.
  const glm::vec3 c = glm::vec3(m * glm::vec4(Centre(), 1.0f));
  const glm::vec3 e = Extents();
  glm::vec3 ne(0.0f);
  // glm stores columns first, so m[j][i] is row i. A quarter turn about z takes extents (1, 2, 3)
  // to (2, 1, 3).
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ne[i] += std::abs(m[j][i]) * e[j];
  return {c - ne, c + ne};
}

SubMesh Mesh::GetSubMesh(std::size_t i) const {
  // Without submeshes the whole index list is one range, whatever i is; otherwise at() throws for
  // a bad index.
  if (SubMeshes.empty()) return {0, static_cast<std::uint32_t>(Indices.size())};
  return SubMeshes.at(i);
}

void Mesh::RecalculateBounds() {
  if (Vertices.empty()) {
    LocalBounds = {};
    return;
  }
  LocalBounds = {Vertices[0].Position, Vertices[0].Position};
  for (const MeshVertex& v : Vertices) LocalBounds.Encapsulate(v.Position);
}

std::uint32_t PackColour(glm::vec4 c) {
  // Adding 0.5 rounds to nearest: 0.5 becomes 127.5, then 128.
  auto byte = [](float f) { return static_cast<std::uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (byte(c.a) << 24);
}

glm::vec4 UnpackColour(std::uint32_t c) {
  return {static_cast<float>(c & 0xffu) / 255.0f, static_cast<float>((c >> 8) & 0xffu) / 255.0f,
          static_cast<float>((c >> 16) & 0xffu) / 255.0f, static_cast<float>((c >> 24) & 0xffu) / 255.0f};
}

}  // namespace engine
