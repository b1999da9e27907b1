#include "engine/terrain/surface_nets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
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

// Four numbers in one register where the target has one (SSE, NEON), plain code elsewhere.
typedef float F4 __attribute__((vector_size(16)));
typedef std::int32_t I4 __attribute__((vector_size(16)));
typedef std::uint32_t U4 __attribute__((vector_size(16)));

struct Tables {
  // Per corner mask (bit i: corner i is matter): the sum of the crossings' coordinates that do
  // not depend on the densities (each crossing's first corner, across its edge), and one over the
  // number of crossed edges (those joining a matter corner to an empty one).
  F4 Entry[256];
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
      Entry[mask] = F4{base[0], base[1], base[2], count ? 1.0f / static_cast<float>(count) : 0.0f};
    }
  }
};
const Tables g_Tables;  // built once at start-up, read only afterwards

inline F4 Splat(float v) { return F4{v, v, v, v}; }
inline I4 SplatI(std::int32_t v) { return I4{v, v, v, v}; }

// v where the lane of mask is all ones, else +0.
inline F4 Masked(F4 v, I4 mask) {
  I4 bits;
  std::memcpy(&bits, &v, sizeof bits);
  bits &= mask;
  F4 out;
  std::memcpy(&out, &bits, sizeof out);
  return out;
}

// a where the lane of mask is all ones, else b.
inline F4 Select(F4 a, F4 b, I4 mask) {
  I4 ia, ib;
  std::memcpy(&ia, &a, sizeof ia);
  std::memcpy(&ib, &b, sizeof ib);
  const I4 bits = (ia & mask) | (ib & ~mask);
  F4 out;
  std::memcpy(&out, &bits, sizeof out);
  return out;
}
inline I4 Max(I4 a, I4 b) {
  const I4 greater = a > b;
  return (a & greater) | (b & ~greater);
}

// Correctly rounded in every lane, as std::sqrt is.
inline F4 Sqrt(F4 v) {
#if defined(__SSE2__)
  __m128 r;
  std::memcpy(&r, &v, sizeof r);
  r = _mm_sqrt_ps(r);
  std::memcpy(&v, &r, sizeof v);
  return v;
#elif defined(__aarch64__)
  float32x4_t r;
  std::memcpy(&r, &v, sizeof r);
  r = vsqrtq_f32(r);
  std::memcpy(&v, &r, sizeof v);
  return v;
#else
  return F4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

// Two neighbouring samples as the low and high byte of one number.
inline std::uint32_t Pair(const std::int8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The same bits as another type of the same size. The compilers' builtin, which std::bit_cast is
// made of: the web build's C++ library (libc++ 13) has no std::bit_cast.
template <class To, class From>
inline To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
}

// Byte k of each lane, sign extended.
inline I4 CornerByte(I4 packed, int k) {
  const U4 shifted = BitCast<U4>(packed) << (24 - 8 * k);
  return BitCast<I4>(shifted) >> 24;
}

// Rows r[i] = (x, y, z, w) of four cells -> one vector per component.
inline void Transpose(const F4 r[4], F4& x, F4& y, F4& z, F4& w) {
  const F4 t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5), t1 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
  const F4 t2 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7), t3 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
  x = __builtin_shufflevector(t0, t1, 0, 1, 4, 5);
  y = __builtin_shufflevector(t0, t1, 2, 3, 6, 7);
  z = __builtin_shufflevector(t2, t3, 0, 1, 4, 5);
  w = __builtin_shufflevector(t2, t3, 2, 3, 6, 7);
}

// SplitOnFirstDiagonal on points kept as (x, y, z, 0): the same differences, squares and sums
// in the same order, so it decides alike to the bit, with both diagonals in one register.
inline bool SplitOnFirstDiagonal4(const glm::vec4* q0, const glm::vec4* q1, const glm::vec4* q2, const glm::vec4* q3) {
  F4 p0, p1, p2, p3;
  std::memcpy(&p0, q0, sizeof p0);
  std::memcpy(&p1, q1, sizeof p1);
  std::memcpy(&p2, q2, sizeof p2);
  std::memcpy(&p3, q3, sizeof p3);
  const F4 a = p0 - p2, b = p1 - p3;
  const F4 aa = a * a, bb = b * b;
  const F4 xy = __builtin_shufflevector(aa, bb, 0, 4, 1, 5);  // aa.x bb.x aa.y bb.y
  const F4 zz = __builtin_shufflevector(aa, bb, 2, 6, 2, 6);  // aa.z bb.z
  const F4 dots = (xy + __builtin_shufflevector(xy, xy, 2, 3, 2, 3)) + zz;
  return dots[0] <= dots[1];
}

