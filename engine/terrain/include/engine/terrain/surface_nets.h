#pragma once
// SurfaceNetsMesher: turns one chunk's samples into its ChunkMesh.
//   FindSurfaceCells   the first pass alone: signs packed into bit rows, the cells whose corners
//                      disagree found with a few word operations per row of 33 cells
//   Mesh               that pass, then work for the surface cells only: one vertex each (the
//                      mean of its edge crossings, the density gradient over the cell for the
//                      normal, the material of its most solid corner), made four cells at a
//                      time, then one quad per crossed edge it owns, the crossed edges read
//                      straight off the sign rows and rows without surface cells skipped
//
// A chunk owns an edge whose first corner lies in its cells 0..31 along the edge and 1..32
// across it (1..31 on the terrain's far sides, so no quad reaches outside the terrain); the
// quad joins the vertices of the four cells around the edge. One mesher per thread: it keeps
// its scratch between calls. The mesh depends on the samples alone, so the same samples give
// the same mesh bit for bit, in any chunk and on any thread.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/terrain/chunk_mesh.h"
#include "engine/terrain/chunk_voxels.h"

namespace engine::terrain {

struct SurfaceCells {
  std::array<std::uint64_t, MeshCells * MeshCells> Rows;  // bit x of Rows[z * 33 + y]: cell (x, y, z)
  int Count = 0;
};

struct MeshPlacement {
  glm::ivec3 FirstCell{0};  // global cell of the chunk's cell 0
  glm::vec3 Origin{0.0f};   // the terrain's sample 0, world
  float VoxelSize = 1.0f;
  glm::bvec3 LastChunk{false};  // the chunk is the terrain's last along that axis
};

class SurfaceNetsMesher {
public:
  SurfaceNetsMesher();

  // Returns the number of surface cells.
  int FindSurfaceCells(const ChunkVoxels& voxels, SurfaceCells& out);
  // Null when the surface does not pass through the chunk.
  std::shared_ptr<ChunkMesh> Mesh(const ChunkVoxels& voxels, const MeshPlacement& placement);

private:
  void PackSigns(const std::int8_t* densities);
  // Mesh's two steps after the cell list: the vertices, four cells at a time, then the quads.
  void MakeVertices(const ChunkVoxels& voxels, const MeshPlacement& placement, std::size_t n);
  void EmitQuads(const MeshPlacement& placement, ChunkMesh& mesh);

  std::array<std::uint64_t, ChunkSamples * ChunkSamples> m_Signs;  // bit x of [z * 34 + y]: sample is matter
  SurfaceCells m_Cells;
  std::array<std::uint16_t, 2 * MeshCells * MeshCells> m_Ring;  // vertex of each cell, two z slices
  // The surface cells in vertex order: the index of the cell's first sample, and x | y << 8 | z << 16.
  std::vector<std::uint16_t> m_CellBase;
  std::vector<std::int32_t> m_CellAt;
  // The vertices as they are made, copied into the mesh once all are.
  std::vector<glm::vec3> m_Positions, m_Normals;
  std::vector<std::uint8_t> m_Materials, m_Corners;
  std::vector<glm::vec4> m_Points;  // the positions again as (x, y, z, 0), for the quads
  std::vector<std::uint16_t> m_Indices;
};

}  // namespace engine::terrain
