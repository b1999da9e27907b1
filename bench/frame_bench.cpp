// burrak-bench frame: one headless frame of the game scene (everything but drawing) while the
// player digs without pause with a level-7 drill, among the ores of a new game (300 with the
// game's data) and 40 placed lamps.
//   frame_median_ms, frame_p99_ms, frame_max_ms   main-thread time of one 60 Hz frame
//   dig_requests                                  terrain requests the drill sent while measured
//   ores, lamps                                   what the scene held
// The player stands in a chamber dug out below the surface, holds Shoot with the drill aimed
// ahead and down, and walks slowly round in a circle so the drill always bites fresh rock.
#include <algorithm>
#include <chrono>
#include <cstdio>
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

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

int RunFrameBench(int argc, char** argv) {
  const bool json = bench::HasFlag(argc, argv, "--json");
  testsupport::TempDir dir;
  game::HeadlessOptions options;
  options.DataDir = dir.Path();
  options.Seed = 1;
  options.TerrainWaitsEachFrame = false;  // the carving runs beside the frames, as in the game
  game::HeadlessGame g(options);
  if (!g.Start()) {
    std::fprintf(stderr, "frame: the game did not start\n");
    return 1;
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
  std::size_t requestsBefore = 0;
  int digFrames = 0;
  terrain.RequestSwapped.Subscribe([&requestsBefore](const engine::terrain::RequestReport&) { ++requestsBefore; });
  std::vector<double> frames;
  frames.reserve(MeasuredFrames);
  const glm::vec3 lastGround0 = tools->LastGroundPoint();
  glm::vec3 lastGround = lastGround0;
  for (int i = 0; i < MeasuredFrames; ++i) {
    steer();
    const auto t0 = Clock::now();
    g.Step();
    const auto t1 = Clock::now();
    frames.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    if (tools->LastAim().Ground) ++digFrames;
    lastGround = tools->LastGroundPoint();
  }
  input.ScriptRelease(game::GameConfig::InputShoot);
  const double median = Percentile(frames, 0.5);
  const double p99 = Percentile(frames, 0.99);
  const double worst = Percentile(frames, 1.0);
  const int ores = game::OreManager::Inst().OresInWorld();
  std::printf("frame: %d frames of drilling at level %d, %d ores in the world, %d lamps\n", MeasuredFrames,
              role.ShovelLevel(), ores, Lamps);
  std::printf("  main thread per frame: median %.3f ms, p99 %.3f ms, max %.3f ms\n", median, p99, worst);
  std::printf("  frames the drill bit ground: %d; terrain requests swapped in: %zu; drill moved %.1f units\n",
              digFrames, requestsBefore, static_cast<double>(glm::distance(lastGround0, lastGround)));
  if (json) {
    nlohmann::json out{
        {"frame_median_ms", median},      {"frame_p99_ms", p99}, {"frame_max_ms", worst}, {"dig_frames", digFrames},
        {"dig_requests", requestsBefore}, {"ores", ores},        {"lamps", Lamps},        {"frames", MeasuredFrames}};
    std::printf("%s\n", out.dump().c_str());
  }
  return 0;
}

}  // namespace

BURRAK_BENCH_COMMAND("frame", RunFrameBench);
