// VoxelTerrain as collision geometry. No triangle tree is built: a query finds the surface
// cells it crosses through the chunk meshes' cell index and rebuilds the quads around their
// crossed edges from the same vertices, split the same way as the rendered mesh.
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/terrain/voxel_terrain.h"

namespace engine::terrain {
namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();

// False when a component is NaN or infinite. Both queries refuse such input before it reaches a
// cast from float to int, which would be undefined for it.
bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Möller-Trumbore, both faces; the small tolerance keeps a ray from slipping between two
// triangles through their shared edge.
bool RayTriangle(glm::vec3 o, glm::vec3 d, glm::vec3 a, glm::vec3 b, glm::vec3 c, float& t) {
  constexpr float Tolerance = 1e-6f;
  const glm::vec3 e1 = b - a, e2 = c - a;
  const glm::vec3 p = glm::cross(d, e2);
  const float det = glm::dot(e1, p);
  // A determinant near zero means the ray runs parallel to the triangle or the triangle has no
  // area, and dividing by it would give useless numbers.
  if (std::fabs(det) < 1e-12f) return false;
  const float inv = 1.0f / det;
  const glm::vec3 s = o - a;
  const float u = glm::dot(s, p) * inv;
  if (u < -Tolerance || u > 1.0f + Tolerance) return false;
  const glm::vec3 q = glm::cross(s, e1);
  const float v = glm::dot(d, q) * inv;
  if (v < -Tolerance || u + v > 1.0f + Tolerance) return false;
  // The sign of t is not looked at here, so a triangle behind the origin also returns true; the
  // caller applies its own range.
  t = glm::dot(e2, q) * inv;
  return true;
}

// The two triangles of a quad, as the mesher cuts it.
void QuadTriangles(const glm::vec3 q[4], glm::vec3 tri[2][3]) {
  // Both cuts keep the quad's winding, so the two normals point to the same side as the quad's
  // corner order.
  if (SplitOnFirstDiagonal(q[0], q[1], q[2], q[3])) {
    tri[0][0] = q[0], tri[0][1] = q[1], tri[0][2] = q[2];
    tri[1][0] = q[0], tri[1][1] = q[2], tri[1][2] = q[3];
  } else {
    tri[0][0] = q[0], tri[0][1] = q[1], tri[0][2] = q[3];
    tri[1][0] = q[1], tri[1][1] = q[2], tri[1][2] = q[3];
  }
}

// Per axis, the corners of a cell where its four edges along that axis start.
constexpr int EdgeStarts[3][4] = {{0, 2, 4, 6}, {0, 1, 4, 5}, {0, 1, 2, 3}};

// Bit 0 of a corner number is x, bit 1 is y and bit 2 is z: corner 5 is binary 101 and gives (1,
// 0, 1).
glm::ivec3 CornerOffset(int corner) { return {corner & 1, (corner >> 1) & 1, (corner >> 2) & 1}; }

// Steps from cube to cube along a ray without testing the cubes it misses. Next holds absolute ray
// parameters, so chunk walks and cell walks over the same ray can be compared directly.
struct Dda {
  glm::ivec3 Cell, Step;
  glm::vec3 Next, Delta;  // ray parameter of the next boundary per axis, and between boundaries

