// burrak-bench frame: one headless frame of the game scene (everything but drawing) while the
// player digs without pause with a level-7 drill, among the ores of a new game (300 with the
// game's data) and 40 placed lamps.
//   frame_median_ms, frame_p99_ms, frame_max_ms   main-thread time of one 60 Hz frame
//   frame_paced_median_ms, frame_paced_p99_ms     the same frames paced at 60 Hz, as the game runs them
//   frame_median_ms_30000_ores, frame_p99_ms_30000_ores
//                                                 the same frames back to back with 30 000 still ores
//   dig_requests                                  terrain requests the drill sent while measured
//   ores, lamps, ores_crowded                     what the scenes held
// The player stands in a chamber dug out below the surface, holds Shoot with the drill aimed
// ahead and down, and walks slowly round in a circle so the drill always bites fresh rock.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_registry.h"
#include "engine/core/game_object.h"
#include "engine/physics/character_controller.h"
#include "engine/terrain/terrain_runtime.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/player/dig_tool.h"
#include "game/player/lamp_obj.h"
#include "game/player/tool_controller.h"
#include "game/scenes/control_commands.h"
#include "game/scenes/digging_layout.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/headless_game.h"
#include "game/scenes/terrain_host.h"
#include "game/world/ore_manager.h"
#include "temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int WarmUpFrames = 120;
constexpr int MeasuredFrames = 1800;  // 30 s of play
constexpr int Lamps = 40;
constexpr int CrowdedOres = 30000;  // the crowded run's ores in all

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

struct FrameRun {
  std::vector<double> Frames;  // main-thread milliseconds of each measured frame
  int DigFrames = 0;
  std::size_t Requests = 0;
  float DrillMoved = 0.0f;
  int Ores = 0;
  int ShovelLevel = 0;
};

// One run of the drilling scene. extraOres still ores join the new game's scatter, lying in the
// rock around the chamber (as a long game's dropped and saved ores do); paced runs wait for the
// next 60 Hz tick between frames, as the game does, instead of running frames back to back.
bool RunDrilling(int extraOres, bool paced, FrameRun& out) {
  testsupport::TempDir dir;
  game::HeadlessOptions options;
  options.DataDir = dir.Path();
  options.Seed = 1;
  options.TerrainWaitsEachFrame = false;  // the carving runs beside the frames, as in the game
  game::HeadlessGame g(options);
  if (!g.Start()) {
    std::fprintf(stderr, "frame: the game did not start\n");
    return false;
  }
  engine::Engine& engine = g.Engine();
  engine::Scene& scene = *engine.ActiveScene();
  game::RoleManager& role = *game::GameManager::Inst().Role;
  while (role.ShovelLevel() < 7) role.UpgradeShovel();
  while (role.BatteryLevel() < 7) role.UpgradeBattery();
  role.SetBattery(1e7f);  // a full day of drilling: the bench measures frames, not the battery

  // A chamber 8 units down in the middle of the field, where the ores lie thickest.
  auto& terrain = scene.FindObject(game::names::Terrain)->GetComponent<game::TerrainHost>()->Runtime();
  const glm::vec3 chamber{0.0f, -8.0f, 0.0f};
  for (int i = 0; i < 5; ++i) {
    engine::terrain::ModifyRequest r;
    r.Position = chamber + glm::vec3(0.0f, static_cast<float>(i) * 2.0f, 0.0f);
    r.Size = glm::vec3(3.5f, 2.5f, 3.5f);
    terrain.ModifyBuffered(r);
  }
  terrain.Flush();
  engine::GameObject& player = *scene.FindObject(game::names::Player);
  auto* controller = player.GetComponent<engine::CharacterController>();
  controller->SetEnabled(false);
  player.GetTransform().SetPosition(chamber + glm::vec3(0.0f, -1.0f, 0.0f));
  controller->SetEnabled(true);

  // Still ores on a grid through the rock, kept clear of the chamber and the drill's circle.
  game::OreManager& oreManager = game::OreManager::Inst();
  const glm::vec3 managerOrigin = oreManager.GetTransform().Position();
  for (int i = 0; i < extraOres; ++i) {
    const int gx = i % 40;
    const int gz = (i / 40) % 40;
    const int gy = i / 1600;
    glm::vec3 world{-36.0f + 1.8f * static_cast<float>(gx), -12.0f - 1.5f * static_cast<float>(gy),
                    -36.0f + 1.8f * static_cast<float>(gz)};
    if (std::abs(world.x) < 8.0f && std::abs(world.z) < 8.0f) world.y -= 40.0f;
    oreManager.Spawn(static_cast<game::OreType>(i % 8), world - managerOrigin, glm::quat(1, 0, 0, 0));
  }

  // Forty lamps around the chamber's walls.
  auto* tools = player.GetComponent<game::ToolController>();
  for (int i = 0; i < Lamps; ++i) {
    engine::GameObject* lamp = engine.Instantiate(*tools->m_LampTemplate);
    const float a = static_cast<float>(i) * 0.157f;
    lamp->GetTransform().SetPosition(
        chamber + glm::vec3(3.0f * std::cos(a), -2.0f + 0.1f * static_cast<float>(i % 20), 3.0f * std::sin(a)));
    lamp->GetComponent<game::LampObj>()->Place();
  }
  g.RunFor(0.5);

  // Drill ahead and down, walking slowly round in a circle.
  engine::InputKit& input = g.Input();
  input.ScriptPress(game::GameConfig::InputShoot);
  input.ScriptAxis("Vertical", 0.25f);
  auto steer = [&input] { input.ScriptLook(game::LookInputFor({1.2f, 0.0f}, 1.0f / 60.0f)); };
  input.ScriptLook(game::LookInputFor({0.0f, -35.0f}, 1.0f / 60.0f));  // pitch down 35 degrees
  g.Step();
  for (int i = 0; i < WarmUpFrames; ++i) {
    steer();
    g.Step();
  }
  std::size_t requests = 0;
  terrain.RequestSwapped.Subscribe([&requests](const engine::terrain::RequestReport&) { ++requests; });
  out.Frames.clear();
  out.Frames.reserve(MeasuredFrames);
  const glm::vec3 lastGround0 = tools->LastGroundPoint();
  glm::vec3 lastGround = lastGround0;
  const auto tick = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
  auto nextTick = Clock::now();
  for (int i = 0; i < MeasuredFrames; ++i) {
    if (paced) {
      nextTick += tick;
      std::this_thread::sleep_until(nextTick);
    }
    steer();
    const auto t0 = Clock::now();
    g.Step();
    const auto t1 = Clock::now();
    out.Frames.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    if (tools->LastAim().Ground) ++out.DigFrames;
    lastGround = tools->LastGroundPoint();
  }
  input.ScriptRelease(game::GameConfig::InputShoot);
  out.Requests = requests;
  out.DrillMoved = glm::distance(lastGround0, lastGround);
  out.Ores = oreManager.OresInWorld();
  out.ShovelLevel = role.ShovelLevel();
  return true;
}

