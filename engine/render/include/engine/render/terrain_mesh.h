#pragma once
// What the renderer needs of a terrain: the chunks to draw, each with a revision that changes on
// every re-mesh, and the chunk's CPU mesh when that revision is new. A terrain (the voxel kit's
// bridge, or a fixed test terrain) implements TerrainMeshSource; a TerrainView component in the
// scene points the renderer at it. Main thread only; a view stays valid until the source next
// swaps meshes in (the engine's EndFrame, before Render).
//
// Detail levels: a source may offer coarser copies of its chunks (level 1, 2, ...) for the
// distant view; the view picks each chunk's level by its distance from the eye (ChooseTerrainLevel).
//
// Materials are per vertex, the voxel kit's texture indices (0 .. TerrainMaterialCount - 1); the
// view's palette (terrain_palette.h) says how each looks.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/render/mesh.h"
#include "engine/render/terrain_palette.h"

namespace engine {

struct TerrainChunkInfo {
  std::uint64_t Id = 0;
  std::uint64_t Revision = 0;
  Bounds WorldBounds;
  int Levels = 1;  // detail levels on offer: 1 full detail only, 3 full and two coarser
};

struct TerrainMeshView {
  std::span<const glm::vec3> Positions;  // world space
  std::span<const glm::vec3> Normals;    // unit, out of the matter, one per position
  std::span<const std::uint8_t> Materials;
  // Triangles, in 32-bit or 16-bit indices (one of the two is filled). The normal of
  // cross(b - a, c - a) points out of the matter, unless ReversedWinding says it points in.
  std::span<const std::uint32_t> Indices;
  std::span<const std::uint16_t> Indices16;
  bool ReversedWinding = false;

  std::size_t IndexCount() const { return Indices.empty() ? Indices16.size() : Indices.size(); }
};

inline constexpr int TerrainMaterialCount = 8;

class TerrainMeshSource {
public:
  TerrainMeshSource();
  virtual ~TerrainMeshSource() = default;
  TerrainMeshSource(const TerrainMeshSource&) = delete;
  TerrainMeshSource& operator=(const TerrainMeshSource&) = delete;

  // Unique in the process: the renderer keys its GPU copies by it, so a new terrain (a new game)
  // never inherits the meshes of an old one that lived at the same address.
  std::uint64_t SourceId() const { return m_SourceId; }
  // Every chunk that has a surface. Chunks absent from the list are no longer drawn.
  virtual void ListChunks(std::vector<TerrainChunkInfo>& out) const = 0;
  // The mesh of a listed chunk at its current revision; false when the chunk is gone.
  virtual bool GetChunkMesh(std::uint64_t id, TerrainMeshView& out) const = 0;
  // A coarser copy of it, level 1 .. Levels - 1, at the same revision; it meets its neighbours
  // at any level without cracks. False when it has none.
  virtual bool GetCoarseChunkMesh(std::uint64_t /*id*/, int /*level*/, TerrainMeshView& /*out*/) const { return false; }
  // Modification requests waiting or being carved (the F3 overlay shows it).
  virtual int QueueDepth() const { return 0; }

private:
  std::uint64_t m_SourceId;
};

// Where the coarser levels begin: a chunk whose nearest point lies beyond Distances[l - 1] from
// the eye is drawn at level l (when its source offers it). A chunk changes level only once it is
// Hysteresis past a boundary, so one on the edge does not flicker as the eye sways.
// The defaults: the voxel kit's chunks are 16 units wide, so the eye's own chunk and the ones
// beside it stay whole, the next ring goes to level 1 and the ring after to level 2. From the
// surface the picture barely changes (the terrain picture test holds it to that).
struct TerrainDetailSettings {
  std::array<float, 2> Distances{16.0f, 32.0f};  // world units
  float Hysteresis = 3.0f;
};

// The level for a chunk drawn at previous last frame (-1: not drawn then) now at distance, of
// levels on offer.
int ChooseTerrainLevel(int previous, float distance, int levels, const TerrainDetailSettings& settings);

class TerrainView : public Component {
public:
  TerrainView() = default;
  explicit TerrainView(TerrainMeshSource* source) : Source(source) {}
  TerrainMeshSource* Source = nullptr;
  // How the source's materials look; empty: PlainTerrainPalette. The renderer makes its textures
  // the first time it draws it (a new palette object, new textures), and keeps them while drawn.
  std::shared_ptr<const TerrainPalette> Palette;
  bool CastShadows = true;
  bool DetailLevels = true;  // false: every chunk at full detail
  TerrainDetailSettings Detail;

  // The renderer's call, once a frame for each listed chunk: its level this frame, remembered
  // for the next.
  int LevelFor(const TerrainChunkInfo& chunk, float distance);

private:
  std::unordered_map<std::uint64_t, int> m_Levels;  // by chunk id, for the source below
  std::uint64_t m_LevelsSource = 0;
};

}  // namespace engine
