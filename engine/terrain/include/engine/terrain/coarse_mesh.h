#pragma once
// CoarseMesher: a chunk's distant-view meshes, made from its full mesh by merging cells.
//   CoarseChunkMesh   a coarser copy of a chunk's surface: the full mesh's vertex layout, fewer vertices
//   Build(mesh, l, out)  level 1 merges the cells 2x2x2, level 2 merges them 4x4x4
//   ClusterOf(c, f)   which cluster a cell coordinate 0..32 falls in, merging f cells
//
// Each cluster of cells becomes one vertex for each way its vertices face (their normals' main
// axis and sign, so the two sides of a thin wall or tunnel never merge): the point nearest the
// tangent planes of those vertices (on open ground their mean), kept within their box, with
// their mean normal and their commonest material. A triangle whose corners fall in fewer than
// three vertices goes (the two of its edges that are left cancel out: the surface stays closed).
//
// Cells with a coordinate 0 or 32 are the ones a chunk shares with its neighbours (cell 32 of
// one is cell 0 of the next, meshed from the same samples to the same bits). They stay clusters
// of their own at every level, so every level of a chunk meets every level of its neighbours at
// the very vertices of the full meshes: no crack can open between levels and none needs a
// stitch, whatever level each chunk is drawn at. The full mesh is only read (the terrain's
// collision and digging keep to it).
//
// Who calls it: whoever draws the terrain, for the chunks it draws far away (a dig near the eye
// pays nothing for it). One mesher per thread: it keeps its scratch between calls. The same
// mesh gives the same coarse meshes bit for bit.

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/terrain/chunk_mesh.h"

namespace engine::terrain {

struct CoarseChunkMesh {
  std::vector<glm::vec3> Positions;
  std::vector<glm::vec3> Normals;
  std::vector<std::uint8_t> Materials;
  std::vector<std::uint16_t> Indices;  // wound as the full mesh's

  std::size_t TriangleCount() const { return Indices.size() / 3; }
};

// Coarse levels there are: 1 merges cells 2x2x2, 2 merges them 4x4x4.
inline constexpr int CoarseLevelCount = 2;

class CoarseMesher {
public:
  // Fills out with level 1 .. CoarseLevelCount of the mesh (a level out of range: as level 1).
  void Build(const ChunkMesh& mesh, int level, CoarseChunkMesh& out);

  // Along one axis: cell 0 is cluster 0, cell 32 the last one; the cells between go f at a time
  // from cell 1. (A cell with any coordinate 0 or 32 is a cluster of its own.)
  static constexpr int ClusterOf(int cell, int factor) {
    return cell <= 0 ? 0 : cell >= MeshCells - 1 ? 1 + (ChunkCells - 2) / factor + 1 : 1 + (cell - 1) / factor;
  }
  static constexpr int ClustersPerAxis(int factor) { return ClusterOf(MeshCells - 1, factor) + 1; }

private:
  struct Sum {
    glm::vec3 Position{0.0f};
    glm::vec3 Normal{0.0f};
    // The members' tangent planes: sum of n n^T (xx, yy, zz, xy, xz, yz) and of n (n . v).
    std::array<float, 6> Planes{};
    glm::vec3 PlaneOffsets{0.0f};
    glm::vec3 Min{std::numeric_limits<float>::max()}, Max{std::numeric_limits<float>::lowest()};
    int Count = 0;
    std::array<std::uint16_t, 8> Votes{};  // members of each material 0..7
    std::uint8_t First = 0;                // material of the first member (for any above 7)
  };
  static glm::vec3 NearestToPlanes(const Sum& s);

  // Per cluster and facing: the build's stamp (high 32 bits) and its coarse vertex (low 32 bits).
  std::vector<std::uint64_t> m_ClusterVertex;
  std::uint32_t m_Stamp = 0;
  std::vector<std::uint16_t> m_Remap;  // coarse vertex of each full vertex
  std::vector<Sum> m_Sums;
};

}  // namespace engine::terrain