int RunFrameBench(int argc, char** argv) {
  const bool json = bench::HasFlag(argc, argv, "--json");
  FrameRun run;
  FrameRun paced;
  FrameRun crowded;
  if (!RunDrilling(0, false, run) || !RunDrilling(0, true, paced) ||
      !RunDrilling(CrowdedOres - run.Ores, false, crowded))
    return 1;
  const double median = Percentile(run.Frames, 0.5);
  const double p99 = Percentile(run.Frames, 0.99);
  const double worst = Percentile(run.Frames, 1.0);
  const double pacedMedian = Percentile(paced.Frames, 0.5);
  const double pacedP99 = Percentile(paced.Frames, 0.99);
  const double crowdedMedian = Percentile(crowded.Frames, 0.5);
  const double crowdedP99 = Percentile(crowded.Frames, 0.99);
  std::printf("frame: %d frames of drilling at level %d, %d ores in the world, %d lamps\n", MeasuredFrames,
              run.ShovelLevel, run.Ores, Lamps);
  std::printf("  main thread per frame: median %.3f ms, p99 %.3f ms, max %.3f ms\n", median, p99, worst);
  std::printf("  frames the drill bit ground: %d; terrain requests swapped in: %zu; drill moved %.1f units\n",
              run.DigFrames, run.Requests, static_cast<double>(run.DrillMoved));
  std::printf("  paced at 60 Hz: median %.3f ms, p99 %.3f ms\n", pacedMedian, pacedP99);
  std::printf("  with %d ores: median %.3f ms, p99 %.3f ms (target median within 2x of %.3f ms)\n", crowded.Ores,
              crowdedMedian, crowdedP99, median);
  if (json) {
    nlohmann::json out{{"frame_median_ms", median},
                       {"frame_p99_ms", p99},
                       {"frame_max_ms", worst},
                       {"frame_paced_median_ms", pacedMedian},
                       {"frame_paced_p99_ms", pacedP99},
                       {"frame_median_ms_30000_ores", crowdedMedian},
                       {"frame_p99_ms_30000_ores", crowdedP99},
                       {"ores_crowded", crowded.Ores},
                       {"dig_frames", run.DigFrames},
                       {"dig_requests", run.Requests},
                       {"ores", run.Ores},
                       {"lamps", Lamps},
                       {"frames", MeasuredFrames}};
    std::printf("%s\n", out.dump().c_str());
  }
  return 0;
}

}  // namespace

BURRAK_BENCH_COMMAND("frame", RunFrameBench);