  // A walk over a grid of cubes of side size whose cube 0 starts at the origin; starts at
  // parameter t and stays in [lo, hi].
  Dda(glm::vec3 origin, glm::vec3 dir, float t, float size, glm::ivec3 lo, glm::ivec3 hi) {
    const glm::vec3 p = origin + dir * t;
    for (int a = 0; a < 3; ++a) {
      // A start on the far face, or one rounded just outside, would floor to a cube that does not
      // exist. With size 1 and hi 31, p = 32 floors to 32 and is clamped to 31.
      Cell[a] = std::clamp(static_cast<int>(std::floor(p[a] / size)), lo[a], hi[a]);
      if (dir[a] > 0.0f) {
        Step[a] = 1;
        // The boundary ahead is the cube's upper face. With size 2, p = 3 and dir 0.5 the cell is
        // 1, its upper face is at 4, Next is t + 2 and Delta is 4.
        Next[a] = t + (static_cast<float>(Cell[a] + 1) * size - p[a]) / dir[a];
        Delta[a] = size / dir[a];
      } else if (dir[a] < 0.0f) {
        Step[a] = -1;
        // Going down, the boundary ahead is the cube's own lower face, so Cell is used without the
        // + 1; both numerator and divisor are negative or the numerator is zero.
        Next[a] = t + (static_cast<float>(Cell[a]) * size - p[a]) / dir[a];
        Delta[a] = -size / dir[a];
      } else {
        Step[a] = 0;
        // Infinity keeps this axis from being chosen while another axis moves, which Raycast
        // ensures by refusing a zero direction.
        Next[a] = Infinity;
        Delta[a] = Infinity;
      }
    }
  }
  float Exit() const { return std::min(Next.x, std::min(Next.y, Next.z)); }
  // Moves to the next cube; returns the axis crossed.
  int Advance() {
    // On a tie x goes before y and y before z. A ray through a cube's edge therefore passes
    // through a neighbour for zero length instead of stepping diagonally.
    const int a = Next.x <= Next.y ? (Next.x <= Next.z ? 0 : 2) : (Next.y <= Next.z ? 1 : 2);
    Cell[a] += Step[a];
    Next[a] += Delta[a];
    return a;
  }
};

}  // namespace

Aabb VoxelTerrain::Bounds() const { return {m_Layout.WorldMin(), m_Layout.WorldMax()}; }

// Finds the surface vertex of a cell given in terrain-wide coordinates. False means the cell is
// outside the grid, its chunk has no mesh, or the surface does not cross it; the outputs are then
// left unwritten.
bool VoxelTerrain::CellVertex(glm::ivec3 cell, glm::vec3& position, std::uint8_t& corners) const {
  const glm::ivec3 n = m_Layout.CellCount();
  if (cell.x < 0 || cell.y < 0 || cell.z < 0 || cell.x >= n.x || cell.y >= n.y || cell.z >= n.z) return false;
  // Integer division rounds toward zero, so cell -1 would land in chunk 0; the range check above
  // has to come first.
  const ChunkCoord c = cell / ChunkCells;
  const ChunkMesh* mesh = m_Chunks[static_cast<std::size_t>(m_Layout.ChunkIndex(c))].Mesh.get();
  if (!mesh) return false;
  const glm::ivec3 l = cell - c * ChunkCells;
  const int v = mesh->VertexOf(l.x, l.y, l.z);
  if (v < 0) return false;
  position = mesh->Positions[static_cast<std::size_t>(v)];
  corners = mesh->CornerMasks[static_cast<std::size_t>(v)];
  return true;
}

// Builds the quad around one grid edge from the vertices of the four cells that share it. corner
// is the edge's first sample. When one of the cells has no vertex, as at the rim of the grid,
// there is no quad and q may be partly filled.
bool VoxelTerrain::QuadOfEdge(glm::ivec3 corner, int axis, bool solidFirst, glm::vec3 q[4]) const {
  std::uint8_t corners;
  for (int k = 0; k < 4; ++k) {
    const int* o = QuadCells[axis][k];
    if (!CellVertex(corner + glm::ivec3(o[0], o[1], o[2]), q[k], corners)) return false;
  }
  // Turns 0, 1, 2, 3 into 0, 3, 2, 1. This reverses the winding, so the normal follows the solid
  // end of the edge, and leaves the opposite pairs opposite.
  if (!solidFirst) std::swap(q[1], q[3]);
  return true;
}

