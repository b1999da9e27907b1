#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/world/dig_site_generator.h"
#include "terrain_fixtures.h"

namespace {

namespace terrain = engine::terrain;
using game::DigSiteGenerator;
using game::DigSiteParams;
namespace materials = game::materials;

struct DigSite : ::testing::Test {
  std::shared_ptr<DigSiteGenerator> Site = std::make_shared<DigSiteGenerator>(DigSiteParams{1234});
  std::unique_ptr<terrain::VoxelTerrain> Terrain = testsupport::MakeTerrain(Site, "DigSite");

  glm::ivec3 SampleAt(glm::vec3 p) const {
    return glm::ivec3(glm::round((p - Site->Layout().Origin) / Site->Layout().VoxelSize));
  }
  std::int8_t Density(glm::vec3 p) { return Terrain->DensityAt(SampleAt(p)); }
  std::uint8_t Material(glm::vec3 p) { return Terrain->MaterialAt(SampleAt(p)); }
};

// Recorded from this generator: a change to the generation (noise, layers, pockets, walls)
// changes every dug terrain's base, so persisted files would no longer apply. Bump the
// generator's fingerprint tag together with this number when the densities change; a change of
// colours alone keeps the tag (a saved dig still carves the same ground).
TEST_F(DigSite, KnownGoodHashForSeed1234) { EXPECT_EQ(Terrain->VoxelHash(), 0x6e51d67a6ec942a9ull); }

TEST_F(DigSite, TheSameSeedGivesTheSameSiteAndAnotherSeedAnother) {
  auto again = testsupport::MakeTerrain(std::make_shared<DigSiteGenerator>(DigSiteParams{1234}));
  auto other = testsupport::MakeTerrain(std::make_shared<DigSiteGenerator>(DigSiteParams{99}));
  EXPECT_EQ(again->VoxelHash(), Terrain->VoxelHash());
  EXPECT_NE(other->VoxelHash(), Terrain->VoxelHash());
  EXPECT_NE(DigSiteGenerator(DigSiteParams{99}).Fingerprint(), Site->Fingerprint());
}

TEST_F(DigSite, SizeAndDepthHoldTheOreBands) {
  const terrain::TerrainLayout& l = Site->Layout();
  EXPECT_LE(l.VoxelSize, 0.5f);
  // 64 x 64 across inside the walls at least, and deeper than the deepest ores (150 below 0).
  EXPECT_GE(2.0f * Site->Params().WallInner, 64.0f);
  EXPECT_LE(l.WorldMin().x, -32.0f);
  EXPECT_GE(l.WorldMax().x, 32.0f);
  EXPECT_LE(Site->Params().FloorY, -160.0f);
  EXPECT_GE(l.WorldMin().y, -200.0f);
}

TEST_F(DigSite, GentleHillsAroundZero) {
  float lo = 1e9f, hi = -1e9f;
  for (float x = -34.0f; x <= 34.0f; x += 2.0f)
    for (float z = -34.0f; z <= 34.0f; z += 2.0f) {
      const float h = Site->SurfaceHeight(x, z);
      lo = std::min(lo, h), hi = std::max(hi, h);
      // The generated samples agree with the height: matter a unit below, air a unit above.
      if (static_cast<int>(x) % 8 == 0 && static_cast<int>(z) % 8 == 0) {
        EXPECT_GT(Density({x, h - 1.0f, z}), 0);
        EXPECT_LE(Density({x, h + 1.0f, z}), 0);
        EXPECT_EQ(Material({x, h - 0.25f, z}), materials::Grass);
      }
    }
  EXPECT_GT(lo, -6.0f);
  EXPECT_LT(hi, 6.0f);
  EXPECT_GT(hi - lo, 1.0f);  // hills, not a plane
}

TEST_F(DigSite, RockLiesInLayersByDepth) {
  // Away from the layer boundaries (-8, -25, -60, -100, each waved by up to 1.5 units).
  const struct {
    float Y;
    std::uint8_t Material;
  } layers[] = {{-4.5f, materials::Dirt},       {-16.0f, materials::Clay},      {-40.0f, materials::Stone},
                {-80.0f, materials::DarkStone}, {-130.0f, materials::DeepRock}, {-164.0f, materials::Bedrock}};
  for (const auto& layer : layers) {
    int right = 0, total = 0;
    for (float x = -30.0f; x <= 30.0f; x += 6.0f, ++total) {
      const glm::vec3 p(x, layer.Y, 3.0f);
      bool nearPocket = false;
      for (const game::MagmaPocket& m : Site->MagmaPockets())
        nearPocket |= glm::distance(p, m.Center) < m.Radius + 3.0f;
      if (nearPocket) {
        ++right;
        continue;
      }
      EXPECT_GT(Density(p), 0);
      right += Material(p) == layer.Material;
    }
    EXPECT_EQ(right, total) << "at y = " << layer.Y;
  }
}

TEST_F(DigSite, BedrockFloorAndWallsCannotBeDug) {
  const glm::vec3 bedrock[] = {
      {0.0f, -161.0f, 0.0f}, {37.0f, -20.0f, 0.0f}, {0.0f, 5.0f, -38.0f}, {39.5f, 11.0f, 39.5f}};
  for (const glm::vec3& p : bedrock) {
    EXPECT_TRUE(Site->IsImmutable(SampleAt(p))) << p.x << " " << p.y << " " << p.z;
    EXPECT_GT(Density(p), 0);
    EXPECT_EQ(Material(p), materials::Bedrock);
  }
  const glm::vec3 free[] = {{0.0f, -159.0f, 0.0f}, {35.5f, -20.0f, 0.0f}, {0.0f, 13.0f, 38.0f}};
  for (const glm::vec3& p : free) EXPECT_FALSE(Site->IsImmutable(SampleAt(p))) << p.x << " " << p.y << " " << p.z;

  terrain::TerrainRuntime runtime;
  runtime.AddTerrain(*Terrain);
  const std::int8_t wall = Density({37.0f, -20.0f, 0.0f});
  const std::int8_t floor = Density({0.0f, -160.5f, 0.0f});
  ASSERT_TRUE(runtime.ModifyBuffered(testsupport::TerrainRig::Dig({36.5f, -20.0f, 0.0f}, 4.0f)));
  ASSERT_TRUE(runtime.ModifyBuffered(testsupport::TerrainRig::Dig({0.0f, -160.0f, 0.0f}, 4.0f)));
  runtime.Flush();
  EXPECT_EQ(Density({37.0f, -20.0f, 0.0f}), wall);
  EXPECT_EQ(Density({0.0f, -160.5f, 0.0f}), floor);
  EXPECT_LE(Density({35.0f, -20.0f, 0.0f}), 0);  // the rock before the wall is gone
  EXPECT_LE(Density({0.0f, -158.5f, 0.0f}), 0);
}

// Where the ground meets a wall the surface turns from facing up to facing sideways. Those faces
// are the wall's rock all along its foot: as grass they showed the grass's soil side, in a strip
// that stepped up and down a voxel where the ground's height crossed a row of samples.
TEST_F(DigSite, TheFootOfEveryWallIsTheWallsRock) {
  Terrain->Initialize({true, true, true});
  const float inner = Site->Params().WallInner;
  int checked = 0;
  std::vector<std::string> grass;
  const glm::ivec3 chunks = Site->Layout().ChunkCount;
  for (int cz = 0; cz < chunks.z; ++cz)
    for (int cy = 0; cy < chunks.y; ++cy)
      for (int cx = 0; cx < chunks.x; ++cx) {
        const terrain::ChunkMesh* mesh = Terrain->Mesh({cx, cy, cz});
        if (!mesh) continue;
        for (std::size_t i = 0; i < mesh->VertexCount(); ++i) {
          const glm::vec3 p = mesh->Positions[i];
          const glm::vec3 n = glm::normalize(mesh->Normals[i]);
          const float side = std::max(std::fabs(p.x), std::fabs(p.z)) - inner;
          // The wall's face near the ground (clamped inside the walls for the height there).
          const float ground = Site->SurfaceHeight(std::clamp(p.x, -inner, inner), std::clamp(p.z, -inner, inner));
          if (side < -0.5f || side > 0.25f || std::fabs(p.y - ground) > 1.5f || std::fabs(n.y) > 0.7f) continue;
          ++checked;
          if (mesh->Materials[i] == materials::Grass && grass.size() < 5)
            grass.push_back(std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z));
        }
      }
  EXPECT_GT(checked, 400);  // four walls of 72 units, a vertex or more every half unit
  EXPECT_EQ(grass, std::vector<std::string>{});
}

