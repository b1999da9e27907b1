/*
 * Presents a voxel terrain as chunk meshes in several levels of detail. ListChunks hands out ids,
 * which are chunk indices in the layout; GetChunkMesh takes one back for the full mesh, and
 * GetCoarseChunkMesh for a coarser one that it builds on demand and caches. Both report the
 * winding that is measured once and then kept. These const methods write the winding and the cache
 * without a lock, so calls must not overlap.
 */
#include "engine/render/voxel_terrain_view.h"

#include <array>
#include <unordered_map>

#include "engine/terrain/coarse_mesh.h"
#include "engine/terrain/terrain_runtime.h"
#include "engine/terrain/voxel_terrain.h"

namespace engine {

struct VoxelTerrainMeshSource::CoarseCache {
  struct Coarse {
    std::uint64_t Version = 0;  // the chunk's mesh version it was made from; 0 never made
    terrain::CoarseChunkMesh Mesh;
  };
  // Keyed by chunk id; level 1 is at index 0.
  std::unordered_map<std::uint64_t, std::array<Coarse, terrain::CoarseLevelCount>> Chunks;
  terrain::CoarseMesher Mesher;
};

VoxelTerrainMeshSource::VoxelTerrainMeshSource(const terrain::VoxelTerrain& terrain)
    : m_Terrain(&terrain), m_Coarse(std::make_unique<CoarseCache>()) {}

// Defined here because destroying the cache needs its full type, which this source file defines.
VoxelTerrainMeshSource::~VoxelTerrainMeshSource() = default;

// Appends to out without clearing it.
void VoxelTerrainMeshSource::ListChunks(std::vector<TerrainChunkInfo>& out) const {
  const terrain::TerrainLayout& layout = m_Terrain->Layout();
  const float chunkSize = static_cast<float>(terrain::ChunkCells) * layout.VoxelSize;
  // A chunk meshes one cell past its own (the neighbour's first), so its box reaches that far.
  const float meshSize = static_cast<float>(terrain::MeshCells) * layout.VoxelSize;
  for (int i = 0; i < layout.ChunkTotal(); ++i) {
    const terrain::ChunkCoord c = layout.ChunkAt(i);
    const terrain::ChunkMesh* mesh = m_Terrain->Mesh(c);
    // Chunks without triangles are left out, so the listed ids can have gaps.
    if (!mesh || mesh->Indices.empty()) continue;
    TerrainChunkInfo info;
    info.Id = static_cast<std::uint64_t>(i);
    info.Revision = m_Terrain->MeshVersion(c);
    const glm::vec3 min = layout.Origin + glm::vec3(c) * chunkSize;
    info.WorldBounds = {min, min + glm::vec3(meshSize)};
    info.Levels = 1 + terrain::CoarseLevelCount;
    out.push_back(info);
  }
}

bool VoxelTerrainMeshSource::GetChunkMesh(std::uint64_t id, TerrainMeshView& out) const {
  const terrain::TerrainLayout& layout = m_Terrain->Layout();
  // Compared in 64 bits before the cast to int, so a huge id cannot wrap into a valid index.
  if (id >= static_cast<std::uint64_t>(layout.ChunkTotal())) return false;
  const terrain::ChunkMesh* mesh = m_Terrain->Mesh(layout.ChunkAt(static_cast<int>(id)));
  if (!mesh || mesh->Indices.empty()) return false;
  // Zero means not measured yet. The first mesh asked for settles the winding for the whole
  // terrain.
  if (m_Winding == 0) {
    // Compare the triangles' turning with the normals, which point out of the matter.
    float sum = 0.0f;
    // At most 100 triangles are sampled.
    for (std::size_t t = 0; t + 2 < mesh->Indices.size() && t < 300; t += 3) {
      const std::uint16_t a = mesh->Indices[t], b = mesh->Indices[t + 1], c = mesh->Indices[t + 2];
      const glm::vec3 n = glm::cross(mesh->Positions[b] - mesh->Positions[a], mesh->Positions[c] - mesh->Positions[a]);
      // The cross product grows with the triangle's area, so thin slivers hardly sway the sum; a
      // positive sum means the turning agrees with the normals.
      sum += glm::dot(n, mesh->Normals[a] + mesh->Normals[b] + mesh->Normals[c]);
    }
    m_Winding = sum >= 0.0f ? 1 : -1;
  }
  out = TerrainMeshView{};
  out.Positions = mesh->Positions;
  out.Normals = mesh->Normals;
  out.Materials = mesh->Materials;
  out.Indices16 = mesh->Indices;
  out.ReversedWinding = m_Winding < 0;
  return true;
}

bool VoxelTerrainMeshSource::GetCoarseChunkMesh(std::uint64_t id, int level, TerrainMeshView& out) const {
  const terrain::TerrainLayout& layout = m_Terrain->Layout();
  if (id >= static_cast<std::uint64_t>(layout.ChunkTotal()) || level < 1 || level > terrain::CoarseLevelCount)
    return false;
  const terrain::ChunkCoord c = layout.ChunkAt(static_cast<int>(id));
  const terrain::ChunkMesh* mesh = m_Terrain->Mesh(c);
  // The winding is the full mesh's: reading that first settles it.
  TerrainMeshView full;
  if (!mesh || !GetChunkMesh(id, full)) return false;
  // The first request creates the entry with version 0, which then differs from the mesh's version
  // and leads to a build.
  CoarseCache::Coarse& coarse = m_Coarse->Chunks[id][static_cast<std::size_t>(level - 1)];
  const std::uint64_t version = m_Terrain->MeshVersion(c);
  // Each level is rebuilt only when asked for after the chunk's mesh has changed.
  if (coarse.Version != version) {
    m_Coarse->Mesher.Build(*mesh, level, coarse.Mesh);
    coarse.Version = version;
  }
  out = TerrainMeshView{};
  out.Positions = coarse.Mesh.Positions;
  out.Normals = coarse.Mesh.Normals;
  out.Materials = coarse.Mesh.Materials;
  out.Indices16 = coarse.Mesh.Indices;
  out.ReversedWinding = m_Winding < 0;
  return true;
}

int VoxelTerrainMeshSource::QueueDepth() const {
  const terrain::TerrainRuntime* runtime = m_Terrain->Runtime();
  // A terrain without a runtime has nothing queued.
  return runtime ? runtime->QueuedCount() : 0;
}

}  // namespace engine
