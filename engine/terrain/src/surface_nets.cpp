#include "engine/terrain/surface_nets.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::terrain {
namespace {

constexpr int S = ChunkSamples;
constexpr int S2 = ChunkSamples * ChunkSamples;
constexpr int M = MeshCells;
constexpr std::uint64_t CellRowMask = (std::uint64_t{1} << MeshCells) - 1u;

// Corner i of a cell is at (i & 1, (i >> 1) & 1, (i >> 2) & 1); its sample offset from the cell's first.
constexpr int CornerOffset[8] = {0, 1, S, S + 1, S2, S2 + 1, S2 + S, S2 + S + 1};

struct Edge {
  int A, B, Axis;
};
constexpr Edge Edges[12] = {{0, 1, 0}, {2, 3, 0}, {4, 5, 0}, {6, 7, 0}, {0, 2, 1}, {1, 3, 1},
                            {4, 6, 1}, {5, 7, 1}, {0, 4, 2}, {1, 5, 2}, {2, 6, 2}, {3, 7, 2}};

struct Tables {
  // Per corner mask (bit i: corner i is matter): one over the number of crossed edges (those
  // joining a matter corner to an empty one), and the sum of the crossings' coordinates that do
  // not depend on the densities (each crossing's first corner, across its edge).
  float InverseCount[256];
  float Base[256][3];
  Tables() {
    for (int mask = 0; mask < 256; ++mask) {
      int count = 0;
      float base[3] = {0.0f, 0.0f, 0.0f};
      for (const Edge& e : Edges) {
        if (((mask >> e.A) & 1) == ((mask >> e.B) & 1)) continue;
        ++count;
        for (int a = 0; a < 3; ++a)
          if (a != e.Axis) base[a] += static_cast<float>((e.A >> a) & 1);
      }
      InverseCount[mask] = count ? 1.0f / static_cast<float>(count) : 0.0f;
      for (int a = 0; a < 3; ++a) Base[mask][a] = base[a];
    }
  }
};
const Tables g_Tables;  // built once at start-up, read only afterwards

// Four floats in one register where the target has one (SSE, NEON), plain code elsewhere.
typedef float F4 __attribute__((vector_size(16)));
typedef std::int32_t I4 __attribute__((vector_size(16)));

inline float Sum(F4 v) { return (v[0] + v[1]) + (v[2] + v[3]); }

// t where the edge joins a matter corner (> 0) to an empty one, else 0.
inline F4 Crossed(F4 a, F4 b, F4 t) {
  const I4 crossed = (a > 0.0f) ^ (b > 0.0f);
  I4 bits;
  std::memcpy(&bits, &t, sizeof bits);
  bits &= crossed;
  F4 out;
  std::memcpy(&out, &bits, sizeof out);
  return out;
}

inline std::uint64_t RowSigns(const std::int8_t* row) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 18));  // samples 18..33
  const auto ma = static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(a, zero))));
  const auto mb = static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(b, zero))));
  const auto mc = static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(c, zero))));
  return ma | (mb << 16) | (mc << 18);
#else
  std::uint64_t bits = 0;
  for (int x = 0; x < S; ++x) bits |= static_cast<std::uint64_t>(row[x] > 0) << x;
  return bits;
#endif
}

// Cells of one row whose eight corners are not all alike, from the sign rows of their four
// corner rows.
inline std::uint64_t MixedCells(std::uint64_t r00, std::uint64_t r01, std::uint64_t r10, std::uint64_t r11) {
  std::uint64_t all = r00 & r01 & r10 & r11;
  std::uint64_t any = r00 | r01 | r10 | r11;
  all &= all >> 1;
  any |= any >> 1;
  return any & ~all & CellRowMask;
}

}  // namespace

SurfaceNetsMesher::SurfaceNetsMesher() = default;

void SurfaceNetsMesher::PackSigns(const std::int8_t* densities) {
  for (int r = 0; r < S * S; ++r) m_Signs[static_cast<std::size_t>(r)] = RowSigns(densities + r * S);
}

int SurfaceNetsMesher::FindSurfaceCells(const ChunkVoxels& voxels, SurfaceCells& out) {
  PackSigns(voxels.Densities.data());
  int count = 0;
  for (int z = 0; z < M; ++z)
    for (int y = 0; y < M; ++y) {
      const std::size_t s = static_cast<std::size_t>(z * S + y);
      const std::uint64_t mixed = MixedCells(m_Signs[s], m_Signs[s + 1], m_Signs[s + S], m_Signs[s + S + 1]);
      out.Rows[static_cast<std::size_t>(z * M + y)] = mixed;
      if (mixed) count += std::popcount(mixed);
    }
  out.Count = count;
  return count;
}

