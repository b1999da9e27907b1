// Distant terrain drawn from coarse meshes: which level a chunk gets, and what it draws.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/voxel_terrain_view.h"
#include "engine/terrain/coarse_mesh.h"
#include "engine/terrain/voxel_terrain.h"
#include "terrain_fixtures.h"

namespace {

TEST(TerrainDetail, LevelsGoByDistanceWithABandOfHysteresis) {
  engine::TerrainDetailSettings s;
  s.Distances = {20.0f, 40.0f};
  s.Hysteresis = 3.0f;
  // previous level (-1: none), distance, levels on offer, expected
  const std::tuple<int, float, int, int> cases[] = {
      {-1, 5.0f, 3, 0},  {-1, 25.0f, 3, 1}, {-1, 45.0f, 3, 2},  // a new chunk: the plain boundaries
      {-1, 45.0f, 2, 1}, {-1, 45.0f, 1, 0},                     // never a level the chunk lacks
      {0, 22.0f, 3, 0},  {0, 23.5f, 3, 1},                      // coarser only past the band
      {1, 18.0f, 3, 1},  {1, 16.5f, 3, 0},                      // finer only once back past it
      {2, 38.0f, 3, 2},  {2, 36.5f, 3, 1},  {1, 42.0f, 3, 1},
      {0, 60.0f, 3, 2},  {2, 2.0f, 3, 0},  // a jump crosses every boundary at once
      {2, 60.0f, 2, 1},                    // the source offers fewer levels now
  };
  for (const auto& [previous, distance, levels, expected] : cases)
    EXPECT_EQ(engine::ChooseTerrainLevel(previous, distance, levels, s), expected)
        << "from " << previous << " at " << distance << " of " << levels;
}

// The voxel terrain's coarse copies are made when a chunk is first drawn coarse and again only
// after a dig changed that chunk; they show what the dig took.
TEST(TerrainDetail, CoarseCopiesFollowTheDigs) {
  testsupport::TerrainRig rig(
      std::make_shared<testsupport::FlatGround>(testsupport::FlatGround::Params{{2, 1, 2}, 0.5f, 10.2f, -1.0f}));
  engine::VoxelTerrainMeshSource source(*rig.Terrain);
  const std::uint64_t dug = 0, untouched = 3;  // chunks (0, 0, 0) and (1, 0, 1)
  std::vector<engine::TerrainChunkInfo> chunks;
  source.ListChunks(chunks);
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].Levels, 3);
  auto lowestNear = [](const engine::TerrainMeshView& v, glm::vec2 at) {
    float lowest = 100.0f;
    for (const glm::vec3& p : v.Positions)
      if (glm::distance(glm::vec2(p.x, p.z), at) < 1.5f) lowest = std::min(lowest, p.y);
    return lowest;
  };
  engine::TerrainMeshView before[3], kept;
  for (int level = 1; level <= 2; ++level) {
    ASSERT_TRUE(source.GetCoarseChunkMesh(dug, level, before[level]));
    EXPECT_NEAR(lowestNear(before[level], {6.0f, 6.0f}), 10.2f, 0.05f);
  }
  ASSERT_TRUE(source.GetCoarseChunkMesh(untouched, 1, kept));
  EXPECT_FALSE(source.GetCoarseChunkMesh(dug, 3, kept)) << "no such level";
  ASSERT_TRUE(source.GetCoarseChunkMesh(untouched, 1, kept));

  ASSERT_TRUE(rig.Runtime.ModifyBuffered(testsupport::TerrainRig::Dig({6.0f, 10.2f, 6.0f}, 2.5f)));
  rig.Runtime.WaitIdle();
  rig.Frame();
  std::vector<engine::TerrainChunkInfo> after;
  source.ListChunks(after);
  EXPECT_GT(after[0].Revision, chunks[0].Revision);
  for (int level = 1; level <= 2; ++level) {
    engine::TerrainMeshView now;
    ASSERT_TRUE(source.GetCoarseChunkMesh(dug, level, now));
    EXPECT_LT(lowestNear(now, {6.0f, 6.0f}), 9.0f) << "level " << level << " shows no hole";
  }
  engine::TerrainMeshView again;
  ASSERT_TRUE(source.GetCoarseChunkMesh(untouched, 1, again));
  EXPECT_EQ(again.Positions.data(), kept.Positions.data()) << "an unchanged chunk's copy is made again";
}

