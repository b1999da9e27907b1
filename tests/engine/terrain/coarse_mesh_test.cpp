#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/terrain/coarse_mesh.h"
#include "engine/terrain/surface_nets.h"
#include "terrain_fixtures.h"

namespace {

namespace terrain = engine::terrain;
using terrain::ChunkCells;
using terrain::ChunkMesh;
using terrain::ChunkVoxels;
using testsupport::FlatGround;

// A ball of matter in empty space.
class Ball final : public terrain::TerrainGenerator {
public:
  Ball(glm::vec3 centre, float radius, glm::ivec3 chunks) : m_Centre(centre), m_Radius(radius) {
    m_Layout.VoxelSize = 0.5f;
    m_Layout.ChunkCount = chunks;
  }
  const terrain::TerrainLayout& Layout() const override { return m_Layout; }
  void Generate(glm::ivec3 first, ChunkVoxels& out) const override {
    for (int z = 0; z < terrain::ChunkSamples; ++z)
      for (int y = 0; y < terrain::ChunkSamples; ++y)
        for (int x = 0; x < terrain::ChunkSamples; ++x) {
          const glm::vec3 p = m_Layout.SamplePosition(first + glm::ivec3(x, y, z));
          const auto i = static_cast<std::size_t>(ChunkVoxels::Index(x, y, z));
          out.Densities[i] = terrain::QuantizeDensity((m_Radius - glm::distance(p, m_Centre)) / m_Layout.VoxelSize);
          out.Materials[i] = p.y > m_Centre.y + 2.0f ? 0 : 3;
        }
  }
  std::uint64_t Fingerprint() const override { return 7; }

private:
  glm::vec3 m_Centre;
  float m_Radius;
  terrain::TerrainLayout m_Layout;
};

// Rock with a round tunnel along x, its axis at (y, z) = Axis: 1.6 units across, inside one
// row of level-2 clusters (cells 13 to 16, y and z from 6.5 to 8.5).
class Tunnel final : public terrain::TerrainGenerator {
public:
  static constexpr float Radius = 0.8f;
  static constexpr glm::vec2 Axis{7.45f, 7.55f};
  Tunnel() {
    m_Layout.VoxelSize = 0.5f;
    m_Layout.ChunkCount = {1, 1, 1};
  }
  const terrain::TerrainLayout& Layout() const override { return m_Layout; }
  void Generate(glm::ivec3 first, ChunkVoxels& out) const override {
    for (int z = 0; z < terrain::ChunkSamples; ++z)
      for (int y = 0; y < terrain::ChunkSamples; ++y)
        for (int x = 0; x < terrain::ChunkSamples; ++x) {
          const glm::vec3 p = m_Layout.SamplePosition(first + glm::ivec3(x, y, z));
          const auto i = static_cast<std::size_t>(ChunkVoxels::Index(x, y, z));
          out.Densities[i] = terrain::QuantizeDensity((glm::distance(glm::vec2(p.y, p.z), Axis) - Radius) / 0.5f);
          out.Materials[i] = 3;
        }
  }
  std::uint64_t Fingerprint() const override { return 9; }

private:
  terrain::TerrainLayout m_Layout;
};

struct Surface {
  const std::vector<glm::vec3>* Positions;
  const std::vector<std::uint16_t>* Indices;
};

// The merging keeps one vertex per cluster of cells, and every cell on the chunk's sides as it
// is. Level ground across a whole chunk (33 x 33 cells, 2048 triangles): the 128 side cells, then
// 16 x 16 clusters inside at level 1 and 8 x 8 at level 2; every vertex still on the ground.
TEST(CoarseMesh, LevelGroundMergesIntoClustersAndStaysFlat) {
  const FlatGround flat(FlatGround::Params{{3, 1, 3}, 0.5f, 10.2f, -1.0f});
  terrain::SurfaceNetsMesher mesher;
  terrain::CoarseMesher coarse;
  ChunkVoxels v;
  flat.Generate({ChunkCells, 0, ChunkCells}, v);
  auto mesh = mesher.Mesh(v, {{ChunkCells, 0, ChunkCells}, glm::vec3(0.0f), 0.5f, glm::bvec3(false)});
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->TriangleCount(), 2048u);
  // Triangles: the clusters' own grid, (n - 1)^2 quads, and four strips tying its edge to the side
  // cells, each with a triangle per side cell between the corners (31) and per cluster (n).
  const std::tuple<int, std::size_t, std::size_t> cases[] = {{1, 128u + 16u * 16u, 15u * 15u * 2u + 4u * (31u + 16u)},
                                                             {2, 128u + 8u * 8u, 7u * 7u * 2u + 4u * (31u + 8u)}};
  for (const auto& [level, vertices, triangles] : cases) {
    terrain::CoarseChunkMesh c;
    coarse.Build(*mesh, level, c);
    EXPECT_EQ(c.Positions.size(), vertices) << "level " << level;
    EXPECT_EQ(c.TriangleCount(), triangles) << "level " << level;
    for (std::size_t i = 0; i < c.Positions.size(); ++i) {
      EXPECT_NEAR(c.Positions[i].y, 10.2f, 0.5f / 64.0f);
      EXPECT_NEAR(c.Normals[i].y, 1.0f, 1e-4f);
      EXPECT_EQ(c.Materials[i], FlatGround::Grass);
    }
    for (std::size_t t = 0; t < c.Indices.size(); t += 3) {
      const glm::vec3 a = c.Positions[c.Indices[t]], b = c.Positions[c.Indices[t + 1]],
                      d = c.Positions[c.Indices[t + 2]];
      EXPECT_GT(glm::cross(b - a, d - a).y, 0.0f) << "level " << level;  // still facing up, out of the ground
    }
  }
}

