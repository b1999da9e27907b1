/*
 * Fills in what a "Digging" scene lacks to be seen and played on a screen. RenderExtensions hands
 * DressDigging out as a scene extension; DressDigging looks over the scene's objects once, adds
 * sky, sun, ground and camera where it finds none, and then attaches components that go on working
 * frame by frame. SceneDresser keeps looking for ores, stations and magma that turn up later,
 * while PlainHud and HurtFlashOverlay read the game's state and draw into the renderer's UI list.
 * The components share no state with one another, and the two that draw look the renderer up
 * afresh on each frame.
 */
#include "render_dressing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/models.h"
#include "engine/render/renderer.h"
#include "engine/render/sample_scene.h"
#include "engine/render/voxel_terrain_view.h"
#include "engine/terrain/voxel_terrain.h"
#include "engine/ui/event_system.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/player/hurt_flash.h"
#include "game/world/ore_item.h"

namespace burrak {
namespace {

// This test keeps the dressing to once per object: the model SceneDresser adds is itself a
// renderer below the object, so the next pass finds it and moves on.
bool HasRendererBelow(const engine::GameObject& o) {
  return o.GetComponentInChildren<engine::MeshRenderer>(true) != nullptr;
}

// Position, angles and scale are local to the parent, so a model follows the object it hangs on.
// The new object is returned so that the caller can set its render layer or hang a further part on
// it.
engine::GameObject* AddModel(engine::Scene& scene, const char* name, engine::MeshPtr mesh, engine::Transform* parent,
                             glm::vec3 position = glm::vec3(0.0f), glm::vec3 euler = glm::vec3(0.0f),
                             float scale = 1.0f) {
  engine::GameObject* o = scene.CreateObject(name, parent);
  o->GetTransform().SetLocalPosition(position);
  o->GetTransform().SetLocalEulerAngles(euler);
  o->GetTransform().SetLocalScale(glm::vec3(scale));
  o->AddComponent<engine::MeshRenderer>(std::move(mesh), std::vector<engine::Material>{engine::Material::Lit()});
  return o;
}

// Gives models to the scene's ores and stations and a glow to its magma, as they appear (the ore
// manager scatters or loads its ores when the game starts), to each object only once and only
// when it has none of its own.
class SceneDresser final : public engine::Component {
public:
  // One mesh per ore kind is made up front, so the later passes hand out these pointers instead of
  // building a mesh for each ore.
  void Start() override {
    for (int k = 0; k < engine::models::OreKindCount; ++k) m_Ores[static_cast<std::size_t>(k)] = engine::models::Ore(k);
  }