TEST_F(DigSite, MagmaPocketsLieDeepInsideTheOreArea) {
  const auto& pockets = Site->MagmaPockets();
  EXPECT_GE(pockets.size(), 4u);
  for (const game::MagmaPocket& m : pockets) {
    EXPECT_LE(std::fabs(m.Center.x), 26.0f);
    EXPECT_LE(std::fabs(m.Center.z), 26.0f);
    EXPECT_LT(m.Center.y, -100.0f);
    EXPECT_GT(m.Center.y - m.Radius, Site->Params().FloorY);
    EXPECT_GT(m.Radius, 1.0f);
    // An open cavern lined with magma.
    EXPECT_LE(Density(m.Center), 0);
    EXPECT_LE(Density(m.Center + glm::vec3(0.0f, m.Radius - 0.75f, 0.0f)), 0);
    EXPECT_GT(Density(m.Center + glm::vec3(m.Radius + 0.75f, 0.0f, 0.0f)), 0);
    EXPECT_EQ(Material(m.Center + glm::vec3(m.Radius + 0.75f, 0.0f, 0.0f)), materials::Magma);
    EXPECT_NE(Material(m.Center + glm::vec3(m.Radius + 3.0f, 0.0f, 0.0f)), materials::Magma);
  }
  for (std::size_t i = 0; i < pockets.size(); ++i)
    for (std::size_t j = i + 1; j < pockets.size(); ++j)
      EXPECT_GT(glm::distance(pockets[i].Center, pockets[j].Center), pockets[i].Radius + pockets[j].Radius);
}

}  // namespace

