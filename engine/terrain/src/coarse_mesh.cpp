#include "engine/terrain/coarse_mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine::terrain {
namespace {

constexpr int M = MeshCells;

static_assert(CoarseMesher::ClusterOf(0, 2) == 0 && CoarseMesher::ClusterOf(1, 2) == 1 &&
              CoarseMesher::ClusterOf(31, 2) == 16 && CoarseMesher::ClusterOf(32, 2) == 17);
static_assert(CoarseMesher::ClusterOf(31, 4) == 8 && CoarseMesher::ClusterOf(32, 4) == 9);

}  // namespace

glm::vec3 CoarseMesher::NearestToPlanes(const Sum& s) {
  // Least squares over the members' planes, drawn a little towards their mean so that directions
  // no plane pins down (along a flat patch, along a ridge) come out at the mean.
  const float count = static_cast<float>(s.Count);
  const glm::vec3 mean = s.Position / count;
  const float pull = 0.1f * count;
  const glm::mat3 a(s.Planes[0] + pull, s.Planes[3], s.Planes[4],  //
                    s.Planes[3], s.Planes[1] + pull, s.Planes[5],  //
                    s.Planes[4], s.Planes[5], s.Planes[2] + pull);
  const float det = glm::determinant(a);
  if (!(std::abs(det) > 1e-9f)) return mean;
  const glm::vec3 p = glm::inverse(a) * (s.PlaneOffsets + pull * mean);
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return mean;
  return glm::clamp(p, s.Min, s.Max);
}

void CoarseMesher::Build(const ChunkMesh& mesh, int level, CoarseChunkMesh& out) {
  const int factor = level >= 2 ? 4 : 2;
  out.Positions.clear();
  out.Normals.clear();
  out.Materials.clear();
  out.Indices.clear();
  const std::size_t n = mesh.VertexCount();
  if (n == 0) return;
  const int g = ClustersPerAxis(factor);
  std::array<std::int32_t, M> cluster{};
  for (int c = 0; c < M; ++c) cluster[static_cast<std::size_t>(c)] = ClusterOf(c, factor);

  // Entries of an earlier build carry an older stamp: the table is never cleared.
  const std::size_t slots = static_cast<std::size_t>(g * g * g * 6);
  if (m_ClusterVertex.size() < slots) m_ClusterVertex.resize(slots, 0);
  if (++m_Stamp == 0) {
    std::fill(m_ClusterVertex.begin(), m_ClusterVertex.end(), 0);
    m_Stamp = 1;
  }
  const std::uint64_t stamp = std::uint64_t{m_Stamp} << 32;
  m_Remap.resize(n);
  m_Sums.clear();

  // The vertices come cell by cell in (z, y, x) order, as the cell rows list them.
  auto onSide = [](int c) { return c == 0 || c == M - 1; };
  std::size_t vertex = 0;
  for (int z = 0; z < M; ++z)
    for (int y = 0; y < M; ++y) {
      const int rowCluster = g * (cluster[static_cast<std::size_t>(y)] + g * cluster[static_cast<std::size_t>(z)]);
      const bool sideRow = onSide(y) || onSide(z);
      for (std::uint64_t bits = mesh.CellRows[static_cast<std::size_t>(z * M + y)]; bits; bits &= bits - 1) {
        const int x = std::countr_zero(bits);
        // A cell on the chunk's sides is a cluster of its own. Inside, the vertices of a cluster
        // merge by the way they face (the axis their normal leans to most, and its sign): the
        // floor and the roof of a tunnel narrower than a cluster stay apart.
        const glm::vec3 normal = mesh.Normals[vertex], mag = glm::abs(normal);
        const int axis = mag.x >= mag.y && mag.x >= mag.z ? 0 : (mag.y >= mag.z ? 1 : 2);
        const int face = axis * 2 + (normal[axis] < 0.0f ? 1 : 0);
        std::uint64_t alone = 0;
        std::uint64_t& slot = sideRow || onSide(x)
                                  ? alone
                                  : m_ClusterVertex[static_cast<std::size_t>(
                                        (rowCluster + cluster[static_cast<std::size_t>(x)]) * 6 + face)];
        if ((slot & ~std::uint64_t{0xffffffffu}) != stamp) {
          slot = stamp | m_Sums.size();
          m_Sums.emplace_back();
          m_Sums.back().First = mesh.Materials[vertex];
        }
        const auto coarse = static_cast<std::uint32_t>(slot);
        Sum& s = m_Sums[static_cast<std::size_t>(coarse)];
        const glm::vec3 v = mesh.Positions[vertex], nv = mesh.Normals[vertex];
        s.Position += v;
        s.Normal += nv;
        s.Planes[0] += nv.x * nv.x;
        s.Planes[1] += nv.y * nv.y;
        s.Planes[2] += nv.z * nv.z;
        s.Planes[3] += nv.x * nv.y;
        s.Planes[4] += nv.x * nv.z;
        s.Planes[5] += nv.y * nv.z;
        s.PlaneOffsets += nv * glm::dot(nv, v);
        s.Min = glm::min(s.Min, v);
        s.Max = glm::max(s.Max, v);
        ++s.Count;
        const std::uint8_t material = mesh.Materials[vertex];
        if (material < s.Votes.size()) ++s.Votes[material];
        m_Remap[vertex] = static_cast<std::uint16_t>(coarse);
        ++vertex;
      }
    }

  const std::size_t count = m_Sums.size();
  out.Positions.resize(count);
  out.Normals.resize(count);
  out.Materials.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Sum& s = m_Sums[i];
    // A single member keeps its vertex to the bit: the cells shared with the neighbours are
    // single members at every level, and must match the neighbours' exactly.
    if (s.Count == 1) {
      out.Positions[i] = s.Position;
      out.Normals[i] = s.Normal;
    } else {
      out.Positions[i] = NearestToPlanes(s);
      const float len2 = glm::dot(s.Normal, s.Normal);
      out.Normals[i] = len2 > 1e-12f ? s.Normal / std::sqrt(len2) : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    const auto best = std::max_element(s.Votes.begin(), s.Votes.end());
    out.Materials[i] = *best > 0 ? static_cast<std::uint8_t>(best - s.Votes.begin()) : s.First;
  }

  // The triangles, each in the clusters of its corners. One that the merging folds over is
  // kept: dropping it would open a hole where its edges meet its neighbours'.
  out.Indices.reserve(mesh.Indices.size() / 2);
  for (std::size_t t = 0; t + 2 < mesh.Indices.size(); t += 3) {
    const std::uint16_t a = m_Remap[mesh.Indices[t]], b = m_Remap[mesh.Indices[t + 1]],
                        c = m_Remap[mesh.Indices[t + 2]];
    if (a == b || b == c || a == c) continue;
    out.Indices.push_back(a);
    out.Indices.push_back(b);
    out.Indices.push_back(c);
  }
}

}  // namespace engine::terrain