  // The counter goes up before it is tested, so passes fall on frames 1, 31, 61 and so on: the
  // first comes at once, not after a wait. The half second holds at 60 frames a second.
  void LateUpdate() override {
    engine::Scene& scene = GetGameObject().GetScene();
    // Every half second is soon enough: new ores come in batches, at the start and on a load.
    if (++m_Frame % 30 != 1) return;
    for (const auto& o : scene.Objects()) {
      // An object about to be destroyed can still be in the list, and a model for it would be
      // wasted.
      if (o->IsDestroyPending()) continue;
      if (const game::OreItem* ore = o->GetComponent<game::OreItem>()) {
        if (HasRendererBelow(*o)) continue;
        // The clamp keeps the index inside m_Ores whatever value the ore type holds: one below 0
        // takes the first model, one past the end the last.
        const int kind = std::clamp(static_cast<int>(ore->GetOreType()), 0, engine::models::OreKindCount - 1);
        // A child carries the model: the ore's own scale is the ore manager's to set.
        AddModel(scene, "Model", m_Ores[static_cast<std::size_t>(kind)], &o->GetTransform(), glm::vec3(0.0f),
                 glm::vec3(0.0f), ore->Size());
      } else if (o->Name() == "SellDesk" || o->Name() == "SaveStation" || o->Name() == "Workbench") {
        if (HasRendererBelow(*o)) continue;
        // Workbench needs no test of its own, since the branch lets in only these three names.
        const engine::models::StationKind kind = o->Name() == "SellDesk"      ? engine::models::StationKind::SellDesk
                                                 : o->Name() == "SaveStation" ? engine::models::StationKind::SaveStation
                                                                              : engine::models::StationKind::Workbench;
        AddModel(scene, "Model", engine::models::Station(kind), &o->GetTransform());
      } else if (o->Name() == "Magma" && !o->GetComponentInChildren<engine::Light>(true)) {
        // Unlike the models, the glow sits on the object itself and needs no child.
        engine::Light* glow = o->AddComponent<engine::Light>();
        glow->Colour = {1.0f, 0.45f, 0.15f};
        glow->Intensity = 2.0f;
        glow->Range = 8.0f;
      }
    }
  }

private:
  std::array<engine::MeshPtr, engine::models::OreKindCount> m_Ores;
  unsigned m_Frame = 0;
};

// A plain HUD drawn from the role state (HP, battery, depth, money), while the game shows no
// widgets of its own.
class PlainHud final : public engine::Component {
public:
  void LateUpdate() override {
    engine::Renderer* r = engine::Renderer::TryGet();
    // An event system in the scene is taken as the sign that the game shows widgets, and this HUD
    // then stays away. Exists() has to come before Inst() is used below.
    if (!r || engine::ui::EventSystem::Find() || !game::GameManager::Exists()) return;
    const game::RoleManager* role = game::GameManager::Inst().Role;
    if (!role) return;
    engine::UiDrawList& ui = r->Ui();
    const glm::vec2 s = ui.ScreenSize();
    // Sizes are written for a screen 720 pixels high and scaled by the real height: at 1080, k is
    // 1.5 and a bar of 220 units is 330 pixels wide.
    const float k = s.y / 720.0f;
    engine::TextStyle text;
    text.Size = 18.0f * k;
    text.Align = engine::TextAlign::Centre;
    auto bar = [&](float y, float fill, glm::vec4 colour, const std::string& label) {
      const engine::UiRect rect{16 * k, y * k, 220 * k, 22 * k};
      ui.RoundedRect(rect, 6 * k, {0, 0, 0, 0.55f});
      // The coloured part is inset by 2 units on each side, so a full bar is 216 units wide and
      // one at 0.5 is 108. Only the bar is clamped; the label shows the number as it was passed.
      ui.RoundedRect(
          {rect.X + 2 * k, rect.Y + 2 * k, (rect.Width - 4 * k) * std::clamp(fill, 0.0f, 1.0f), rect.Height - 4 * k},
          5 * k, colour);
      ui.Text(rect, label, text);
    };
    const float hp = static_cast<float>(role->HP()) / 100.0f;
    // A role without battery capacity gets an empty bar instead of a division by zero. The casts
    // keep the fraction: 30 of 120 gives 0.25, where whole numbers would give 0.
    const float battery =
        role->MaxBattery() > 0 ? static_cast<float>(role->Battery()) / static_cast<float>(role->MaxBattery()) : 0.0f;
    bar(16, hp, {0.85f, 0.2f, 0.2f, 1}, std::to_string(static_cast<int>(hp * 100.0f)) + "%");
    bar(44, battery, {0.25f, 0.7f, 1.0f, 1}, std::to_string(static_cast<int>(battery * 100.0f)) + "%");
    engine::TextStyle big;
    big.Size = 28.0f * k;
    big.Align = engine::TextAlign::Right;
    big.Style = engine::FontStyle::Bold;
    // The component sits on the player, so its own height serves as the depth. floor rounds down
    // below zero too: -3.2 shows as -4m, where a bare cast would give -3m.
    const int depth = static_cast<int>(std::floor(GetTransform().Position().y));
    ui.Text({s.x - 220 * k, 16 * k, 200 * k, 32 * k}, std::to_string(depth) + "m", big);
    ui.Text({s.x - 220 * k, 52 * k, 200 * k, 32 * k}, std::to_string(role->Money()) + "$", big);
    // The crosshair is two bars of 3 by 18 units, each moved back by half its size so that they
    // cross at the centre of the screen.
    ui.Rect({s.x * 0.5f - 1.5f * k, s.y * 0.5f - 9 * k, 3 * k, 18 * k}, {1, 1, 1, 0.8f});
    ui.Rect({s.x * 0.5f - 9 * k, s.y * 0.5f - 1.5f * k, 18 * k, 3 * k}, {1, 1, 1, 0.8f});
  }
};

// The hurt flash: a red veil over the whole picture, under the HUD, as strong as the flash is.
class HurtFlashOverlay final : public engine::Component {
public:
  void LateUpdate() override {
    engine::Renderer* r = engine::Renderer::TryGet();
    if (!r || !game::HurtFlash::Exists()) return;
    const float alpha = std::clamp(game::HurtFlash::Inst().OverlayAlpha(), 0.0f, 1.0f);
    if (alpha <= 0.0f) return;
    const glm::vec2 s = r->Ui().ScreenSize();
    // Even a full flash covers the picture with an opacity of only 0.45, so the game can still be
    // seen through it.
    r->Ui().Rect({0, 0, s.x, s.y}, {0.75f, 0.05f, 0.02f, 0.45f * alpha});
  }
};

// The scene is searched to the end before anything is created, so the objects added below never
// count as the scene's own.
void DressDigging(engine::Scene& scene, game::GameAssets&) {
  bool hasCamera = false, hasEnvironment = false, hasTerrainView = false;
  const engine::terrain::VoxelTerrain* voxels = nullptr;
  for (const auto& o : scene.Objects()) {
    hasCamera |= o->GetComponent<engine::Camera>() != nullptr;
    hasEnvironment |= o->GetComponent<engine::Environment>() != nullptr;
    hasTerrainView |= o->GetComponent<engine::TerrainView>() != nullptr;
    // The voxel terrain is reached through the collider that holds it as geometry. The cast gives
    // null for other shapes, and if several colliders hold one, the last found is used.
    if (const auto* collider = o->GetComponent<engine::GeometryCollider>())
      if (const auto* terrain = dynamic_cast<const engine::terrain::VoxelTerrain*>(collider->Geometry))
        voxels = terrain;
  }
  if (!hasEnvironment) {
    // The environment comes first because the sun takes its direction, colour and intensity from
    // the environment's settings.
    engine::Environment* env = scene.CreateObject("Environment")->AddComponent<engine::Environment>();
    engine::GameObject* sun = scene.CreateObject("Sun");
    // quatLookAtLH expects a direction of unit length, hence the normalising.
    sun->GetTransform().SetRotation(glm::quatLookAtLH(glm::normalize(env->Settings.SunDirection), glm::vec3(0, 1, 0)));
    engine::Light* light = sun->AddComponent<engine::Light>();
    light->Type = engine::LightType::Directional;
    light->Colour = env->Settings.SunColour;
    light->Intensity = env->Settings.SunIntensity;
  }
  if (!hasTerrainView) {
    if (voxels)
      scene.CreateObject("TerrainView")->AddComponent<engine::VoxelTerrainView>(*voxels);
    else
      engine::AddSampleTerrain(scene);  // a scene without voxel terrain still stands on ground
  }
  engine::GameObject* player = scene.FindObject(game::names::Player);
  if (!hasCamera && player) {
    // As a child of the player the eye moves and turns with it, 1.6 units above the player's
    // origin. Without a player there is nothing to hang it on, and no camera is made here.
    engine::GameObject* eye = scene.CreateObject("Main Camera", &player->GetTransform());
    eye->GetTransform().SetLocalPosition({0.0f, 1.6f, 0.0f});
    eye->SetTag("MainCamera");
    eye->AddComponent<engine::Camera>()->Lens.FieldOfView = 65.0f;
    engine::Light* headLamp = eye->AddComponent<engine::Light>();
    headLamp->Colour = {1.0f, 0.95f, 0.85f};
    headLamp->Intensity = 1.0f;
    headLamp->Range = 11.0f;
    const engine::models::DigToolModel tool = engine::models::DigTool(1);
    engine::GameObject* held =
        AddModel(scene, "HeldTool", tool.Body, &eye->GetTransform(), {0.3f, -0.32f, 0.5f}, {-8, -12, 0}, 0.7f);
    held->GetComponent<engine::MeshRenderer>()->Layer = engine::RenderLayer::ViewModel;
    // The head hangs on the tool's body, so it takes on the body's place, tilt and 0.7 scale. The
    // layer belongs to each renderer and has to be set for the head as well.
    engine::GameObject* head = AddModel(scene, "HeldToolHead", tool.Head, &held->GetTransform(), tool.HeadOffset);
    head->GetComponent<engine::MeshRenderer>()->Layer = engine::RenderLayer::ViewModel;
  }
  // PlainHud must be on the player, whose height it reads as the depth.
  if (player) player->AddComponent<PlainHud>();
  scene.CreateObject("SceneDresser")->AddComponent<SceneDresser>();
  scene.CreateObject("HurtFlashOverlay")->AddComponent<HurtFlashOverlay>();
}

}  // namespace

game::SceneExtensions RenderExtensions() {
  game::SceneExtensions ext;
  ext.Digging.push_back(&DressDigging);
  return ext;
}

}  // namespace burrak