namespace {

// What a strike is told lies at a point is what the site was generated with there: grass, the
// layers, magma round the pockets, bedrock in the floor and the walls (not the strip of wall
// colour in front of a wall, which can still be dug).
TEST_F(DigSite, MaterialAtAPointIsTheGeneratedOne) {
  // Whole chunks: the surface, each layer, a wall, the floor.
  int compared = 0;
  const glm::ivec3 chunks[] = {{2, 11, 2}, {1, 9, 3}, {3, 8, 1}, {2, 6, 2}, {4, 7, 0}, {0, 2, 4}, {2, 0, 2}};
  auto voxels = std::make_unique<terrain::ChunkVoxels>();
  for (const glm::ivec3& chunk : chunks) {
    const glm::ivec3 first = chunk * terrain::ChunkCells;
    Site->Generate(first, *voxels);
    for (int z = 0; z < terrain::ChunkCells; z += 3)
      for (int y = 0; y < terrain::ChunkCells; y += 3)
        for (int x = 0; x < terrain::ChunkCells; x += 3) {
          const glm::vec3 p = Site->Layout().SamplePosition(first + glm::ivec3(x, y, z));
          if (voxels->Density(x, y, z) <= 0) continue;  // air: nothing to strike
          const float side = std::max(std::fabs(p.x), std::fabs(p.z)) - Site->Params().WallInner;
          if (side > -1.0f && side <= 0.0f) continue;  // the wall's colour on ground that can be dug
          ASSERT_EQ(Site->MaterialAt(p), voxels->Material(x, y, z)) << p.x << " " << p.y << " " << p.z;
          ++compared;
        }
  }
  EXPECT_GT(compared, 3000);
  const game::MagmaPocket& pocket = Site->MagmaPockets().front();
  EXPECT_EQ(Site->MaterialAt(pocket.Center + glm::vec3(pocket.Radius + 0.5f, 0.0f, 0.0f)), materials::Magma);
  EXPECT_EQ(Site->MaterialAt({36.5f, -20.0f, 0.0f}), materials::Bedrock);
  EXPECT_EQ(Site->MaterialAt({35.5f, -20.0f, 0.0f}), materials::Clay) << "the wall's strip of colour is still clay";
}

}  // namespace