// Emits each crossed edge's quad from the one cell whose corner 0 starts that edge, so no quad is
// sent twice. The box is compared with the quad's bounds, so a triangle that itself misses the box
// can still reach the sink.
void VoxelTerrain::CollectTriangles(const Aabb& box, TriangleSink& sink) const {
  if (!Finite(box.Min) || !Finite(box.Max)) return;
  const glm::ivec3 cells = m_Layout.CellCount();
  const float voxel = m_Layout.VoxelSize;
  glm::ivec3 lo, hi;
  for (int a = 0; a < 3; ++a) {
    // Cell range in floats: with origin 0, voxel 0.5 and a box from 1.2 to 2.1, l is 2 and h is 4
    // + 1 = 5. The values are clamped to the grid before the cast, because a huge box would
    // overflow int.
    const float l = std::floor((box.Min[a] - m_Layout.Origin[a]) / voxel);
    // The quad of an edge belongs to the cell at the edge's first corner, one past the box.
    const float h = std::floor((box.Max[a] - m_Layout.Origin[a]) / voxel) + 1.0f;
    if (h < 0.0f || l > static_cast<float>(cells[a] - 1) || l > h) return;
    lo[a] = static_cast<int>(std::max(l, 0.0f));
    hi[a] = static_cast<int>(std::min(h, static_cast<float>(cells[a] - 1)));
  }
  const glm::ivec3 c0 = lo / ChunkCells, c1 = hi / ChunkCells;
  for (int cz = c0.z; cz <= c1.z; ++cz)
    for (int cy = c0.y; cy <= c1.y; ++cy)
      for (int cx = c0.x; cx <= c1.x; ++cx) {
        const ChunkCoord c(cx, cy, cz);
        const ChunkMesh* mesh = m_Chunks[static_cast<std::size_t>(m_Layout.ChunkIndex(c))].Mesh.get();
        if (!mesh) continue;
        const glm::ivec3 first = c * ChunkCells;
        const glm::ivec3 l0 = glm::max(lo - first, glm::ivec3(0));
        const glm::ivec3 l1 = glm::min(hi - first, glm::ivec3(ChunkCells - 1));
        // Keeps bits l0.x to l1.x: for 2 and 4 it is 31 without the low 3, which is 28. Shifting 2
        // instead of shifting 1 by l1.x + 1 keeps the shift count below 64 even for l1.x = 63.
        const std::uint64_t xmask = ((std::uint64_t{2} << l1.x) - 1u) & ~((std::uint64_t{1} << l0.x) - 1u);
        for (int z = l0.z; z <= l1.z; ++z)
          for (int y = l0.y; y <= l1.y; ++y) {
            // The rows are MeshCells apart, not ChunkCells.
            const std::size_t row = static_cast<std::size_t>(z * MeshCells + y);
            // Visits only the set bits, clearing the lowest one each time. A set bit must mean
            // that the cell has a vertex, since v is used as an index unchecked.
            for (std::uint64_t bits = mesh->CellRows[row] & xmask; bits; bits &= bits - 1) {
              const int x = std::countr_zero(bits);
              const int v = mesh->VertexOf(x, y, z);
              const unsigned mask = mesh->CornerMasks[static_cast<std::size_t>(v)];
              const glm::ivec3 cell = first + glm::ivec3(x, y, z);
              for (int axis = 0; axis < 3; ++axis) {
                // Compares corner 0 with corner 1, 2 or 4, its neighbour along the axis. With mask
                // 3 the x edge has two solid ends and is skipped, while the y and z edges are
                // crossed.
                if (!(((mask >> (1 << axis)) ^ mask) & 1u)) continue;
                glm::vec3 q[4];
                if (!QuadOfEdge(cell, axis, mask & 1u, q)) continue;
                const glm::vec3 qmin = glm::min(glm::min(q[0], q[1]), glm::min(q[2], q[3]));
                const glm::vec3 qmax = glm::max(glm::max(q[0], q[1]), glm::max(q[2], q[3]));
                if (glm::any(glm::lessThan(qmax, box.Min)) || glm::any(glm::greaterThan(qmin, box.Max))) continue;
                glm::vec3 tri[2][3];
                QuadTriangles(q, tri);
                sink.Triangle(tri[0][0], tri[0][1], tri[0][2]);
                sink.Triangle(tri[1][0], tri[1][1], tri[1][2]);
              }
            }
          }
      }
}

