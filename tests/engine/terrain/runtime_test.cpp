#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/terrain/terrain_host.h"
#include "terrain_fixtures.h"

namespace {

namespace terrain = engine::terrain;
using terrain::ActionType;
using terrain::BrushType;
using testsupport::FlatGround;
using testsupport::TerrainRig;

// Ground just above the chunk boundary y = 16, so a dig at (16, 16, 16) reaches all 8 chunks.
std::shared_ptr<FlatGround> Ground(float y = 16.1f) {
  return std::make_shared<FlatGround>(FlatGround::Params{{2, 2, 2}, 0.5f, y, -1.0f});
}

TEST(TerrainRuntime, AFullQueueRefusesAndTheRequestIsLost) {
  TerrainRig rig(Ground(), {2, 3});
  const std::uint64_t before = rig.Terrain->VoxelHash();
  int done = 0;
  for (int i = 0; i < 3; ++i) {
    auto r = TerrainRig::Dig({4.0f + 8.0f * static_cast<float>(i), 16.1f, 4.0f}, 1.0f);
    r.Callback = [&done] { ++done; };
    EXPECT_TRUE(rig.Runtime.ModifyBuffered(std::move(r)));
  }
  // Finished or not, the three fill the queue until they are swapped in.
  rig.Runtime.WaitIdle();
  bool lostRan = false;
  auto lost = TerrainRig::Dig({4.0f, 16.1f, 28.0f}, 1.0f);
  lost.Callback = [&lostRan] { lostRan = true; };
  EXPECT_FALSE(rig.Runtime.ModifyBuffered(std::move(lost)));
  EXPECT_EQ(rig.Runtime.QueuedCount(), 3);

  rig.Frame();
  EXPECT_EQ(done, 3);
  EXPECT_FALSE(lostRan);
  EXPECT_TRUE(rig.MatterAt({4.0f, 15.5f, 28.0f}));  // the lost dig never happened
  EXPECT_FALSE(rig.MatterAt({4.0f, 15.5f, 4.0f}));
  EXPECT_NE(rig.Terrain->VoxelHash(), before);
  EXPECT_EQ(rig.Runtime.QueuedCount(), 0);
  EXPECT_TRUE(rig.Runtime.ModifyBuffered(TerrainRig::Dig({4.0f, 16.1f, 28.0f}, 1.0f)));
}

TEST(TerrainRuntime, AllChunksOfARequestAreSwappedInInOneFrame) {
  TerrainRig rig(Ground());
  auto& t = *rig.Terrain;
  std::vector<std::uint64_t> versions;
  for (int i = 0; i < 8; ++i) versions.push_back(t.MeshVersion({i & 1, (i >> 1) & 1, i >> 2}));
  const auto rayBefore = t.Raycast({16.0f, 30.0f, 16.0f}, {0.0f, -1.0f, 0.0f});
  ASSERT_TRUE(rayBefore);

  std::thread::id callbackThread;
  int calls = 0;
  auto r = TerrainRig::Dig({16.0f, 16.1f, 16.0f}, 2.0f);
  r.Callback = [&] {
    callbackThread = std::this_thread::get_id();
    ++calls;
  };
  ASSERT_TRUE(rig.Runtime.ModifyBuffered(std::move(r)));

  // Carved and meshed, but nothing shows before the frame's swap: not the meshes, not the
  // collision, not the callback.
  rig.Runtime.WaitIdle();
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(t.MeshVersion({i & 1, (i >> 1) & 1, i >> 2}), versions[static_cast<std::size_t>(i)]);
  EXPECT_NEAR(t.Raycast({16.0f, 30.0f, 16.0f}, {0.0f, -1.0f, 0.0f})->Point.y, rayBefore->Point.y, 1e-5f);
  EXPECT_EQ(calls, 0);

  std::vector<terrain::ChunkCoord> changed;
  const int sub = t.MeshesChanged.Subscribe([&](const std::vector<terrain::ChunkCoord>& c) { changed = c; });
  rig.Frame();
  t.MeshesChanged.Unsubscribe(sub);
  const std::uint64_t generation = t.MeshGeneration();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(t.MeshVersion({i & 1, (i >> 1) & 1, i >> 2}), generation);
  EXPECT_EQ(changed.size(), 8u);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
  EXPECT_NEAR(t.Raycast({16.0f, 30.0f, 16.0f}, {0.0f, -1.0f, 0.0f})->Point.y, 16.1f - 2.0f, 0.1f);
  std::vector<terrain::ChunkCoord> since;
  t.ChangedChunks(generation - 1, since);
  EXPECT_EQ(since.size(), 8u);
}

TEST(TerrainRuntime, RequestsOnOneChunkApplyInTheOrderTheyWereMade) {
  TerrainRig rig(Ground(), {4, 64});
  const glm::vec3 p(10.0f, 16.1f, 10.0f);
  // Many requests queued at once, alternating dig and add; the last one decides.
  for (int i = 0; i < 21; ++i)
    ASSERT_TRUE(rig.Runtime.ModifyBuffered(
        TerrainRig::Request(BrushType::Sphere, i % 2 ? ActionType::Add : ActionType::Dig, p, glm::vec3(1.5f))));
  rig.Runtime.Flush();
  EXPECT_FALSE(rig.MatterAt(p - glm::vec3(0.0f, 0.5f, 0.0f)));
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(rig.Runtime.ModifyBuffered(
        TerrainRig::Request(BrushType::Sphere, i % 2 ? ActionType::Add : ActionType::Dig, p, glm::vec3(1.5f))));
  rig.Runtime.Flush();
  EXPECT_TRUE(rig.MatterAt(p + glm::vec3(0.0f, 0.5f, 0.0f)));
}

// However the workers interleave, the same requests give the same terrain and meshes.
TEST(TerrainRuntime, ResultsDoNotDependOnHowManyWorkersCarve) {
  std::uint64_t voxels[2], meshes[2];
  for (int run = 0; run < 2; ++run) {
    TerrainRig rig(Ground(), {run == 0 ? 1 : 4, 256});
    engine::Random rng(11);
    for (int i = 0; i < 120; ++i) {
      auto r = TerrainRig::Request(rng.Range(0, 2) ? BrushType::Sphere : BrushType::RoundedCube,
                                   rng.Range(0, 4) ? ActionType::Dig : ActionType::Add,
                                   {rng.Range(0.0f, 32.0f), rng.Range(12.0f, 18.0f), rng.Range(0.0f, 32.0f)},
                                   glm::vec3(rng.Range(0.6f, 3.0f)));
      ASSERT_TRUE(rig.Runtime.ModifyBuffered(std::move(r)));
      if (i % 10 == 0) rig.Frame();
    }
    rig.Runtime.Flush();
    voxels[run] = rig.Terrain->VoxelHash();
    meshes[run] = rig.Terrain->MeshHash();
  }
  EXPECT_EQ(voxels[0], voxels[1]);
  EXPECT_EQ(meshes[0], meshes[1]);
}

// A blast reaching all eight chunks is shared out among the workers; the add queued right after it
// on the same chunks still waits for it, and the terrain ends as one worker leaves it.
TEST(TerrainRuntime, ABlastSharedAmongWorkersEndsAsOneWorkerLeavesIt) {
  std::uint64_t voxels[2], meshes[2];
  for (int run = 0; run < 2; ++run) {
    TerrainRig rig(Ground(), {run == 0 ? 1 : 4, 16});
    std::vector<int> changed;
    rig.Runtime.RequestSwapped.Subscribe(
        [&changed](const terrain::RequestReport& report) { changed.push_back(report.ChunksChanged); });
    ASSERT_TRUE(rig.Runtime.ModifyBuffered(
        TerrainRig::Request(BrushType::Sphere, ActionType::Dig, {16.0f, 16.0f, 16.0f}, glm::vec3(5.0f))));
    ASSERT_TRUE(rig.Runtime.ModifyBuffered(
        TerrainRig::Request(BrushType::RoundedCube, ActionType::Add, {15.0f, 15.5f, 17.0f}, glm::vec3(2.5f))));
    rig.Runtime.Flush();
    EXPECT_EQ(changed, (std::vector<int>{8, 8}));
    voxels[run] = rig.Terrain->VoxelHash();
    meshes[run] = rig.Terrain->MeshHash();
  }
  EXPECT_EQ(voxels[0], voxels[1]);
  EXPECT_EQ(meshes[0], meshes[1]);
}

TEST(TerrainRuntime, ARequestThatReachesNoTerrainStillCompletes) {
  TerrainRig rig(Ground());
  const std::uint64_t before = rig.Terrain->VoxelHash();
  bool done = false;
  auto r = TerrainRig::Dig({500.0f, 0.0f, 0.0f}, 2.0f);
  r.Callback = [&done] { done = true; };
  ASSERT_TRUE(rig.Runtime.ModifyBuffered(std::move(r)));
  rig.Frame();
  EXPECT_TRUE(done);
  EXPECT_EQ(rig.Terrain->VoxelHash(), before);
}

TEST(TerrainRuntime, DestroyingTheRuntimeWithQueuedRequestsDropsThem) {
  auto ground = Ground();
  bool ran = false;
  {
    TerrainRig rig(ground, {1, 64});
    for (int i = 0; i < 30; ++i) {
      auto r = TerrainRig::Dig({16.0f, 16.1f, 16.0f}, 3.0f);
      r.Callback = [&ran] { ran = true; };
      rig.Runtime.ModifyBuffered(std::move(r));
    }
  }
  EXPECT_FALSE(ran);
}

// On low memory a worker gives its kept object blocks back before its next job, even one that
// never takes or frees a block again; unasked, it keeps them for reuse.
TEST(TerrainRuntime, AWorkerGivesBackItsKeptBlocksAtItsNextJobAfterLowMemory) {
  terrain::TerrainRuntime runtime({1, 4});
  const std::thread::id main = std::this_thread::get_id();
  // Two parts, so the worker takes one while the calling thread holds the other until it has.
  auto onWorker = [&](const std::function<void()>& work) {
    std::atomic<bool> workerRan{false};
    runtime.ParallelFor(2, [&](terrain::TerrainScratch&, int) {
      if (std::this_thread::get_id() != main) {
        work();
        workerRan = true;
        return;
      }
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!workerRan && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    });
    return workerRan.load();
  };
  constexpr std::size_t Block = 64;
  std::size_t filled = 0, unasked = 0, asked = 0;
  ASSERT_TRUE(onWorker([&] {
    std::vector<void*> blocks;
    for (int i = 0; i < 1000; ++i) blocks.push_back(engine::detail::PoolAllocate(Block));
    for (void* b : blocks) engine::detail::PoolFree(b, Block);
    filled = engine::detail::PoolKeptBytes();
  }));
  if (filled == 0) GTEST_SKIP() << "blocks are not pooled in this build";
  ASSERT_TRUE(onWorker([&] { unasked = engine::detail::PoolKeptBytes(); }));
  engine::detail::PoolReleaseEverywhere();
  ASSERT_TRUE(onWorker([&] { asked = engine::detail::PoolKeptBytes(); }));
  EXPECT_EQ(filled, 1000 * Block);
  EXPECT_EQ(unasked, filled);
  EXPECT_EQ(asked, 0u);
}

}  // namespace

