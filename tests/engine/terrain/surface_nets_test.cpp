#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>

#include "engine/terrain/surface_nets.h"
#include "terrain_fixtures.h"

namespace {

namespace terrain = engine::terrain;
using terrain::ChunkCells;
using terrain::ChunkVoxels;
using testsupport::FlatGround;

// A ball of matter in empty space, with the material chosen by the side of x = SplitX it lies on.
class Ball final : public terrain::TerrainGenerator {
public:
  Ball(glm::vec3 centre, float radius, glm::ivec3 chunks) : m_Centre(centre), m_Radius(radius) {
    m_Layout.VoxelSize = 0.5f;
    m_Layout.ChunkCount = chunks;
  }
  static constexpr float SplitX = 15.0f;
  const terrain::TerrainLayout& Layout() const override { return m_Layout; }
  void Generate(glm::ivec3 first, ChunkVoxels& out) const override {
    for (int z = 0; z < terrain::ChunkSamples; ++z)
      for (int y = 0; y < terrain::ChunkSamples; ++y)
        for (int x = 0; x < terrain::ChunkSamples; ++x) {
          const glm::vec3 p = m_Layout.SamplePosition(first + glm::ivec3(x, y, z));
          const auto i = static_cast<std::size_t>(ChunkVoxels::Index(x, y, z));
          out.Densities[i] = terrain::QuantizeDensity((m_Radius - glm::distance(p, m_Centre)) / m_Layout.VoxelSize);
          out.Materials[i] = p.x < SplitX ? 2 : 5;
        }
  }
  std::uint64_t Fingerprint() const override { return 42; }

private:
  glm::vec3 m_Centre;
  float m_Radius;
  terrain::TerrainLayout m_Layout;
};

terrain::MeshPlacement PlacementOf(const terrain::TerrainLayout& layout, terrain::ChunkCoord c) {
  return {c * ChunkCells, layout.Origin, layout.VoxelSize, glm::equal(c, layout.ChunkCount - 1)};
}

TEST(SurfaceNets, FloorFindsExactlyTheCellsThatGetVertices) {
  const FlatGround flat(FlatGround::Params{{1, 1, 1}, 0.5f, 7.3f, -1.0f});
  const Ball ball({8.0f, 8.0f, 8.0f}, 5.0f, {1, 1, 1});
  const testsupport::CavesScene caves(3, {1, 1, 1});
  terrain::SurfaceNetsMesher mesher;
  terrain::SurfaceCells cells;
  ChunkVoxels v;
  for (const terrain::TerrainGenerator* g :
       {static_cast<const terrain::TerrainGenerator*>(&flat), static_cast<const terrain::TerrainGenerator*>(&ball),
        static_cast<const terrain::TerrainGenerator*>(&caves)}) {
    g->Generate({0, 0, 0}, v);
    const int count = mesher.FindSurfaceCells(v, cells);
    auto mesh = mesher.Mesh(v, PlacementOf(g->Layout(), {0, 0, 0}));
    ASSERT_TRUE(mesh);
    EXPECT_GT(count, 0);
    EXPECT_EQ(mesh->VertexCount(), static_cast<std::size_t>(count));
    EXPECT_EQ(mesh->CellRows, cells.Rows);
  }
  // All air and all rock: no surface, no mesh.
  for (std::int8_t d : {std::int8_t{-127}, std::int8_t{127}, std::int8_t{0}}) {
    v.Densities.fill(d);
    EXPECT_EQ(mesher.FindSurfaceCells(v, cells), 0);
    EXPECT_EQ(mesher.Mesh(v, {}), nullptr);
  }
}

TEST(SurfaceNets, LevelGroundLiesAtItsHeightAndFacesUp) {
  // 10.2 lies between samples (0.5 apart), so the crossing is interpolated.
  const FlatGround flat(FlatGround::Params{{3, 1, 3}, 0.5f, 10.2f, -1.0f});
  terrain::SurfaceNetsMesher mesher;
  ChunkVoxels v;
  // Interior chunks own 32 x 32 quads of the level surface; the far corner chunk stops at 31 x 31
  // so that no quad reaches past the terrain.
  const std::tuple<terrain::ChunkCoord, std::size_t> cases[] = {{{0, 0, 0}, 32u * 32u * 2u},
                                                                {{1, 0, 1}, 32u * 32u * 2u},
                                                                {{2, 0, 2}, 31u * 31u * 2u},
                                                                {{2, 0, 0}, 31u * 32u * 2u}};
  for (const auto& [chunk, triangles] : cases) {
    flat.Generate(chunk * ChunkCells, v);
    auto mesh = mesher.Mesh(v, PlacementOf(flat.Layout(), chunk));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->TriangleCount(), triangles) << chunk.x << "," << chunk.z;
    for (std::size_t i = 0; i < mesh->VertexCount(); ++i) {
      EXPECT_NEAR(mesh->Positions[i].y, 10.2f, 0.5f / 64.0f);
      EXPECT_NEAR(mesh->Normals[i].y, 1.0f, 1e-4f);
      EXPECT_EQ(mesh->Materials[i], FlatGround::Grass);
    }
    for (std::size_t t = 0; t < mesh->Indices.size(); t += 3) {
      const glm::vec3 a = mesh->Positions[mesh->Indices[t]], b = mesh->Positions[mesh->Indices[t + 1]],
                      c = mesh->Positions[mesh->Indices[t + 2]];
      EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f);  // counter-clockwise seen from above, the outside
    }
  }
}