// Four (x, y, z) triples at out.
inline void StoreXyz(glm::vec3* out, F4 x, F4 y, F4 z) {
  const F4 xy = __builtin_shufflevector(x, y, 0, 4, 1, 5);   // x0 y0 x1 y1
  const F4 yz = __builtin_shufflevector(y, z, 1, 5, 2, 6);   // y1 z1 y2 z2
  const F4 xy2 = __builtin_shufflevector(x, y, 2, 6, 3, 7);  // x2 y2 x3 y3
  const F4 v[3] = {__builtin_shufflevector(xy, z, 0, 1, 4, 2), __builtin_shufflevector(yz, xy2, 0, 1, 4, 5),
                   __builtin_shufflevector(z, xy2, 2, 6, 7, 3)};
  static_assert(sizeof v == 4 * sizeof(glm::vec3));
  std::memcpy(static_cast<void*>(out), v, sizeof v);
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
  const auto n = static_cast<std::size_t>(count);
  mesh->CellRows = m_Cells.Rows;
  // A chunk has at most three quads per vertex.
  if (m_Indices.size() < n * 18) m_Indices.resize(n * 18);
  // The vertices are made four at a time: the last group is padded with copies of the last cell.
  if (m_CellBase.size() < n + 3) {
    m_CellBase.resize(n + 3);
    m_CellAt.resize(n + 3);
    m_Positions.resize(n + 3);
    m_Points.resize(n + 3);
    m_Normals.resize(n + 3);
    m_Materials.resize(n + 3);
    m_Corners.resize(n + 3);
  }

  // First the list of surface cells in (z, y, x) order: where its first sample is, and where
  // the cell is.
  int vertex = 0;
  for (int z = 0; z < M; ++z)
    for (int y = 0; y < M; ++y) {
      const std::size_t row = static_cast<std::size_t>(z * M + y);
      mesh->RowStart[row] = static_cast<std::uint16_t>(vertex);
      const int rowBase = ChunkVoxels::Index(0, y, z);
      const std::int32_t rowAt = (y << 8) | (z << 16);
      for (std::uint64_t bits = m_Cells.Rows[row]; bits; bits &= bits - 1) {
        const int x = std::countr_zero(bits);
        m_CellBase[static_cast<std::size_t>(vertex)] = static_cast<std::uint16_t>(rowBase + x);
        m_CellAt[static_cast<std::size_t>(vertex)] = rowAt | x;
        ++vertex;
      }
    }
  for (std::size_t i = n; i < n + 3; ++i) {
    m_CellBase[i] = m_CellBase[n - 1];
    m_CellAt[i] = m_CellAt[n - 1];
  }

  MakeVertices(voxels, placement, n);
  EmitQuads(placement, *mesh);
  mesh->Positions.assign(m_Positions.begin(), m_Positions.begin() + count);
  mesh->Normals.assign(m_Normals.begin(), m_Normals.begin() + count);
  mesh->Materials.assign(m_Materials.begin(), m_Materials.begin() + count);
  mesh->CornerMasks.assign(m_Corners.begin(), m_Corners.begin() + count);
  return mesh;
}

