// The frame the renderers plan, counted by the null renderer: batching, culling, lights,
// shadows and the render resolution, without a GPU.

#include <gtest/gtest.h>

#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/device.h"
#include "engine/render/light.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/null_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/sample_scene.h"

namespace {

// A small solid of its own for each kind, so meshes differ as the game's models do.
engine::MeshPtr Solid(int kind) {
  // Even kinds are boxes and odd ones spheres, and both size and colour grow with the kind, so no
  // two match: kind 2 is a box with a size of 0.6, kind 3 a sphere of radius 0.36.
  engine::MeshBuilder b;
  const glm::vec4 colour(0.1f * static_cast<float>(kind), 0.5f, 0.8f, 1.0f);
  if (kind % 2 == 0)
    b.Box(glm::mat4(1.0f), glm::vec3(0.5f + 0.05f * static_cast<float>(kind)), colour);
  else
    b.Sphere(glm::mat4(1.0f), 0.3f + 0.02f * static_cast<float>(kind), 1, colour);
  return b.Build("Solid" + std::to_string(kind));
}

// A table two units wide and one high: something that casts a shadow.
engine::MeshPtr Table() {
  engine::MeshBuilder b;
  b.Box(glm::translate(glm::mat4(1.0f), {0, 0.9f, 0}), {2.0f, 0.12f, 0.9f}, {0.45f, 0.3f, 0.18f, 1});
  // Each leg is 0.84 high and centred at 0.42, so it runs from the ground at 0 up to 0.84, where
  // the underside of the top lies (0.9 less half of 0.12).
  for (float x : {-0.9f, 0.9f})
    b.Box(glm::translate(glm::mat4(1.0f), {x, 0.42f, 0}), {0.12f, 0.84f, 0.8f}, {0.3f, 0.2f, 0.1f, 1});
  return b.Build("Table");
}

// Gives each test its own engine on a hand-stepped clock, with an empty scene that holds just a
// camera. Tests add objects, call Frame() and compare the counts it returns.
class NullRendererTest : public ::testing::Test {
protected:
  // The scene must be loaded before the camera is created, because Scene() dereferences the
  // engine's active scene.
  NullRendererTest() : m_Engine(m_Clock) {
    m_Engine.AddSystem(m_Renderer, engine::SystemOrder::Render);
    m_Renderer.SetScreenSize(1280, 720);
    m_Engine.RegisterScene("Test", [](engine::Scene&) {});
    m_Engine.LoadScene("Test");
    engine::GameObject* eye = Scene().CreateObject("Camera");
    m_Camera = eye->AddComponent<engine::Camera>();
  }
  // Shutdown has to run here, while all members are alive: m_Renderer is declared after m_Engine
  // and so is destroyed before it, though the engine still has it as a system.
  ~NullRendererTest() override { m_Engine.Shutdown(); }

  engine::Scene& Scene() { return *m_Engine.ActiveScene(); }
  // Steps one sixtieth of a second and draws. The result is a reference to the renderer's figures,
  // so a count to be compared with a later frame must be copied first.
  const engine::RenderStats& Frame() {
    m_Clock.Advance(1.0 / 60.0);
    m_Engine.Frame();
    return m_Renderer.Stats();
  }
  engine::GameObject* AddMesh(engine::MeshPtr mesh, glm::vec3 position,
                              engine::Material material = engine::Material::Lit()) {
    engine::GameObject* o = Scene().CreateObject("Thing");
    o->GetTransform().SetPosition(position);
    o->AddComponent<engine::MeshRenderer>(std::move(mesh), std::vector<engine::Material>{material});
    return o;
  }
  void AddLight(glm::vec3 position, float range = 5.0f) {
    engine::GameObject* o = Scene().CreateObject("Light");
    o->GetTransform().SetPosition(position);
    o->AddComponent<engine::Light>()->Range = range;
  }