// The chunks of a ball that straddles a chunk corner must together form one closed surface:
// every edge of every triangle is met once by the opposite edge of another, whichever chunk
// that triangle belongs to.
TEST(SurfaceNets, ChunksJoinIntoOneClosedSurface) {
  const glm::vec3 centre(16.2f, 15.9f, 16.1f);
  const float radius = 4.6f;
  auto ball = std::make_shared<Ball>(centre, radius, glm::ivec3(2, 2, 2));
  auto terrainPtr = testsupport::MakeTerrain(ball);
  terrainPtr->Initialize({false, false, true});

  using Key = std::tuple<float, float, float, float, float, float>;
  std::map<Key, int> edges;
  double volume = 0.0;
  int materialsSeen[2] = {0, 0};
  int chunksWithSurface = 0;
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        const terrain::ChunkMesh* mesh = terrainPtr->Mesh({x, y, z});
        ASSERT_TRUE(mesh);
        if (mesh->TriangleCount()) ++chunksWithSurface;
        for (std::size_t t = 0; t < mesh->Indices.size(); t += 3) {
          glm::vec3 p[3];
          for (int k = 0; k < 3; ++k) p[k] = mesh->Positions[mesh->Indices[t + static_cast<std::size_t>(k)]];
          for (int k = 0; k < 3; ++k) {
            const glm::vec3 a = p[k], b = p[(k + 1) % 3];
            ++edges[{a.x, a.y, a.z, b.x, b.y, b.z}];
          }
          volume += glm::dot(p[0] - centre, glm::cross(p[1] - centre, p[2] - centre)) / 6.0;
        }
        for (std::size_t i = 0; i < mesh->VertexCount(); ++i) {
          const int expected =
              mesh->Positions[i].x < Ball::SplitX - 1.0f ? 2 : (mesh->Positions[i].x > Ball::SplitX + 1.0f ? 5 : -1);
          if (expected < 0) continue;
          EXPECT_EQ(mesh->Materials[i], expected);
          ++materialsSeen[expected == 2 ? 0 : 1];
        }
      }
  EXPECT_EQ(chunksWithSurface, 8);
  for (const auto& [e, n] : edges) {
    const auto& [ax, ay, az, bx, by, bz] = e;
    EXPECT_EQ(n, 1) << "edge used twice in one direction";
    auto back = edges.find({bx, by, bz, ax, ay, az});
    ASSERT_NE(back, edges.end()) << "open edge at " << ax << " " << ay << " " << az;
  }
  // Wound outwards, and about the ball's volume.
  const double ideal = 4.0 / 3.0 * 3.14159265 * radius * radius * radius;
  EXPECT_NEAR(volume, ideal, ideal * 0.05);
  EXPECT_GT(materialsSeen[0], 0);
  EXPECT_GT(materialsSeen[1], 0);
}