void SurfaceNetsMesher::MakeVertices(const ChunkVoxels& voxels, const MeshPlacement& placement, std::size_t n) {
  // Four cells side by side, one lane each: every step below is the same arithmetic, in the same
  // order, as for one cell alone, so the lanes round exactly as a one-cell loop would.
  const std::int8_t* d = voxels.Densities.data();
  const std::uint8_t* mat = voxels.Materials.data();
  std::uint8_t* corners = m_Corners.data();
  glm::vec3* positions = m_Positions.data();
  glm::vec3* normals = m_Normals.data();
  std::uint8_t* materials = m_Materials.data();
  const F4 voxel = Splat(placement.VoxelSize);
  const F4 originX = Splat(placement.Origin.x), originY = Splat(placement.Origin.y),
           originZ = Splat(placement.Origin.z);
  const I4 firstX = SplatI(placement.FirstCell.x), firstY = SplatI(placement.FirstCell.y),
           firstZ = SplatI(placement.FirstCell.z);

  for (std::size_t v = 0; v < n; v += 4) {
    // The eight corner densities of each cell, a byte each: corners 0..3 in lo, 4..7 in hi.
    const std::uint16_t* base = m_CellBase.data() + v;
    I4 lo, hi;
    for (int i = 0; i < 4; ++i) {
      const std::int8_t* p = d + base[i];
      lo[i] = static_cast<std::int32_t>(Pair(p) | (Pair(p + S) << 16));
      hi[i] = static_cast<std::int32_t>(Pair(p + S2) | (Pair(p + S2 + S) << 16));
    }
    const I4 c0 = CornerByte(lo, 0), c1 = CornerByte(lo, 1), c2 = CornerByte(lo, 2), c3 = CornerByte(lo, 3);
    const I4 c4 = CornerByte(hi, 0), c5 = CornerByte(hi, 1), c6 = CornerByte(hi, 2), c7 = CornerByte(hi, 3);
    const F4 f0 = __builtin_convertvector(c0, F4), f1 = __builtin_convertvector(c1, F4),
             f2 = __builtin_convertvector(c2, F4), f3 = __builtin_convertvector(c3, F4),
             f4 = __builtin_convertvector(c4, F4), f5 = __builtin_convertvector(c5, F4),
             f6 = __builtin_convertvector(c6, F4), f7 = __builtin_convertvector(c7, F4);
    const I4 m0 = c0 > 0, m1 = c1 > 0, m2 = c2 > 0, m3 = c3 > 0, m4 = c4 > 0, m5 = c5 > 0, m6 = c6 > 0, m7 = c7 > 0;

    // The twelve edges, per axis in the order x (0-1, 2-3, 4-5, 6-7), y (0-2, 1-3, 4-6, 5-7),
    // z (0-4, 1-5, 2-6, 3-7); each crossing at a / (a - b) along its edge. An edge that is not
    // crossed may divide by zero; its lane is masked off.
    const F4 dx0 = f0 - f1, dx1 = f2 - f3, dx2 = f4 - f5, dx3 = f6 - f7;
    const F4 dy0 = f0 - f2, dy1 = f1 - f3, dy2 = f4 - f6, dy3 = f5 - f7;
    const F4 dz0 = f0 - f4, dz1 = f1 - f5, dz2 = f2 - f6, dz3 = f3 - f7;
    const F4 sx = (Masked(f0 / dx0, m0 ^ m1) + Masked(f2 / dx1, m2 ^ m3)) +
                  (Masked(f4 / dx2, m4 ^ m5) + Masked(f6 / dx3, m6 ^ m7));
    const F4 sy = (Masked(f0 / dy0, m0 ^ m2) + Masked(f1 / dy1, m1 ^ m3)) +
                  (Masked(f4 / dy2, m4 ^ m6) + Masked(f5 / dy3, m5 ^ m7));
    const F4 sz = (Masked(f0 / dz0, m0 ^ m4) + Masked(f1 / dz1, m1 ^ m5)) +
                  (Masked(f2 / dz2, m2 ^ m6) + Masked(f3 / dz3, m3 ^ m7));

    // The vertex: the mean of the crossings.
    const I4 mask = ((m0 & 1) | (m1 & 2) | (m2 & 4) | (m3 & 8)) | ((m4 & 16) | (m5 & 32) | (m6 & 64) | (m7 & 128));
    const F4 row[4] = {g_Tables.Entry[mask[0]], g_Tables.Entry[mask[1]], g_Tables.Entry[mask[2]],
                       g_Tables.Entry[mask[3]]};
    F4 baseX, baseY, baseZ, invCount;
    Transpose(row, baseX, baseY, baseZ, invCount);
    const F4 u = (baseX + sx) * invCount, w0 = (baseY + sy) * invCount, w1 = (baseZ + sz) * invCount;
    I4 at;
    std::memcpy(&at, m_CellAt.data() + v, sizeof at);
    const F4 px = originX + (__builtin_convertvector(firstX + (at & 255), F4) + u) * voxel;
    const F4 py = originY + (__builtin_convertvector(firstY + ((at >> 8) & 255), F4) + w0) * voxel;
    const F4 pz = originZ + (__builtin_convertvector(firstZ + (at >> 16), F4) + w1) * voxel;

    // The normal: down the density's gradient over the cell, which the same differences give.
    const F4 gx = (dx0 + dx1) + (dx2 + dx3), gy = (dy0 + dy1) + (dy2 + dy3), gz = (dz0 + dz1) + (dz2 + dz3);
    const F4 len2 = (gx * gx + gy * gy) + gz * gz;
    const F4 inv = Splat(1.0f) / Sqrt(len2);
    const I4 sloped = len2 > 0.0f;
    const F4 nx = Masked(gx * inv, sloped);
    const F4 ny = Select(gy * inv, Splat(1.0f), sloped);
    const F4 nz = Masked(gz * inv, sloped);

    // The material of the most solid corner; density and corner in one number, so the choice
    // needs no branches.
    const I4 k0 = Max((c0 + 128) << 3, ((c1 + 128) << 3) | 1), k1 = Max(((c2 + 128) << 3) | 2, ((c3 + 128) << 3) | 3);
    const I4 k2 = Max(((c4 + 128) << 3) | 4, ((c5 + 128) << 3) | 5),
             k3 = Max(((c6 + 128) << 3) | 6, ((c7 + 128) << 3) | 7);
    const I4 key = Max(Max(k0, k1), Max(k2, k3));

    for (int i = 0; i < 4; ++i) {
      materials[v + static_cast<std::size_t>(i)] = mat[base[i] + CornerOffset[key[i] & 7]];
      corners[v + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(mask[i]);
    }
    StoreXyz(positions + v, px, py, pz);
    const F4 columns[4] = {px, py, pz, Splat(0.0f)};
    F4 points[4];
    Transpose(columns, points[0], points[1], points[2], points[3]);
    std::memcpy(static_cast<void*>(m_Points.data() + v), points, sizeof points);
    StoreXyz(normals + v, nx, ny, nz);
  }
}

void SurfaceNetsMesher::EmitQuads(const MeshPlacement& placement, ChunkMesh& mesh) {
  const glm::vec4* positions = m_Points.data();
  std::uint16_t* out = m_Indices.data();
  // The quad a, b, c, e seen from the side of b (forward) or of e, cut along its shorter
  // diagonal; chosen with masks rather than branches, which would go either way at random.
  auto emitQuad = [&positions, &out](std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t e,
                                     std::uint32_t forward) {
    const std::uint32_t flip = (b ^ e) & (forward - 1u);
    const std::uint32_t q1 = b ^ flip, q3 = e ^ flip;
    const std::uint32_t first = 0u - static_cast<std::uint32_t>(SplitOnFirstDiagonal4(positions + a, positions + q1,
                                                                                      positions + c, positions + q3));
    out[0] = static_cast<std::uint16_t>(a);
    out[1] = static_cast<std::uint16_t>(q1);
    out[2] = static_cast<std::uint16_t>(q3 ^ ((c ^ q3) & first));
    out[3] = static_cast<std::uint16_t>(q1 ^ ((a ^ q1) & first));
    out[4] = static_cast<std::uint16_t>(c);
    out[5] = static_cast<std::uint16_t>(q3);
    out += 6;
  };

  // Quads stop one cell short on the terrain's far sides.
  const int yHi = placement.LastChunk.y ? ChunkCells - 1 : ChunkCells;
  const int zHi = placement.LastChunk.z ? ChunkCells - 1 : ChunkCells;
  const int xHi = placement.LastChunk.x ? ChunkCells - 1 : ChunkCells;
  // Row by row: first the vertex of every cell of the row goes into the ring (two slices of cell
  // rows), then each crossed edge whose first corner lies in the row, found straight from the
  // sign rows (a crossing is a sign that differs from the next sample's), joins the four cells
  // around it. A chunk owns an edge when its first corner lies in its cells 0..31 along the edge
  // and in 1..32 (1..31 on the terrain's far side) across it.
  const std::uint64_t along = (std::uint64_t{1} << ChunkCells) - 1u;
  const std::uint64_t acrossX = ((std::uint64_t{2} << xHi) - 1u) & ~std::uint64_t{1};
  // Every quad of a row of sample corners joins the cell of that row's first corner, so rows
  // without surface cells are skipped whole. The ring's rows of those are stale, and never read.
  std::uint32_t vertex = 0;
  for (int z = 0; z < M; ++z) {
    std::uint16_t* ring = m_Ring.data() + (z & 1) * M * M;
    const std::uint16_t* prev = m_Ring.data() + ((z + 1) & 1) * M * M;
    for (int y = 0; y < M; ++y) {
      const std::uint64_t cells = m_Cells.Rows[static_cast<std::size_t>(z * M + y)];
      if (!cells) continue;
      std::uint16_t* cur = ring + y * M;
      for (std::uint64_t bits = cells; bits; bits &= bits - 1)
        cur[std::countr_zero(bits)] = static_cast<std::uint16_t>(vertex++);
      const std::size_t s = static_cast<std::size_t>(z * S + y);
      const std::uint64_t r = m_Signs[s];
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
  mesh.Indices.assign(m_Indices.data(), out);
}

}  // namespace engine::terrain
