// Every object of the dig site carries its look from where it is made: the ores from their
// templates (at once, also for an ore dropped or loaded later), the stations from their builder
// (lit, with glowing screens, under their name plates), the magma volumes their glow. Where nothing draws, ores go
// without a renderer.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/null_renderer.h"
#include "game/core/game_config.h"
#include "game/core/ore_item.h"
#include "game/player/lamp_model.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/tuning.h"
#include "game/ui/station_name_tags.h"
#include "game/world/ore_manager.h"
#include "game/world/ore_models.h"
#include "game_fixture.h"

namespace {

class SceneModelsTest : public testsupport::GameFixture {
protected:
  std::vector<const game::OreItem*> Ores() const {
    std::vector<const game::OreItem*> out;
    for (const auto& o : Game->Engine().ActiveScene()->Objects())
      if (const auto* ore = o->GetComponent<game::OreItem>()) out.push_back(ore);
    return out;
  }
};

TEST_F(SceneModelsTest, OresCarryTheirKindsModelAtTheirSizeFromTheFirstFrame) {
  engine::NullRenderer renderer;
  ASSERT_TRUE(Begin(false));
  std::map<game::OreType, engine::MeshPtr> meshOfKind;
  const std::vector<const game::OreItem*> ores = Ores();
  ASSERT_GT(ores.size(), 100u);
  for (const game::OreItem* ore : ores) {
    const auto* model = ore->GetGameObject().GetComponent<engine::MeshRenderer>();
    ASSERT_NE(model, nullptr) << game::OreTypeName(ore->GetOreType());
    ASSERT_TRUE(model->Mesh);
    // One mesh per kind, shared, so a kind's ores draw as one batch.
    auto [it, first] = meshOfKind.emplace(ore->GetOreType(), model->Mesh);
    EXPECT_EQ(it->second, model->Mesh);
    if (first) {
      // The model spans about the ore's size (the ore object itself keeps a unit scale).
      const glm::vec3 span = model->Mesh->LocalBounds.Max - model->Mesh->LocalBounds.Min;
      const float widest = std::max({span.x, span.y, span.z});
      EXPECT_GT(widest, 0.6f * ore->Size()) << game::OreTypeName(ore->GetOreType());
      EXPECT_LT(widest, 1.3f * ore->Size()) << game::OreTypeName(ore->GetOreType());
      EXPECT_EQ(ore->GetTransform().LocalScale(), glm::vec3(1.0f));
    }
  }
  EXPECT_EQ(meshOfKind.size(), static_cast<std::size_t>(game::OreTypeCount));
  // An ore spawned later (a drop, a load) is drawn the moment it exists.
  const game::OreItem* late = game::OreManager::Inst().Spawn(game::OreType::Diamond, {0, 0, 0}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(late, nullptr);
  const auto* model = late->GetGameObject().GetComponent<engine::MeshRenderer>();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->Mesh, meshOfKind[game::OreType::Diamond]);
}

TEST_F(SceneModelsTest, WithoutARendererOresCarryNoModelButStationsAndMagmaKeepTheirLooks) {
  ASSERT_EQ(engine::Renderer::TryGet(), nullptr);
  ASSERT_TRUE(Begin(false));
  for (const game::OreItem* ore : Ores())
    EXPECT_EQ(ore->GetGameObject().GetComponentInChildren<engine::MeshRenderer>(true), nullptr);
  engine::Scene& scene = *Game->Engine().ActiveScene();
  for (const char* station : {game::names::SellDesk, game::names::Workbench, game::names::SaveStation}) {
    const engine::GameObject* o = scene.FindObject(station);
    ASSERT_NE(o, nullptr) << station;
    const auto* model = o->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(model, nullptr) << station;
    EXPECT_EQ(model->Mesh->Name, station);
    // Lit parts, and the displays and screens that glow: one material for each.
    ASSERT_EQ(model->Mesh->SubMeshCount(), 2u) << station;
    EXPECT_GT(model->Mesh->GetSubMesh(1).IndexCount, 0u) << station;
    ASSERT_EQ(model->Materials.size(), 2u) << station;
    EXPECT_EQ(model->Materials[1].Model, engine::Shading::Unlit) << station;
    // The name plate floats clear over the model's top.
    EXPECT_LT(model->Mesh->LocalBounds.Max.y, game::StationNameTags::TagHeight - 0.2f) << station;
  }
  int magma = 0;
  for (const auto& o : scene.Objects())
    if (o->CompareTag(game::GameConfig::TagMagma)) {
      ++magma;
      EXPECT_NE(o->GetComponent<engine::Light>(), nullptr);
    }
  EXPECT_GT(magma, 0);
}

// What a person sees by underground is what the sighted bot counts on (the sight tuning): the
// light carried at the eye reads as far as "UnlitSight", a placed lamp lights its "LampReach"
// and far more brightly, the camera carries no point light of its own, and ores glint, the
// dearer kinds more.
TEST_F(SceneModelsTest, TheLightsAPersonSeesByFollowTheSightTuningAndOresGlint) {
  engine::NullRenderer renderer;
  ASSERT_TRUE(Begin(false));
  const game::SightTuning sight = game::Tuning::Load().Sight;
  engine::Scene& scene = *Game->Engine().ActiveScene();
  const engine::Environment* env = nullptr;
  for (const auto& o : scene.Objects())
    if (!env) env = o->GetComponent<engine::Environment>();
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(env->Settings.CarriedLightReach, sight.UnlitSight);
  EXPECT_GT(env->Settings.CarriedLightIntensity, 0.5f);
  const engine::GameObject* player = scene.FindObject(game::names::Player);
  ASSERT_NE(player, nullptr);
  const auto* eye = player->GetComponentInChildren<engine::Camera>();
  ASSERT_NE(eye, nullptr);
  EXPECT_EQ(eye->GetGameObject().GetComponent<engine::Light>(), nullptr);

  ASSERT_TRUE(Console().Execute("addlamp 1").Ok);
  ASSERT_TRUE(Console().Execute("press Lamp").Ok);
  Step();
  const engine::Light* lamp = nullptr;
  for (const auto& o : scene.Objects())
    if (o->Name() == "Lamp") lamp = o->GetComponentInChildren<engine::Light>(true);
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(lamp->Range, game::LampLightRange(sight.LampReach));
  EXPECT_GT(lamp->Range, sight.LampReach);
  EXPECT_GT(lamp->Intensity, 5.0f * env->Settings.CarriedLightIntensity);

  const engine::Material stone = game::OreMaterial(game::OreType::Stone);
  const engine::Material diamond = game::OreMaterial(game::OreType::Diamond);
  EXPECT_EQ(stone.Model, engine::Shading::Glint);
  EXPECT_GT(diamond.Specular, stone.Specular);
  const game::OreItem* ore = Ores().front();
  EXPECT_EQ(ore->GetGameObject().GetComponent<engine::MeshRenderer>()->Materials.front(),
            game::OreMaterial(ore->GetOreType()));
}

}  // namespace