  // Declared ahead of m_Engine, which is constructed from it and must not outlive it.
  engine::ManualClock m_Clock;
  engine::Engine m_Engine;
  engine::NullRenderer m_Renderer;
  engine::Camera* m_Camera = nullptr;
};

TEST_F(NullRendererTest, ThingsOfEightMeshesAreEightInstancedBatches) {
  std::vector<engine::MeshPtr> kinds;
  for (int k = 0; k < 8; ++k) kinds.push_back(Solid(k));
  // 25 things of each kind, in rows of twenty: x runs from -10 to 9 and, by integer division, z
  // from 10 to 19, all in front of the eye.
  for (int i = 0; i < 200; ++i)
    AddMesh(kinds[static_cast<std::size_t>(i % 8)],
            {static_cast<float>(i % 20) - 10.0f, 0.0f, 10.0f + static_cast<float>(i / 20)});
  const engine::RenderStats& s = Frame();
  EXPECT_EQ(s.Batches, 8);
  EXPECT_EQ(s.Instances, 200);
  EXPECT_LT(s.DrawCalls, 20);
}

TEST_F(NullRendererTest, ThingsBehindTheEyeOrBeyondFarAreNotDrawn) {
  const engine::MeshPtr mesh = Solid(0);
  AddMesh(mesh, {0, 0, 10});    // in view
  AddMesh(mesh, {0, 0, -10});   // behind
  AddMesh(mesh, {0, 0, 5000});  // beyond the far plane
  // Its depth matches the visible one, so only the sideways offset can cull it.
  AddMesh(mesh, {400, 0, 10});  // far off to the side
  EXPECT_EQ(Frame().Instances, 1);
}

// The first two things share mesh and material and merge; the red one needs its own batch. The two
// ghosts are alike, yet each counts as a batch, giving 1 + 1 + 2 for five instances.
TEST_F(NullRendererTest, DifferentMaterialsSplitBatchesAndSeeThroughOnesDrawOneByOne) {
  const engine::MeshPtr mesh = Solid(1);
  AddMesh(mesh, {0, 0, 10});
  AddMesh(mesh, {1, 0, 10});
  AddMesh(mesh, {2, 0, 10}, engine::Material::Lit({1, 0, 0, 1}));
  AddMesh(mesh, {3, 0, 10}, engine::Material::GhostOf({0, 1, 0, 0.5f}));
  AddMesh(mesh, {4, 0, 10}, engine::Material::GhostOf({0, 1, 0, 0.5f}));
  const engine::RenderStats& s = Frame();
  EXPECT_EQ(s.Batches, 4);  // two opaque batches, two see-through draws
  EXPECT_EQ(s.Instances, 5);
}

TEST_F(NullRendererTest, TheQualityLevelCapsTheLightsInUse) {
  // Fifteen columns by ten rows at z 12. The equality below holds only while 150 is at least the
  // largest MaxLights of the three levels.
  for (int i = 0; i < 150; ++i) AddLight({static_cast<float>(i % 15) - 7.0f, static_cast<float>(i / 15) - 5.0f, 12.0f});
  AddLight({0, 0, -50});  // behind the eye, lighting nothing in view
  for (int level = 0; level < 3; ++level) {
    m_Renderer.SetQualityLevel(level);
    EXPECT_EQ(Frame().LightsDrawn, engine::QualitySettings::ForLevel(level).MaxLights) << "level " << level;
  }
  m_Renderer.SetQualityLevel(1);
  // A fixed floor, so lowering level 1's MaxLights under 64 fails here even though the loop above
  // would follow the setting.
  EXPECT_GE(Frame().LightsDrawn, 64);
}

TEST_F(NullRendererTest, SunShadowsFollowTheQualityLevelAndStayAboveGround) {
  const engine::MeshPtr mesh = Table();
  AddMesh(mesh, {0, 0, 8});
  m_Camera->GetTransform().SetPosition({0, 1.7f, 0});
  m_Renderer.SetQualityLevel(0);
  EXPECT_EQ(Frame().ShadowDrawCalls, 0);
  m_Renderer.SetQualityLevel(1);
  // Copied as an int to serve as the baseline once the deeper solid is added.
  const int casters = Frame().ShadowDrawCalls;
  EXPECT_GT(casters, 0);
  // What lies below the end of daylight casts no shadow anyone could see.
  AddMesh(Solid(3), {0, -8.0f, 25});
  EXPECT_EQ(Frame().ShadowDrawCalls, casters);
  EXPECT_EQ(Frame().Batches, 2);  // still drawn in the view
  // Deep underground the sun does not reach: no shadow pass.
  m_Camera->GetTransform().SetPosition({0, -30.0f, 0});
  // A table near the lowered eye gives the frame a possible caster, so the zero comes from the
  // depth and not from an empty view.
  AddMesh(mesh, {0, -31.0f, 8});
  EXPECT_EQ(Frame().ShadowDrawCalls, 0);
}

TEST_F(NullRendererTest, RenderResolutionFollowsQualityAndTheDeviceRequest) {
  m_Renderer.SetQualityLevel(0);
  // Level 0 scales the 1280 by 720 screen by 0.75 on both axes.
  EXPECT_EQ(Frame().Resolution, (engine::RenderSize{960, 540}));
  engine::DeviceInfo info;
  info.ScreenWidth = info.DisplayWidth = 1280;
  info.ScreenHeight = info.DisplayHeight = 720;
  // The device is not handed to the renderer here, yet the next frame is expected to take up its
  // level and its request.
  engine::Device device(info);
  device.SetQualityLevel(1);
  // Smaller than the screen on both axes, so no limit applies, and the odd numbers show that the
  // request is used exactly.
  device.SetResolution(1001, 563, true);
  EXPECT_EQ(Frame().Resolution, (engine::RenderSize{1001, 563}));
}

TEST_F(NullRendererTest, TerrainChunksOutOfViewAreCulled) {
  engine::SampleScene site = engine::BuildSampleScene(Scene(), {});
  site.Camera->GetComponent<engine::Camera>()->Depth = 1;  // over the fixture's camera
  site.SetView(engine::SampleView::Deep);
  const engine::RenderStats& s = Frame();
  EXPECT_GT(s.TerrainChunksTotal, 20);
  // Together with the next check this rules out both culling everything and culling nothing.
  EXPECT_GT(s.TerrainChunksDrawn, 0);
  EXPECT_LT(s.TerrainChunksDrawn, s.TerrainChunksTotal);
  EXPECT_LT(s.DrawCalls, 300);
}

}  // namespace

