// burrak-bench physics [--json]: what the physics layer costs on a scene shaped like the game's:
// a 64 x 64 height-grid terrain of 0.5-unit cells standing in for the voxel terrain, 300 ore
// boxes and 40 lamp boxes scattered over it, four magma triggers, one player capsule.
//   sync          bringing every collider up to date with its transform (nothing moved)
//   aim ray       a 6-unit ray from head height in a random direction (the tool's aim)
//   down ray      an unlimited ray straight down from above the ground (footsteps)
//   overlap       a sphere of radius 5 into a 32-entry buffer (the dynamite blast)
//   move          one CharacterController::Move of a player walking over hills
//   step          one physics step with the player and a falling charge
// Times are per call, median and 99th percentile of many calls, on one core. The rays against
// the terrain include the stand-in's own ray walk; the real terrain brings its own.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "../tests/engine/physics/height_grid.h"
#include "bench_registry.h"
#include "engine/core/engine.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double Median = 0.0;
  double P99 = 0.0;
};

// Runs fn `count` times, each call timed on its own, and returns microseconds per call.
template <class Fn>
Figures Time(int count, Fn&& fn) {
  std::vector<double> samples;
  samples.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    fn(i);
    samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples[std::min(samples.size() - 1, samples.size() * 99 / 100)]};
}

float Hills(float x, float z) { return 1.2f * std::sin(x * 0.35f) * std::cos(z * 0.27f) + 0.4f * std::sin(z * 0.9f); }

int RunPhysicsBench(int argc, char** argv) {
  const bool json = bench::HasFlag(argc, argv, "--json");
  engine::ManualClock clock;
  engine::Engine eng(clock, 1);
  engine::PhysicsWorld world(eng);
  eng.RegisterScene("Bench", [](engine::Scene&) {});
  eng.LoadScene("Bench");
  engine::Scene& scene = *eng.ActiveScene();

  physics_test::HeightGrid grid(32.0f, 0.5f, Hills);
  engine::GameObject* terrain = scene.CreateObject("terrain");
  terrain->SetTag("Ground");
  terrain->AddComponent<engine::GeometryCollider>(&grid);

  std::mt19937 random(7);
  std::uniform_real_distribution<float> across(-28.0f, 28.0f);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  engine::GameObject* ores = scene.CreateObject("ores");
  for (int i = 0; i < 340; ++i) {
    const float x = across(random);
    const float z = across(random);
    engine::GameObject* o = scene.CreateObject(i < 300 ? "ore" : "lamp", &ores->GetTransform());
    o->GetTransform().SetPosition({x, Hills(x, z) - 0.1f, z});
    o->SetLayer(i < 300 ? 3 : 4);
    o->AddComponent<engine::BoxCollider>(glm::vec3(0.3f));
  }
  for (int i = 0; i < 4; ++i) {
    engine::GameObject* magma = scene.CreateObject("magma");
    magma->GetTransform().SetPosition({-20.0f + 12.0f * static_cast<float>(i), -6.0f, 10.0f});
    magma->AddComponent<engine::BoxCollider>(glm::vec3(6.0f))->IsTrigger = true;
  }
  engine::GameObject* player = scene.CreateObject("player");
  player->GetTransform().SetPosition({0.0f, Hills(0.0f, 0.0f) + 1.2f, 0.0f});
  auto* cc = player->AddComponent<engine::CharacterController>();
  world.SyncTransforms();

  const Figures sync = Time(20000, [&](int) { world.SyncTransforms(); });

  std::vector<glm::vec3> origins(4096);
  std::vector<glm::vec3> directions(4096);
  for (std::size_t i = 0; i < origins.size(); ++i) {
    const float x = across(random);
    const float z = across(random);
    origins[i] = {x, Hills(x, z) + 1.6f, z};
    directions[i] = glm::normalize(glm::vec3(unit(random), unit(random) - 0.3f, unit(random)) + glm::vec3(0, 0, 1e-3f));
  }
  int aimHits = 0;
  const Figures aim = Time(20000, [&](int i) {
    const std::size_t k = static_cast<std::size_t>(i) % origins.size();
    aimHits += world.Raycast(origins[k], directions[k], 6.0f) ? 1 : 0;
  });
  int downHits = 0;
  const Figures down = Time(20000, [&](int i) {
    const std::size_t k = static_cast<std::size_t>(i) % origins.size();
    downHits += world.Raycast(origins[k], {0.0f, -1.0f, 0.0f}) ? 1 : 0;
  });
  std::array<engine::Collider*, 32> buffer{};
  int overlapFound = 0;
  const Figures overlap = Time(5000, [&](int i) {
    const std::size_t k = static_cast<std::size_t>(i) % origins.size();
    overlapFound += world.OverlapSphere(origins[k], 5.0f, buffer);
  });

  // Walk a loop of radius 12 over the hills, with gravity while airborne, 50 steps a second.
  float fall = 0.0f;
  int grounded = 0;
  const int moves = 5000;
  const Figures move = Time(moves, [&](int i) {
    const float a = static_cast<float>(i) * (0.1f / 12.0f);
    fall = cc->IsGrounded() ? 0.0f : fall - 9.81f * 0.02f;
    cc->Move(glm::vec3(5.0f * std::cos(a), fall, 5.0f * std::sin(a)) * 0.02f);
    grounded += cc->IsGrounded() ? 1 : 0;
  });

  engine::GameObject* charge = scene.CreateObject("charge");
  charge->AddComponent<engine::BoxCollider>(glm::vec3(0.2f));
  auto* body = charge->AddComponent<engine::Rigidbody>();
  const Figures step = Time(2000, [&](int i) {
    if (i % 200 == 0) {  // throw it again
      charge->GetTransform().SetPosition(player->GetTransform().Position() + glm::vec3(0, 1, 0));
      body->SetVelocity({3.0f, 2.0f, 0.0f});
    }
    world.PhysicsStep(0.02f);
  });

  std::printf("physics: %d colliders\n", world.ColliderCount());
  std::printf("  sync          median %8.2f us   p99 %8.2f us\n", sync.Median, sync.P99);
  std::printf("  aim ray       median %8.2f us   p99 %8.2f us   (%d of 20000 hit)\n", aim.Median, aim.P99, aimHits);
  std::printf("  down ray      median %8.2f us   p99 %8.2f us   (%d of 20000 hit)\n", down.Median, down.P99, downHits);
  std::printf("  overlap r5    median %8.2f us   p99 %8.2f us   (%.1f found on average)\n", overlap.Median, overlap.P99,
              overlapFound / 5000.0);
  std::printf("  move          median %8.2f us   p99 %8.2f us   (grounded %d of %d)\n", move.Median, move.P99, grounded,
              moves);
  std::printf("  step          median %8.2f us   p99 %8.2f us\n", step.Median, step.P99);
  if (json)
    std::printf(
        "{\"colliders\": %d, \"sync_us\": %.3f, \"aim_ray_us\": %.3f, \"aim_ray_p99_us\": %.3f, "
        "\"down_ray_us\": %.3f, \"down_ray_p99_us\": %.3f, \"overlap_us\": %.3f, \"move_us\": %.3f, "
        "\"move_p99_us\": %.3f, \"step_us\": %.3f, \"step_p99_us\": %.3f, \"grounded_fraction\": %.4f}\n",
        world.ColliderCount(), sync.Median, aim.Median, aim.P99, down.Median, down.P99, overlap.Median, move.Median,
        move.P99, step.Median, step.P99, static_cast<double>(grounded) / moves);
  return 0;
}

}  // namespace

BURRAK_BENCH_COMMAND("physics", RunPhysicsBench);