// A row of six chunks of level ground (x from 0 to 96), the eye over its west end looking east:
// the chunks' nearest points lie 0, 15, 31, 47, 63 and 79 units away, so with levels from 16
// and 32 units the frame draws two at full detail, one at level 1 and three at level 2; the
// shadow-free null renderer counts exactly that. Walking back 2.5 units keeps every level (inside
// the band); 3 more units move the second chunk to level 1 and the third to level 2, and they
// come back only once the eye is 3 units past where they left.
TEST(TerrainDetail, TheFrameDrawsEachChunkAtItsLevel) {
  auto generator =
      std::make_shared<testsupport::FlatGround>(testsupport::FlatGround::Params{{6, 1, 1}, 0.5f, 10.2f, -1.0f});
  auto voxels = testsupport::MakeTerrain(generator);
  voxels->Initialize({false, false, true});
  engine::terrain::CoarseMesher mesher;
  std::size_t triangles[6][3];
  for (int c = 0; c < 6; ++c) {
    const engine::terrain::ChunkMesh* mesh = voxels->Mesh({c, 0, 0});
    ASSERT_TRUE(mesh);
    triangles[c][0] = mesh->TriangleCount();
    for (int level = 1; level <= 2; ++level) {
      engine::terrain::CoarseChunkMesh coarse;
      mesher.Build(*mesh, level, coarse);
      triangles[c][level] = coarse.TriangleCount();
    }
  }
  auto expected = [&](std::array<int, 6> levels) {
    std::size_t sum = 0;
    for (int c = 0; c < 6; ++c) sum += triangles[c][levels[static_cast<std::size_t>(c)]];
    return sum;
  };

  engine::ManualClock clock;
  engine::Engine engine(clock);
  engine::NullRenderer renderer;
  engine.AddSystem(renderer, engine::SystemOrder::Render);
  renderer.SetScreenSize(1280, 720);
  engine.RegisterScene("Test", [](engine::Scene&) {});
  engine.LoadScene("Test");
  engine::Scene& scene = *engine.ActiveScene();
  engine::TerrainView* view = scene.CreateObject("Terrain")->AddComponent<engine::VoxelTerrainView>(*voxels);
  view->Detail.Distances = {16.0f, 32.0f};
  view->Detail.Hysteresis = 3.0f;
  engine::GameObject* eye = scene.CreateObject("Eye");
  eye->AddComponent<engine::Camera>()->Lens.FieldOfView = 80.0f;
  eye->GetTransform().SetEulerAngles({10.0f, 90.0f, 0.0f});  // east, a little down
  auto frame = [&](float x) {
    eye->GetTransform().SetPosition({x, 12.0f, 8.0f});
    clock.Advance(1.0 / 60.0);
    engine.Frame();
    return renderer.Stats();
  };
  view->DetailLevels = false;
  const engine::RenderStats full = frame(1.0f);
  ASSERT_EQ(full.TerrainChunksDrawn, 6);
  EXPECT_EQ(full.TerrainTriangles, expected({0, 0, 0, 0, 0, 0}));
  view->DetailLevels = true;
  EXPECT_EQ(frame(1.0f).TerrainTriangles, expected({0, 0, 1, 2, 2, 2}));
  EXPECT_EQ(frame(-1.5f).TerrainTriangles, expected({0, 0, 1, 2, 2, 2}));
  EXPECT_EQ(frame(-4.5f).TerrainTriangles, expected({0, 1, 2, 2, 2, 2}));
  EXPECT_EQ(frame(1.0f).TerrainTriangles, expected({0, 1, 2, 2, 2, 2}));  // back where it was: still in the band
  EXPECT_EQ(frame(4.0f).TerrainTriangles, expected({0, 0, 1, 2, 2, 2}));
  engine.Shutdown();
}

}  // namespace
