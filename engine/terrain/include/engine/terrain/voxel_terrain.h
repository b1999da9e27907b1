#pragma once
// VoxelTerrain: one diggable terrain: its chunks, their meshes, its collision and its persisted
// modifications. The TerrainRuntime it is added to carves it on worker threads.
//
//   TerrainSystem          ClearRuntimeModifications, Initialize(LoadType)
//   persistence            Persist, LoadPersisted, DeletePersisted (the runtime's PersistAll,
//                          LoadAll and DeleteAllPersisted call them for every terrain)
//   CollisionGeometry      Bounds, CollectTriangles, Raycast: the very triangles of the meshes,
//                          found cell by cell from the chunks' cell index
//   meshes                 Mesh(chunk), MeshVersion, MeshGeneration, ChangedChunks, MeshesChanged:
//                          what a renderer uploads and how it learns what changed
//   voxels                 DensityAt, MaterialAt, IsChunkModified, hashes (tests, tools)
//
// Storage: a chunk keeps samples only once it is modified; every other chunk is generated again
// whenever it is needed, and only chunks the surface passes through have a mesh. All of it is
// in world space: the terrain's collider object sits at the world origin.
//
// Threads: everything here is main thread only. Operations that read or replace voxels wait for
// the runtime's workers and swap in what they finished first.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/physics/collision_geometry.h"
#include "engine/terrain/chunk_mesh.h"
#include "engine/terrain/chunk_voxels.h"
#include "engine/terrain/surface_nets.h"
#include "engine/terrain/terrain_api.h"
#include "engine/terrain/terrain_file.h"
#include "engine/terrain/terrain_generator.h"

namespace engine::terrain {

class TerrainRuntime;
struct BrushStroke;

struct TerrainConfig {
  std::string Name = "Terrain";  // names the persisted file; letters, digits, '-' and '_' only
  std::shared_ptr<const TerrainGenerator> Generator;
};

// What one thread needs to carve and mesh: the runtime keeps one per worker and one for the
// main thread.
struct TerrainScratch {
  SurfaceNetsMesher Mesher;
  ChunkVoxels Voxels;
  ChunkVoxels Base;
  std::vector<std::uint8_t> Diff;
  ChunkCompressor Compressor;
};

class VoxelTerrain final : public TerrainSystem, public CollisionGeometry {
public:
  explicit VoxelTerrain(TerrainConfig config);
  ~VoxelTerrain() override;
  VoxelTerrain(const VoxelTerrain&) = delete;
  VoxelTerrain& operator=(const VoxelTerrain&) = delete;

  const std::string& Name() const { return m_Name; }
  const TerrainLayout& Layout() const { return m_Layout; }
  const TerrainGenerator& Generator() const { return *m_Generator; }
  TerrainRuntime* Runtime() const { return m_Runtime; }

  // TerrainSystem.
  // Drops every modification (not the persisted file) and re-meshes what they had changed.
  void ClearRuntimeModifications() override;
  // LoadVoxels: replace the modifications with the persisted ones (a missing or refused file
  // leaves none). SyncVoxelsWithTerrain: regenerate every unmodified chunk and refresh the
  // border samples modified chunks share with their neighbours. RebuildMeshes: mesh every chunk
  // again, all swapped in together.
  void Initialize(LoadType loadType) override;
  // Meshes have been built once (by Initialize with RebuildMeshes, or LoadPersisted).
  bool IsInitialized() const { return m_Initialized; }

  // Persistence. The file is <persistent data folder>/Terrain/<Name>.bin, written atomically.
  std::filesystem::path PersistPath() const;
  bool Persist();
  // Replaces the modifications with the persisted ones and re-meshes what changed (the whole
  // terrain when it was never meshed). A missing or refused file (logged, left as it is) leaves
  // the generated terrain and returns false.
  bool LoadPersisted();
  void DeletePersisted();
  // A copy of the modified chunks that encodes, on any thread, to the bytes Persist would write.
  TerrainSaveSnapshot SnapshotForSave();
  // LoadPersisted from another file; refused (when given) tells a file that exists but was refused.
  bool LoadPersistedFrom(const std::filesystem::path& file, bool* refused = nullptr);

  // CollisionGeometry.
  Aabb Bounds() const override;
  void CollectTriangles(const Aabb& box, TriangleSink& sink) const override;
  std::optional<GeometryRayHit> Raycast(glm::vec3 origin, glm::vec3 direction,
                                        float maxDistance = std::numeric_limits<float>::infinity()) const override;