// Far down a tunnel the coarse levels keep it open: the floor and the roof, a cluster apart or
// less, merge each with its own side and stay on the tunnel's wall.
TEST(CoarseMesh, ANarrowTunnelStaysOpen) {
  const Tunnel tunnel;
  terrain::SurfaceNetsMesher mesher;
  terrain::CoarseMesher coarse;
  ChunkVoxels v;
  tunnel.Generate({0, 0, 0}, v);
  auto mesh = mesher.Mesh(v, {{0, 0, 0}, glm::vec3(0.0f), 0.5f, glm::bvec3(true)});
  ASSERT_TRUE(mesh);
  for (int level = 1; level <= terrain::CoarseLevelCount; ++level) {
    terrain::CoarseChunkMesh c;
    coarse.Build(*mesh, level, c);
    ASSERT_FALSE(c.Indices.empty());
    float nearest = 100.0f;
    for (const glm::vec3& p : c.Positions)
      nearest = std::min(nearest, glm::distance(glm::vec2(p.y, p.z), Tunnel::Axis));
    EXPECT_GT(nearest, Tunnel::Radius * 0.6f) << "level " << level << ": the tunnel pinches shut";
  }
}

// A ball across the corner where eight chunks meet, each chunk drawn at its own level: whatever
// the mix, the chunks still close into one surface (every edge met by the opposite edge of
// another triangle, as many times), and it keeps about the ball's volume.
TEST(CoarseMesh, ChunksAtAnyMixOfLevelsCloseIntoOneSurface) {
  const glm::vec3 centre(16.2f, 15.9f, 16.1f);
  const float radius = 6.3f;
  auto terrainPtr = testsupport::MakeTerrain(std::make_shared<Ball>(centre, radius, glm::ivec3(2, 2, 2)));
  terrainPtr->Initialize({false, false, true});
  const double ideal = 4.0 / 3.0 * 3.14159265 * radius * radius * radius;
  terrain::CoarseMesher mesher;
  std::vector<std::array<terrain::CoarseChunkMesh, terrain::CoarseLevelCount>> coarse(8);
  for (int i = 0; i < 8; ++i) {
    const ChunkMesh* mesh = terrainPtr->Mesh({i & 1, (i >> 1) & 1, i >> 2});
    ASSERT_TRUE(mesh);
    for (int level = 1; level <= terrain::CoarseLevelCount; ++level)
      mesher.Build(*mesh, level, coarse[static_cast<std::size_t>(i)][static_cast<std::size_t>(level - 1)]);
  }

  // Levels of the chunks 0..7 (x fastest), as digits.
  const std::tuple<const char*, double> mixes[] = {
      {"00000000", 0.03}, {"11111111", 0.06}, {"22222222", 0.15}, {"01101001", 0.06},
      {"02202002", 0.15}, {"12212112", 0.15}, {"01200210", 0.15}, {"00000001", 0.03},
  };
  for (const auto& [mix, tolerance] : mixes) {
    std::map<std::tuple<float, float, float, float, float, float>, int> balance;
    double volume = 0.0;
    for (int i = 0; i < 8; ++i) {
      const ChunkMesh* mesh = terrainPtr->Mesh({i & 1, (i >> 1) & 1, i >> 2});
      const int level = mix[i] - '0';
      const terrain::CoarseChunkMesh& c =
          coarse[static_cast<std::size_t>(i)][static_cast<std::size_t>(std::max(level, 1) - 1)];
      const Surface s = level == 0 ? Surface{&mesh->Positions, &mesh->Indices} : Surface{&c.Positions, &c.Indices};
      for (std::size_t t = 0; t + 2 < s.Indices->size(); t += 3) {
        glm::vec3 p[3];
        for (int k = 0; k < 3; ++k) p[k] = (*s.Positions)[(*s.Indices)[t + static_cast<std::size_t>(k)]];
        for (int k = 0; k < 3; ++k) {
          const glm::vec3 a = p[k], b = p[(k + 1) % 3];
          // Each directed edge counts +1, the same edge the other way -1: a closed surface sums to 0.
          const bool forward = std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
          const glm::vec3 lo = forward ? a : b, hi = forward ? b : a;
          balance[{lo.x, lo.y, lo.z, hi.x, hi.y, hi.z}] += forward ? 1 : -1;
        }
        volume += glm::dot(p[0] - centre, glm::cross(p[1] - centre, p[2] - centre)) / 6.0;
      }
    }
    int open = 0;
    for (const auto& [edge, n] : balance) open += n != 0;
    EXPECT_EQ(open, 0) << "levels " << mix << ": open edges, a crack";
    EXPECT_NEAR(volume, ideal, ideal * tolerance) << "levels " << mix;
  }
}

}  // namespace
