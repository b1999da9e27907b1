// burrak-bench core: the game core's costs in the headless game.
//   start_new_ms      a new game: engine, services, the "Digging" scene, 250 ores scattered, first frames
//   save_500_ms       the save sequence with 500 ores, asked for until written: snapshot, then on the
//                     save writer the role, ore and terrain files, encrypted, and the generation's
//                     commit with its fsyncs (also as save_ms)
//   save_frame_ms     what the frame that saves pays: the snapshot and the hand-over to the writer
//   load_500_ms       loading that save in the running scene: both files read, decrypted, parsed and
//                     applied, 500 ores made (what a continue adds to a scene start)
//   continue_start_ms a whole continue for reference: the scene with its terrain, interface and the load
//   load_ms_20000_ores a save of 20 000 ores lying in one spot loaded into the running scene, their
//                     colliders made (the physics sync after the load included)
//   destroy_ms_30000_ores  clearing 30 000 ores from the running scene, as a new game after a large
//                     save does: every ore destroyed and the frame that removes them
//   kept_mb_after_destroy_30000_ores  the main thread's freed object blocks kept for reuse after that
//                     clear, which the low-memory warning gives back to the heap
//   low_memory_release_ms  giving them back (detail::PoolReleaseEverywhere on the main thread)
// Each is the median of several runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/physics/physics_world.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/scenes/headless_game.h"
#include "game/world/ore_manager.h"
#include "temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int RunCoreBench(int argc, char** argv) {
  const bool json = bench::HasFlag(argc, argv, "--json");
  constexpr int Runs = 9;
  std::vector<double> start, save, saveFrame, load, resume, load20k;
  int scattered = 0;
  for (int run = 0; run < Runs; ++run) {
    testsupport::TempDir dir;
    {
      game::HeadlessOptions options;
      options.DataDir = dir.Path();
      options.Seed = static_cast<std::uint64_t>(run + 1);
      auto t0 = Clock::now();
      game::HeadlessGame g(options);
      g.Start();
      auto t1 = Clock::now();
      start.push_back(Ms(t0, t1));
      game::OreManager& ores = game::OreManager::Inst();
      scattered = ores.GetTransform().ChildCount();
      for (int i = scattered; i < 500; ++i)
        ores.Spawn(static_cast<game::OreType>(i % 8), {0.1f * static_cast<float>(i), -5.0f, 1.0f},
                   glm::quat(1, 0, 0, 0));
      g.Step();
      auto t2 = Clock::now();
      game::GameManager::Inst().SaveGame();
      auto t2b = Clock::now();
      game::GameManager::Inst().FinishSaves();
      auto t3 = Clock::now();
      saveFrame.push_back(Ms(t2, t2b));
      save.push_back(Ms(t2, t3));
      // Clear the ores, then load the save into the running scene.
      for (engine::Transform* child : ores.GetTransform().Children()) g.Engine().Destroy(&child->Owner());
      g.Step();
      auto t4 = Clock::now();
      const bool ok = game::GameManager::Inst().Role->Load() && ores.Load();
      auto t5 = Clock::now();
      load.push_back(Ms(t4, t5));
      if (!ok || ores.GetTransform().ChildCount() != 500) std::fprintf(stderr, "load lost ores\n");
      if (run < 3) {
        // The most ores a save may hold, all in one spot.
        game::OreSaveData many;
        for (int i = 0; i < static_cast<int>(game::MaxSavedOres); ++i)
          many.oreSave.push_back({static_cast<game::OreType>(i % 8),
                                  false,
                                  {0.01f * static_cast<float>(i % 7), -5.0f, 1.0f},
                                  glm::quat(1, 0, 0, 0)});
        for (engine::Transform* child : ores.GetTransform().Children()) g.Engine().Destroy(&child->Owner());
        g.Step();
        auto t6 = Clock::now();
        ores.Load(many);
        engine::PhysicsWorld::Get().SyncTransforms();
        auto t7 = Clock::now();
        load20k.push_back(Ms(t6, t7));
      }
    }
    {
      game::HeadlessOptions options;
      options.DataDir = dir.Path();
      options.Continue = true;
      auto t0 = Clock::now();
      game::HeadlessGame g(options);
      g.Start();
      auto t1 = Clock::now();
      resume.push_back(Ms(t0, t1));
    }
  }
  std::vector<double> destroy, keptMb, release;
  for (int run = 0; run < 3; ++run) {
    testsupport::TempDir dir;
    game::HeadlessOptions options;
    options.DataDir = dir.Path();
    options.Seed = static_cast<std::uint64_t>(run + 1);
    game::HeadlessGame g(options);
    g.Start();
    game::OreManager& ores = game::OreManager::Inst();
    for (int i = ores.GetTransform().ChildCount(); i < 30000; ++i) {
      const glm::vec3 at{-40.0f + 0.5f * static_cast<float>(i % 160), -10.0f - 0.5f * static_cast<float>(i / 25600),
                         -40.0f + 0.5f * static_cast<float>((i / 160) % 160)};
      ores.Spawn(static_cast<game::OreType>(i % 8), at, glm::quat(1, 0, 0, 0));
    }
    g.RunFor(0.5);  // the new ores settle in (started, in the physics world's still set)
    auto t0 = Clock::now();
    for (engine::Transform* child : ores.GetTransform().Children()) g.Engine().Destroy(&child->Owner());
    g.Step();
    auto t1 = Clock::now();
    destroy.push_back(Ms(t0, t1));
    if (ores.GetTransform().ChildCount() != 0) std::fprintf(stderr, "ores left after the clear\n");
    keptMb.push_back(static_cast<double>(engine::detail::PoolKeptBytes()) / (1024.0 * 1024.0));
    auto t2 = Clock::now();
    engine::detail::PoolReleaseEverywhere();
    release.push_back(Ms(t2, Clock::now()));
    if (engine::detail::PoolKeptBytes() != 0) std::fprintf(stderr, "blocks kept after the release\n");
  }
  const double destroyMs = Median(destroy), keptAfterMb = Median(keptMb), releaseMs = Median(release);
  const double startMs = Median(start), saveMs = Median(save), loadMs = Median(load), resumeMs = Median(resume);
  const double saveFrameMs = Median(saveFrame), load20kMs = Median(load20k);
  std::printf("new game start (%d ores)   %8.2f ms   (target < 50)\n", scattered, startMs);
  std::printf("save, 500 ores             %8.2f ms   (target < 20)\n", saveMs);
  std::printf("load, 500 ores             %8.2f ms   (target < 20)\n", loadMs);
  std::printf("whole continue (reference) %8.2f ms\n", resumeMs);
  std::printf("frame that saves, 500 ores %8.2f ms   (target < 2)\n", saveFrameMs);
  std::printf("load, 20000 ores in a spot %8.2f ms\n", load20kMs);
  std::printf("destroy 30000 ores         %8.2f ms   (target < 20)\n", destroyMs);
  std::printf("blocks kept after it       %8.2f MB\n", keptAfterMb);
  std::printf("low memory gives them back %8.2f ms\n", releaseMs);
  if (json) {
    nlohmann::json out = {{"start_new_ms", startMs},
                          {"save_500_ms", saveMs},
                          {"load_500_ms", loadMs},
                          {"continue_start_ms", resumeMs},
                          {"save_ms", saveMs},
                          {"load_ms", loadMs},
                          {"save_frame_ms", saveFrameMs},
                          {"load_ms_20000_ores", load20kMs},
                          {"destroy_ms_30000_ores", destroyMs},
                          {"kept_mb_after_destroy_30000_ores", keptAfterMb},
                          {"low_memory_release_ms", releaseMs},
                          {"ores_scattered", scattered}};
    std::printf("%s\n", out.dump().c_str());
  }
  return 0;
}

BURRAK_BENCH_COMMAND("core", RunCoreBench);

}  // namespace