namespace {

// The particle pool: bounded, the dead leave it, nothing falls through its floor; with the null
// renderer (or none) a field takes no particles at all.
TEST(ParticlePool, HoldsAtMostItsCapacityAndLetsTheDeadGo) {
  engine::ParticlePool pool(8);
  engine::Particle p;
  p.Life = 0.5f;
  p.Velocity = {0.0f, -4.0f, 0.0f};
  p.Gravity = 1.0f;
  p.FloorY = -0.5f;
  int kept = 0;
  for (int i = 0; i < 20; ++i) kept += pool.Emit(p) ? 1 : 0;
  EXPECT_EQ(kept, 8);
  EXPECT_EQ(pool.Count(), 8u);
  EXPECT_EQ(pool.Dropped(), 12u);
  EXPECT_EQ(pool.Live().capacity(), 8u);  // no growth past the capacity
  for (int i = 0; i < 20; ++i) pool.Step(0.02f, {0.0f, -9.81f, 0.0f});
  EXPECT_EQ(pool.Count(), 8u);
  for (const engine::Particle& q : pool.Live()) EXPECT_GE(q.Position.y, -0.5f);
  pool.Step(0.2f, {0.0f, -9.81f, 0.0f});
  EXPECT_EQ(pool.Count(), 0u);
  p.Life = 0.0f;
  EXPECT_FALSE(pool.Emit(p));  // a particle without a life is not kept
}

TEST(ParticlePool, TheNullRendererTakesNoParticles) {
  engine::ManualClock clock;
  engine::Engine engine(clock);
  EXPECT_FALSE(engine::ParticleField::Drawing());
  engine::NullRenderer renderer;
  engine.AddSystem(renderer, engine::SystemOrder::Render);
  EXPECT_FALSE(engine::ParticleField::Drawing());
  engine::ParticleField field(4);
  engine::Particle p;
  EXPECT_FALSE(field.Emit(p));
  EXPECT_EQ(field.Pool().Count(), 0u);
  engine.RemoveSystem(renderer);
}

}  // namespace
