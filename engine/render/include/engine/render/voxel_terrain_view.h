#pragma once
// The voxel terrain kit's meshes as the renderer draws them: VoxelTerrainMeshSource lists the
// kit's chunks (id = chunk index, revision = the chunk's mesh version) and hands out their mesh
// data as it is, full or coarse; VoxelTerrainView is the scene component that points the renderer at one.
// Main thread only, as the kit's meshes are. Only this file's source reads the kit's headers, so
// a user of the renderer does not see the kit through it.

#include <memory>
#include <utility>

#include "engine/render/terrain_mesh.h"

namespace engine::terrain {
class VoxelTerrain;
}

namespace engine {

class VoxelTerrainMeshSource final : public TerrainMeshSource {
public:
  // The terrain must outlive the source.
  explicit VoxelTerrainMeshSource(const terrain::VoxelTerrain& terrain);
  ~VoxelTerrainMeshSource() override;

  void ListChunks(std::vector<TerrainChunkInfo>& out) const override;
  bool GetChunkMesh(std::uint64_t id, TerrainMeshView& out) const override;
  // Made here from the kit's full mesh the first time the chunk is asked for at that level
  // after its mesh changed (tens of microseconds a chunk), and kept until it changes again:
  // digs near the eye, drawn at full detail, cost nothing more.
  bool GetCoarseChunkMesh(std::uint64_t id, int level, TerrainMeshView& out) const override;
  int QueueDepth() const override;

private:
  const terrain::VoxelTerrain* m_Terrain;
  // Which way the kit winds its triangles, read once off its first mesh.
  mutable int m_Winding = 0;  // 0 not known yet, 1 outward, -1 inward
  // The coarse meshes made so far, each with the chunk's mesh version it was made from, and the
  // mesher that makes them.
  struct CoarseCache;
  std::unique_ptr<CoarseCache> m_Coarse;
};

class VoxelTerrainView final : public TerrainView {
public:
  explicit VoxelTerrainView(const terrain::VoxelTerrain& terrain, std::shared_ptr<const TerrainPalette> palette = {})
      : m_Source(terrain) {
    Source = &m_Source;
    Palette = std::move(palette);
  }

private:
  VoxelTerrainMeshSource m_Source;
};

}  // namespace engine
