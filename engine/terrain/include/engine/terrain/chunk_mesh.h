#pragma once
// ChunkMesh: the surface of one chunk as the renderer uploads it, and the cell index the
// terrain's collision reads the same triangles from.
//   Positions, Normals, Materials   one entry per vertex; positions in terrain space (world units),
//                                   normals unit length and pointing out of the matter,
//                                   Materials the texture index of the vertex
//   Indices                         triangles, counter-clockwise seen from outside the matter
//   CellRows, RowStart, CornerMasks which of the chunk's cells 0..32 hold a vertex, where it is,
//                                   and which corners of its cell are matter
//   QuadCells, SplitOnFirstDiagonal how four cell vertices around a crossed edge become two triangles
//
// The surface is a surface net: one vertex per cell the surface passes through, one quad per
// cell edge it crosses, joining the vertices of the four cells around that edge.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/terrain/voxel_types.h"

namespace engine::terrain {

struct ChunkMesh {
  std::vector<glm::vec3> Positions;
  std::vector<glm::vec3> Normals;
  std::vector<std::uint8_t> Materials;
  std::vector<std::uint16_t> Indices;
  std::vector<std::uint8_t> CornerMasks;  // bit (dx + 2 dy + 4 dz): that corner of the vertex's cell is matter

  // Bit x of CellRows[z * 33 + y] is set when cell (x, y, z) holds a vertex; vertices are stored in
  // that order (z, then y, then x), and RowStart is the index of the first vertex of a row.
  std::array<std::uint64_t, MeshCells * MeshCells> CellRows{};
  std::array<std::uint16_t, MeshCells * MeshCells> RowStart{};

  std::size_t VertexCount() const { return Positions.size(); }
  std::size_t TriangleCount() const { return Indices.size() / 3; }

  // The vertex of local cell (x, y, z) in 0..32, or -1 when the surface does not pass through it.
  int VertexOf(int x, int y, int z) const {
    const std::size_t row = static_cast<std::size_t>(z * MeshCells + y);
    const std::uint64_t bits = CellRows[row];
    if (!((bits >> x) & 1u)) return -1;
    return RowStart[row] + std::popcount(bits & ((std::uint64_t{1} << x) - 1u));
  }

  std::size_t MemoryBytes() const {
    return sizeof(ChunkMesh) + Positions.capacity() * sizeof(glm::vec3) + Normals.capacity() * sizeof(glm::vec3) +
           Materials.capacity() + Indices.capacity() * sizeof(std::uint16_t) + CornerMasks.capacity();
  }
};

// The most vertices a chunk can have fits the 16-bit indices.
static_assert(MeshCells * MeshCells * MeshCells <= 65536);

// The cells around the edge along axis a that starts at a corner, as offsets from the cell whose
// first corner that is: A, B, C, D counter-clockwise seen from the +a side.
inline constexpr int QuadCells[3][4][3] = {
    {{0, -1, -1}, {0, 0, -1}, {0, 0, 0}, {0, -1, 0}},  // x edge: cells around it in y and z
    {{-1, 0, -1}, {-1, 0, 0}, {0, 0, 0}, {0, 0, -1}},  // y edge: in z and x
    {{-1, -1, 0}, {0, -1, 0}, {0, 0, 0}, {-1, 0, 0}},  // z edge: in x and y
};

// A quad q0..q3 (counter-clockwise seen from outside) is cut along its shorter diagonal:
// true: (q0, q1, q2) and (q0, q2, q3); false: (q0, q1, q3) and (q1, q2, q3). The mesher and the
// collision must decide alike to the last bit; every copy of this rounds alike because the whole
// build forbids fused multiply-adds (-ffp-contract=off), which could otherwise round one copy
// differently from another.
inline bool SplitOnFirstDiagonal(const glm::vec3& q0, const glm::vec3& q1, const glm::vec3& q2, const glm::vec3& q3) {
  const glm::vec3 a = q0 - q2, b = q1 - q3;
  return glm::dot(a, a) <= glm::dot(b, b);
}

}  // namespace engine::terrain
