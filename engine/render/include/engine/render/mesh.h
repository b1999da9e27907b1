#pragma once
// Mesh: CPU geometry the renderer uploads once and draws many times. Vertices carry a colour so
// that the procedural models need no textures; submeshes are index ranges drawn with their own
// material (MeshRenderer::Materials, one per submesh).
//
// Winding: triangles are clockwise seen from their front (the engine's left-handed convention).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct Bounds {
  glm::vec3 Min{0.0f};
  glm::vec3 Max{0.0f};
  glm::vec3 Centre() const { return (Min + Max) * 0.5f; }
  glm::vec3 Extents() const { return (Max - Min) * 0.5f; }
  void Encapsulate(glm::vec3 p) {
    Min = glm::min(Min, p);
    Max = glm::max(Max, p);
  }
  // The box around this one after a transform.
  Bounds Transformed(const glm::mat4& m) const;
};

struct MeshVertex {
  glm::vec3 Position{0.0f};
  glm::vec3 Normal{0.0f, 1.0f, 0.0f};
  std::uint32_t Colour = 0xffffffffu;  // RGBA8, red in the lowest byte
};

struct SubMesh {
  std::uint32_t FirstIndex = 0;
  std::uint32_t IndexCount = 0;
};

class Mesh {
public:
  std::string Name;
  std::vector<MeshVertex> Vertices;
  std::vector<std::uint32_t> Indices;
  std::vector<SubMesh> SubMeshes;  // empty: one submesh of every index
  Bounds LocalBounds;

  std::size_t SubMeshCount() const { return SubMeshes.empty() ? 1 : SubMeshes.size(); }
  SubMesh GetSubMesh(std::size_t i) const;
  std::size_t TriangleCount() const { return Indices.size() / 3; }
  void RecalculateBounds();
};

using MeshPtr = std::shared_ptr<const Mesh>;

// RGBA8 from floats 0..1 (sRGB-space colour as it is written).
std::uint32_t PackColour(glm::vec4 c);
inline std::uint32_t PackColour(glm::vec3 c) { return PackColour(glm::vec4(c, 1.0f)); }
glm::vec4 UnpackColour(std::uint32_t c);

}  // namespace engine