  // Meshes. A chunk without surface has no mesh (null).
  const ChunkMesh* Mesh(ChunkCoord chunk) const;
  std::shared_ptr<const ChunkMesh> SharedMesh(ChunkCoord chunk) const;
  // The generation in which the chunk's mesh last changed; 0 before it was first built.
  std::uint64_t MeshVersion(ChunkCoord chunk) const;
  // Counts swaps: every swap that changes any mesh makes it one higher.
  std::uint64_t MeshGeneration() const { return m_Generation; }
  // Chunks whose mesh changed after generation since (whose MeshVersion is above it).
  void ChangedChunks(std::uint64_t since, std::vector<ChunkCoord>& out) const;
  // Raised after each swap with the chunks whose meshes changed.
  Event<const std::vector<ChunkCoord>&> MeshesChanged;

  // Voxels.
  std::int8_t DensityAt(glm::ivec3 sample);
  std::uint8_t MaterialAt(glm::ivec3 sample);
  bool IsChunkModified(ChunkCoord chunk);
  int ModifiedChunkCount();
  // Of every chunk's own samples, generated or modified.
  std::uint64_t VoxelHash();
  // Of every mesh.
  std::uint64_t MeshHash() const;
  // Resident bytes: modified chunks' samples and the meshes.
  std::size_t MemoryBytes() const;

private:
  friend class TerrainRuntime;

  struct Chunk {
    // Touched by the worker whose request holds the chunk, or on the main thread while idle.
    std::unique_ptr<ChunkVoxels> Voxels;  // only while modified
    bool Modified = false;                // differs from the generated chunk (its border included)
    // Main thread.
    std::shared_ptr<const ChunkMesh> Mesh;
    std::uint64_t Version = 0;
  };
  struct MeshUpdate {
    int Chunk = 0;
    std::shared_ptr<const ChunkMesh> Mesh;
  };

  // Used by the runtime.
  void SetRuntime(TerrainRuntime* runtime) { m_Runtime = runtime; }
  bool Touches(const BrushStroke& stroke) const;
  std::vector<int> ChunksOf(const BrushStroke& stroke) const;
  // Worker: carves one chunk held by the calling request (each chunk of a request may be carved
  // on another worker); true when it changed, with update set to its new mesh.
  bool CarveChunk(const BrushStroke& stroke, int chunk, TerrainScratch& scratch, MeshUpdate& update);
  void Install(std::vector<MeshUpdate>& updates);

  glm::ivec3 FirstSample(int chunk) const { return m_Layout.ChunkAt(chunk) * ChunkCells; }
  MeshPlacement Placement(int chunk) const;
  // The chunk's samples: its own when modified, else generated into scratch.
  const ChunkVoxels& VoxelsOf(int chunk, ChunkVoxels& scratch) const;
  // Re-meshes the chunks (in parallel on the runtime) and swaps them all in.
  void Remesh(const std::vector<int>& chunks);
  void WaitForWorkers();
  void ForEachWorker(int count, const std::function<void(TerrainScratch&, int)>& fn);
  // Forgets every modification; returns the chunks that were modified.
  std::vector<int> DropModifications();
  // Makes the border samples of the owners' neighbours agree with the owners' own samples (and
  // the owners' borders with their neighbours); returns every chunk it looked at. A chunk
  // keeps the modified mark when it has one; one without gets it when its border changed.
  // regenerate: also reset the borders that face unmodified chunks to the generated samples
  // (otherwise they are taken to be generated already, which every edit and load keeps true).
  std::vector<int> ShareBorders(const std::vector<int>& owners, bool regenerate);
  // Replaces the modifications with the persisted ones; touched gets every chunk whose samples
  // may have changed. A missing or refused file leaves no modifications.
  bool ReadPersisted(const std::filesystem::path& path, std::vector<int>& touched, bool* refused);

  // Collision helpers, global cells.
  bool CellVertex(glm::ivec3 cell, glm::vec3& position, std::uint8_t& corners) const;
  bool QuadOfEdge(glm::ivec3 corner, int axis, bool solidFirst, glm::vec3 q[4]) const;

  std::string m_Name;
  std::shared_ptr<const TerrainGenerator> m_Generator;
  TerrainLayout m_Layout;
  std::vector<Chunk> m_Chunks;
  std::vector<std::uint8_t> m_Busy;      // the runtime's request marks, under its lock
  std::vector<std::uint32_t> m_Blocked;  // the runtime's scan marks, under its lock
  TerrainRuntime* m_Runtime = nullptr;
  std::unique_ptr<TerrainScratch> m_Scratch;  // when no runtime lends its own
  std::uint64_t m_Generation = 0;
  bool m_Initialized = false;
};

}  // namespace engine::terrain