// Every byte the mesher hands out, as one number (FNV-1a).
std::uint64_t MeshBytesHash(const terrain::ChunkMesh& m) {
  std::uint64_t h = 1469598103934665603ull;
  auto add = [&h](const void* data, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  add(m.Positions.data(), m.Positions.size() * sizeof(glm::vec3));
  add(m.Normals.data(), m.Normals.size() * sizeof(glm::vec3));
  add(m.Materials.data(), m.Materials.size());
  add(m.CornerMasks.data(), m.CornerMasks.size());
  add(m.Indices.data(), m.Indices.size() * sizeof(std::uint16_t));
  add(m.CellRows.data(), sizeof m.CellRows);
  add(m.RowStart.data(), sizeof m.RowStart);
  return h;
}

// Samples drawn from a few values (0 and -128 among them, so densities tie and cells touch the
// surface at a corner) and materials at random: nearly every cell holds a vertex.
class Speckle final : public terrain::TerrainGenerator {
public:
  Speckle() { m_Layout.ChunkCount = {1, 1, 1}; }
  const terrain::TerrainLayout& Layout() const override { return m_Layout; }
  void Generate(glm::ivec3, ChunkVoxels& out) const override {
    constexpr std::int8_t Values[] = {-128, -1, 0, 1, 127, 40, -90};
    std::uint32_t state = 12345u;
    for (std::size_t i = 0; i < out.Densities.size(); ++i) {
      state = state * 1664525u + 1013904223u;
      out.Densities[i] = Values[(state >> 16) % 7u];
      out.Materials[i] = static_cast<std::uint8_t>((state >> 8) & 7u);
    }
  }
  std::uint64_t Fingerprint() const override { return 7; }

private:
  terrain::TerrainLayout m_Layout;
};

// The renderer, the collision and the coarse meshes are all built from the mesher's output, and
// the same samples must give the same mesh on every machine: these chunks' meshes are pinned to
// the bit. A heightfield, tunnels, a block riddled with caves, the terrain's far corner (where
// quads stop one cell short), a chunk placed away from the origin, and a speckle of samples.
TEST(SurfaceNets, KnownGoodMeshes) {
  const testsupport::HillsScene hills(7);
  const testsupport::CavesScene caves(7);
  const testsupport::CavesScene dense(7, {10, 10, 10}, 8.5f);
  const Speckle speckle;
  struct Case {
    const char* Name;
    const terrain::TerrainGenerator* Generator;
    terrain::ChunkCoord Chunk;
    glm::vec3 Origin;
    std::uint64_t Hash;
  };
  const Case cases[] = {
      {"hills", &hills, {3, 4, 6}, glm::vec3(0.0f), 0x894037eab2b1a8f6ull},
      {"caves", &caves, {2, 5, 1}, glm::vec3(0.0f), 0x4f83e1c13d95aea2ull},
      {"dense caves", &dense, {6, 3, 8}, glm::vec3(0.0f), 0x36fa7e5490d390dcull},
      {"far corner", &caves, {9, 9, 9}, glm::vec3(0.0f), 0xd424a72fa8985278ull},
      {"moved origin", &caves, {2, 5, 1}, glm::vec3(-40.25f, 3.5f, 1000.0f), 0x5726860fb9fa51dfull},
      {"speckle", &speckle, {0, 0, 0}, glm::vec3(0.0f), 0xfbbec621d88d1273ull},
  };
  terrain::SurfaceNetsMesher mesher;
  ChunkVoxels v;
  for (const Case& c : cases) {
    c.Generator->Generate(c.Chunk * ChunkCells, v);
    terrain::MeshPlacement where = PlacementOf(c.Generator->Layout(), c.Chunk);
    where.Origin = c.Origin;
    auto mesh = mesher.Mesh(v, where);
    ASSERT_TRUE(mesh) << c.Name;
    EXPECT_EQ(MeshBytesHash(*mesh), c.Hash)
        << c.Name << ": " << mesh->VertexCount() << " vertices, " << std::hex << MeshBytesHash(*mesh);
  }
}

}  // namespace