// Finds the nearest hit on either face of the surface. Distances, maxDistance included, are
// counted in lengths of direction, so they are world distances only for a unit vector.
std::optional<GeometryRayHit> VoxelTerrain::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance) const {
  // Written as a negated comparison so that a NaN distance is refused too; an infinite one passes
  // and is cut down by the box.
  if (!Finite(origin) || !Finite(direction) || !(maxDistance >= 0.0f)) return std::nullopt;
  if (glm::dot(direction, direction) <= 0.0f) return std::nullopt;

  // Clip the ray to the terrain's box; what lies outside costs nothing.
  const glm::vec3 lo = m_Layout.WorldMin(), hi = m_Layout.WorldMax();
  float t0 = 0.0f, t1 = maxDistance;
  for (int a = 0; a < 3; ++a) {
    // A ray parallel to these two faces never crosses them, and dividing could give 0 / 0. It is
    // either between them all along or misses the box.
    if (direction[a] == 0.0f) {
      if (origin[a] < lo[a] || origin[a] > hi[a]) return std::nullopt;
      continue;
    }
    float ta = (lo[a] - origin[a]) / direction[a], tb = (hi[a] - origin[a]) / direction[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  // Empty when the ray passes the box by, the box lies behind the origin, or it starts beyond
  // maxDistance.
  if (!(t0 <= t1)) return std::nullopt;

  // The grid walks need cube 0 at zero, while the triangles stay in world space and are tested
  // against the unshifted origin.
  const glm::vec3 rel = origin - m_Layout.Origin;
  const float voxel = m_Layout.VoxelSize;
  float best = Infinity;
  GeometryRayHit hit;

  // Tests the quads of all twelve edges of the cell, not just three as in CollectTriangles: a quad
  // spans four cells, and the ray may meet it in one that does not own the edge. Meeting the same
  // quad again changes nothing, since a hit must be nearer than best.
  auto testCell = [&](glm::ivec3 cell, unsigned mask) {
    for (int axis = 0; axis < 3; ++axis)
      for (int start : EdgeStarts[axis]) {
        const bool solid = (mask >> start) & 1u;
        if (solid == (((mask >> (start | (1 << axis))) & 1u) != 0)) continue;
        glm::vec3 q[4];
        if (!QuadOfEdge(cell + CornerOffset(start), axis, solid, q)) continue;
        glm::vec3 tri[2][3];
        QuadTriangles(q, tri);
        for (const auto& t : tri) {
          float d;
          if (!RayTriangle(origin, direction, t[0], t[1], t[2], d) || d < 0.0f || d > maxDistance || d >= best)
            continue;
          const glm::vec3 n = glm::cross(t[1] - t[0], t[2] - t[0]);
          const float len = glm::length(n);
          // A triangle without area has no normal, so it is passed over before best is changed.
          if (!(len > 0.0f)) continue;
          best = d;
          hit.Distance = d;
          hit.Point = origin + direction * d;
          hit.Normal = n / len;
        }
      }
  };

  // Chunk by chunk, then cell by cell inside the chunks that have a surface.
  const float chunkSize = voxel * static_cast<float>(ChunkCells);
  Dda chunks(rel, direction, t0, chunkSize, glm::ivec3(0), m_Layout.ChunkCount - 1);
  float enter = t0;
  // A quad can be hit beyond the cell that found it, so a hit does not end the walk at once. It
  // ends when the next cube is entered later than best, as what follows cannot be nearer.
  while (enter <= t1 && enter <= best) {
    const float exit = std::min(chunks.Exit(), t1);
    const ChunkCoord c = chunks.Cell;
    const ChunkMesh* mesh = m_Chunks[static_cast<std::size_t>(m_Layout.ChunkIndex(c))].Mesh.get();
    if (mesh) {
      const glm::ivec3 first = c * ChunkCells;
      // Starts where the ray enters the chunk and is clamped to its cells, so rounding at the
      // chunk's face cannot give a local index out of range.
      Dda cells(rel, direction, enter, voxel, first, first + ChunkCells - 1);
      float cellEnter = enter;
      while (cellEnter <= exit && cellEnter <= best) {
        const glm::ivec3 l = cells.Cell - first;
        const int v = mesh->VertexOf(l.x, l.y, l.z);
        if (v >= 0) testCell(cells.Cell, mesh->CornerMasks[static_cast<std::size_t>(v)]);
        // Has to be read before Advance, which moves the boundary on.
        cellEnter = cells.Exit();
        const int a = cells.Advance();
        if (cells.Cell[a] < first[a] || cells.Cell[a] > first[a] + ChunkCells - 1) break;
      }
    }
    if (chunks.Exit() >= t1) break;
    enter = chunks.Exit();
    const int a = chunks.Advance();
    if (chunks.Cell[a] < 0 || chunks.Cell[a] >= m_Layout.ChunkCount[a]) break;
  }
  if (best == Infinity) return std::nullopt;
  return hit;
}

}  // namespace engine::terrain
