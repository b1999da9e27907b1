#pragma once
// What the renderer needs of a terrain: the chunks to draw, each with a revision that changes on
// every re-mesh, and the chunk's CPU mesh when that revision is new. A terrain (the voxel kit's
// bridge, or a fixed test terrain) implements TerrainMeshSource; a TerrainView component in the
// scene points the renderer at it. Main thread only; a view stays valid until the source next
// swaps meshes in (the engine's EndFrame, before Render).
//
// Materials are per vertex: 0 untouched ground (grass on top, soil on the sides), 1 a dug wall,
// 2..7 further kinds of rock; each has its own procedural texture.

#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace engine {

struct TerrainChunkInfo {
  std::uint64_t Id = 0;
  std::uint64_t Revision = 0;
  Bounds WorldBounds;
};

struct TerrainMeshView {
  std::span<const glm::vec3> Positions;  // world space
  std::span<const glm::vec3> Normals;    // unit, one per position
  std::span<const std::uint8_t> Materials;
  std::span<const std::uint32_t> Indices;  // triangles, clockwise seen from outside
};

inline constexpr int TerrainMaterialCount = 8;

class TerrainMeshSource {
public:
  virtual ~TerrainMeshSource() = default;
  // Every chunk that has a surface. Chunks absent from the list are no longer drawn.
  virtual void ListChunks(std::vector<TerrainChunkInfo>& out) const = 0;
  // The mesh of a listed chunk at its current revision; false when the chunk is gone.
  virtual bool GetChunkMesh(std::uint64_t id, TerrainMeshView& out) const = 0;
  // Modification requests waiting or being carved (the F3 overlay shows it).
  virtual int QueueDepth() const { return 0; }
};

class TerrainView : public Component {
public:
  TerrainView() = default;
  explicit TerrainView(TerrainMeshSource* source) : Source(source) {}
  TerrainMeshSource* Source = nullptr;
  bool CastShadows = true;
};

}  // namespace engine