namespace {

TEST(TerrainHost, LivesAndDiesWithItsSceneObject) {
  engine::ManualClock clock;
  engine::Engine eng(clock);
  terrain::TerrainHost* host = nullptr;
  eng.RegisterScene("Digging", [&host](engine::Scene& s) {
    host = s.CreateObject("Terrain")->AddComponent<terrain::TerrainHost>(terrain::TerrainConfig{"Test", Ground()});
  });
  eng.RegisterScene("Empty", [](engine::Scene&) {});
  ASSERT_TRUE(eng.LoadScene("Digging"));
  ASSERT_TRUE(host);
  host->Terrain().Initialize({false, true, true});
  bool done = false;
  auto r = TerrainRig::Dig({16.0f, 16.1f, 16.0f}, 2.0f);
  r.Callback = [&done] { done = true; };
  ASSERT_TRUE(host->Runtime().ModifyBuffered(std::move(r)));
  host->Runtime().WaitIdle();
  clock.Advance(1.0 / 60.0);
  eng.Frame();  // the host's runtime swaps in the frame loop
  EXPECT_TRUE(done);
  // Unloading the scene with a request still queued neither runs its callback nor crashes.
  bool late = false;
  r = TerrainRig::Dig({6.0f, 16.1f, 6.0f}, 2.0f);
  r.Callback = [&late] { late = true; };
  ASSERT_TRUE(host->Runtime().ModifyBuffered(std::move(r)));
  ASSERT_TRUE(eng.LoadScene("Empty"));
  clock.Advance(1.0 / 60.0);
  eng.Frame();
  EXPECT_FALSE(late);
}

}  // namespace