std::shared_ptr<ChunkMesh> SurfaceNetsMesher::Mesh(const ChunkVoxels& voxels, const MeshPlacement& placement) {
  const int count = FindSurfaceCells(voxels, m_Cells);
  if (count == 0) return nullptr;

  auto mesh = std::make_shared<ChunkMesh>();
  mesh->Positions.resize(static_cast<std::size_t>(count));
  mesh->Normals.resize(static_cast<std::size_t>(count));
  mesh->Materials.resize(static_cast<std::size_t>(count));
  mesh->CornerMasks.resize(static_cast<std::size_t>(count));
  mesh->CellRows = m_Cells.Rows;
  // A chunk has at most three quads per vertex.
  if (m_Indices.size() < static_cast<std::size_t>(count) * 18) m_Indices.resize(static_cast<std::size_t>(count) * 18);

  const std::int8_t* d = voxels.Densities.data();
  const std::uint8_t* mat = voxels.Materials.data();
  const float voxel = placement.VoxelSize;
  // Quads stop one cell short on the terrain's far sides.
  const int yHi = placement.LastChunk.y ? ChunkCells - 1 : ChunkCells;
  const int zHi = placement.LastChunk.z ? ChunkCells - 1 : ChunkCells;
  const int xHi = placement.LastChunk.x ? ChunkCells - 1 : ChunkCells;
  glm::vec3* positions = mesh->Positions.data();
  glm::vec3* normals = mesh->Normals.data();
  std::uint8_t* materials = mesh->Materials.data();
  std::uint8_t* corners = mesh->CornerMasks.data();

  std::uint16_t* out = m_Indices.data();
  auto emitQuad = [&](std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t e, bool forward) {
    const std::uint16_t q1 = forward ? b : e, q3 = forward ? e : b;
    const bool first = SplitOnFirstDiagonal(positions[a], positions[q1], positions[c], positions[q3]);
    out[0] = a;
    out[1] = q1;
    out[2] = first ? c : q3;
    out[3] = first ? a : q1;
    out[4] = c;
    out[5] = q3;
    out += 6;
  };

  // First the vertices, cell by cell.
  int vertex = 0;
  for (int z = 0; z < M; ++z)
    for (int y = 0; y < M; ++y) {
      const std::size_t row = static_cast<std::size_t>(z * M + y);
      mesh->RowStart[row] = static_cast<std::uint16_t>(vertex);
      std::uint64_t bits = m_Cells.Rows[row];
      const std::size_t s = static_cast<std::size_t>(z * S + y);
      const std::uint64_t r00 = m_Signs[s], r01 = m_Signs[s + 1], r10 = m_Signs[s + S], r11 = m_Signs[s + S + 1];
      while (bits) {
        const int x = std::countr_zero(bits);
        bits &= bits - 1;
        const int base = ChunkVoxels::Index(x, y, z);
        const std::int8_t* p = d + base;
        const I4 clo = {p[0], p[1], p[S], p[S + 1]};
        const I4 chi = {p[S2], p[S2 + 1], p[S2 + S], p[S2 + S + 1]};
        const unsigned mask = static_cast<unsigned>(((r00 >> x) & 3u) | (((r01 >> x) & 3u) << 2) |
                                                    (((r10 >> x) & 3u) << 4) | (((r11 >> x) & 3u) << 6));

        // The twelve edges in three groups of four, one group per axis: first corners a, last b.
        const F4 lo = __builtin_convertvector(clo, F4);
        const F4 hi = __builtin_convertvector(chi, F4);
        const F4 ax = {lo[0], lo[2], hi[0], hi[2]}, bx = {lo[1], lo[3], hi[1], hi[3]};
        const F4 ay = {lo[0], lo[1], hi[0], hi[1]}, by = {lo[2], lo[3], hi[2], hi[3]};
        const F4 az = lo, bz = hi;
        const F4 dx = ax - bx, dy = ay - by, dz = az - bz;
        // The vertex: the mean of the crossings, each at a / (a - b) along its edge. An edge
        // that is not crossed may divide by zero; its lane is masked off.
        const float sx = Sum(Crossed(ax, bx, ax / dx)), sy = Sum(Crossed(ay, by, ay / dy)),
                    sz = Sum(Crossed(az, bz, az / dz));
        const float invCount = g_Tables.InverseCount[mask];
        const float u = (g_Tables.Base[mask][0] + sx) * invCount;
        const float v = (g_Tables.Base[mask][1] + sy) * invCount;
        const float w = (g_Tables.Base[mask][2] + sz) * invCount;
        positions[vertex] = placement.Origin + glm::vec3(static_cast<float>(placement.FirstCell.x + x) + u,
                                                         static_cast<float>(placement.FirstCell.y + y) + v,
                                                         static_cast<float>(placement.FirstCell.z + z) + w) *
                                                   voxel;

        // The normal: down the density's gradient over the cell, which the same differences give.
        const glm::vec3 g(Sum(dx), Sum(dy), Sum(dz));
        const float len2 = glm::dot(g, g);
        normals[vertex] = len2 > 0.0f ? g * (1.0f / std::sqrt(len2)) : glm::vec3(0.0f, 1.0f, 0.0f);

        // The material of the most solid corner; density and corner in one number, so the
        // choice needs no branches.
        const I4 klo = ((clo + 128) << 3) | I4{0, 1, 2, 3};
        const I4 khi = ((chi + 128) << 3) | I4{4, 5, 6, 7};
        const I4 k = klo > khi ? klo : khi;
        const int key = std::max(std::max(k[0], k[1]), std::max(k[2], k[3]));
        materials[vertex] = mat[base + CornerOffset[key & 7]];
        corners[vertex] = static_cast<std::uint8_t>(mask);
        ++vertex;
      }
    }

  // Then the quads, slice by slice: first the vertex of every cell of the slice goes into the
  // ring, then each crossed edge whose first corner lies in the slice, found straight from the
  // sign rows (a crossing is a sign that differs from the next sample's), joins the four cells
  // around it. A chunk owns an edge when its first corner lies in its cells 0..31 along the edge
  // and in 1..32 (1..31 on the terrain's far side) across it.
  const std::uint64_t along = (std::uint64_t{1} << ChunkCells) - 1u;
  const std::uint64_t acrossX = ((std::uint64_t{2} << xHi) - 1u) & ~std::uint64_t{1};
  vertex = 0;
  for (int z = 0; z < M; ++z) {
    std::uint16_t* ring = m_Ring.data() + (z & 1) * M * M;
    const std::uint16_t* prev = m_Ring.data() + ((z + 1) & 1) * M * M;
    for (int y = 0; y < M; ++y)
      for (std::uint64_t bits = m_Cells.Rows[static_cast<std::size_t>(z * M + y)]; bits; bits &= bits - 1)
        ring[y * M + std::countr_zero(bits)] = static_cast<std::uint16_t>(vertex++);
    for (int y = 0; y < M; ++y) {
      const std::size_t s = static_cast<std::size_t>(z * S + y);
      const std::uint64_t r = m_Signs[s];
      const std::uint16_t* cur = ring + y * M;
      const int ym = y > 0 ? y - 1 : 0;  // rows y - 1 are read only when y >= 1
      const std::uint16_t* below = ring + ym * M;
      const std::uint16_t* back = prev + y * M;
      const std::uint16_t* backBelow = prev + ym * M;
      // Edges along x: cells (x, y-1..y, z-1..z).
      if (y >= 1 && y <= yHi && z >= 1 && z <= zHi)
        for (std::uint64_t e = (r ^ (r >> 1)) & along; e; e &= e - 1) {
          const int x = std::countr_zero(e);
          emitQuad(backBelow[x], back[x], cur[x], below[x], (r >> x) & 1u);
        }
      // Edges along y: cells (x-1..x, y, z-1..z).
      if (y < ChunkCells && z >= 1 && z <= zHi)
        for (std::uint64_t e = (r ^ m_Signs[s + 1]) & acrossX; e; e &= e - 1) {
          const int x = std::countr_zero(e);
          emitQuad(back[x - 1], cur[x - 1], cur[x], back[x], (r >> x) & 1u);
        }
      // Edges along z: cells (x-1..x, y-1..y, z).
      if (y >= 1 && y <= yHi && z < ChunkCells)
        for (std::uint64_t e = (r ^ m_Signs[s + S]) & acrossX; e; e &= e - 1) {
          const int x = std::countr_zero(e);
          emitQuad(below[x - 1], below[x], cur[x], cur[x - 1], (r >> x) & 1u);
        }
    }
  }
  mesh->Indices.assign(m_Indices.data(), out);
  return mesh;
}

}  // namespace engine::terrain
