#include "game/scenes/game_scenes.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "game/audio/audio_manager.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/ore_item.h"
#include "game/core/role_manager.h"
#include "game/frontend/menu_scene.h"
#include "game/player/feedback_effects.h"
#include "game/player/hurt_flash.h"
#include "game/player/move_controller.h"
#include "game/player/player_controls.h"
#include "game/player/tool_controller.h"
#include "game/scenes/digging_layout.h"
#include "game/scenes/game_layers.h"
#include "game/scenes/terrain_host.h"
#include "game/ui/game_ui.h"
#include "game/ui/icon_pictures.h"
#include "game/world/dig_site_generator.h"
#include "game/world/dig_site_palette.h"
#include "game/world/ore_manager.h"
#include "game/world/ore_models.h"

namespace game {
namespace {

// The sound a strike at p makes: the site's material there and the depth under the undug ground.
StrikeGround StrikeGroundAt(const DigSiteGenerator& site, glm::vec3 p) {
  StrikeGround g;
  g.Depth = std::max(0.0f, site.SurfaceHeight(p.x, p.z) - p.y);
  switch (site.MaterialAt(p)) {
    case materials::Clay:
      g.Material = StrikeMaterial::Clay;
      break;
    case materials::Stone:
      g.Material = StrikeMaterial::Stone;
      break;
    case materials::DarkStone:
      g.Material = StrikeMaterial::DarkStone;
      break;
    case materials::DeepRock:
      g.Material = StrikeMaterial::DeepRock;
      break;
    case materials::Bedrock:
      g.Material = StrikeMaterial::Bedrock;
      break;
    case materials::Magma:
      g.Material = StrikeMaterial::Magma;
      break;
    default:  // grass and dirt
      g.Material = StrikeMaterial::Soil;
      break;
  }
  return g;
}

// A magma volume reaches this far past its cavern's open space, into the glowing lining.
constexpr float MagmaTouch = 0.3f;

void BuildDigging(engine::Scene& scene, GameAssets& assets, const SceneExtensions& extensions) {
  const Tuning& tune = assets.Tune;

  engine::GameObject* managerObject = scene.CreateObject(names::GameManager);
  GameManager* manager = managerObject->AddComponent<GameManager>();
  manager->ToolLevels = tune.ToolLevels;

  // The dig site. Its generator's seed is fixed: the persisted digging is kept as differences
  // from this one terrain, whatever seed scatters the ores.
  engine::GameObject* terrainObject = scene.CreateObject(names::Terrain);
  terrainObject->SetTag(GameConfig::TagGround);
  terrainObject->SetLayer(layers::Ground);
  auto* terrainCollider = terrainObject->AddComponent<engine::GeometryCollider>();
  // A level-7 drill asks for a dig every frame; the queue holds a couple of seconds of them, so
  // a busy worker delays digs instead of dropping them.
  engine::terrain::TerrainRuntimeSettings runtime;
  runtime.QueueCapacity = 128;
  auto* terrain = terrainObject->AddComponent<TerrainHost>(DigSiteParams{}, assets.TerrainWaitsEachFrame, runtime);
  terrainCollider->Geometry = &terrain->Terrain();
  terrain->m_Collider = terrainCollider;
  manager->TerrainMaster = &terrain->Runtime();
  manager->TerrainSystem = &terrain->Terrain();
  const DigSiteGenerator* site = &terrain->Generator();
  GroundHeight ground = [site](float x, float z) { return site->SurfaceHeight(x, z); };
  // The magma pockets' caverns: standing in one burns.
  for (const MagmaPocket& pocket : site->MagmaPockets())
    BuildMagmaVolume(scene, pocket.Center, pocket.Radius + MagmaTouch);

  engine::GameObject* oreObject = scene.CreateObject(names::OreManager);
  oreObject->GetTransform().SetPosition({0.0f, layout::OreFieldTop, 0.0f});
  OreManager* ores = oreObject->AddComponent<OreManager>();
  for (int i = 0; i < OreTypeCount; ++i)
    ores->m_OrePre[static_cast<std::size_t>(i)] = &assets.OreTemplates[static_cast<std::size_t>(i)];
  for (const OreRule& rule : tune.OreRules)
    ores->SpawnConfigs.push_back({rule.Type, rule.MinHeight, rule.MaxHeight, rule.Count,
                                  &assets.OreTemplates[static_cast<std::size_t>(rule.Type)]});

  // The player stands on the ground at the spawn point, facing the ore field.
  const glm::vec3 spawn{layout::SpawnPoint.x,
                        ground(layout::SpawnPoint.x, layout::SpawnPoint.z) + layout::PlayerHeight * 0.5f + 0.05f,
                        layout::SpawnPoint.z};
  PlayerParts player = BuildPlayer(scene, assets, spawn);
  player.Tools->m_TerrainRuntime = manager->TerrainMaster;
  player.Tools->m_StrikeGround = [site](glm::vec3 p) { return StrikeGroundAt(*site, p); };
  manager->Role = player.Role;
  manager->Ores = ores;
  if (engine::PhysicsWorld* physics = engine::PhysicsWorld::TryGet()) {
    // Ores and placed lamps are small: the player walks through them rather than snagging.
    physics->IgnoreLayerCollision(layers::Player, layers::Ore);
    physics->IgnoreLayerCollision(layers::Player, layers::Lamp);
    // A charge leaves the hand inside the player's capsule.
    physics->IgnoreLayerCollision(layers::Player, layers::Dynamite);
  }

  engine::GameObject* respawn = scene.CreateObject(names::RespawnPoint);
  respawn->GetTransform().SetPosition(spawn);

  BuildStations(scene, ground);
  if (engine::Renderer* renderer = engine::Renderer::TryGet()) RegisterIconPictures(renderer->Images());

  scene.CreateObject("AudioManager")->AddComponent<AudioManager>();
  scene.CreateObject(names::HurtFlash)->AddComponent<HurtFlash>();
  scene.CreateObject("FeedbackEffects")->AddComponent<FeedbackEffects>()->m_Camera = player.Camera;
  // The HUD's marker points the way to the workbench (a battery refill) when the charge runs low.
  engine::Ref<engine::Camera> eye(player.Camera);
  EnsureSettingsPanel();
  BuildGameUi(scene, {.RespawnPoint = respawn,
                      .MarkerTarget = scene.FindObject(names::Workbench),
                      .ViewportProjection =
                          [eye](const glm::vec3& world) {
                            const engine::Camera* camera = eye.Get();
                            return camera ? camera->WorldToViewportPoint(world) : glm::vec3(0.5f, 0.5f, -1.0f);
                          },
                      .Input = PlayerControls::Kit(),
                      .OpenSettings = OpenSettingsPanel});

  BuildSkyAndTerrainView(scene, terrain->Terrain(), assets.TerrainPalette, assets.Tune.Sight);

  for (const auto& extend : extensions.Digging) extend(scene, assets);
}

}  // namespace

std::shared_ptr<GameAssets> RegisterGameScenes(engine::Engine& engine, SceneExtensions extensions) {
  auto assets = std::make_shared<GameAssets>();
  assets->Tune = Tuning::Load();
  assets->TerrainPalette = DigSitePalette();
  for (int i = 0; i < OreTypeCount; ++i) {
    const OreType type = static_cast<OreType>(i);
    const float size = assets->Tune.OreSizes[static_cast<std::size_t>(i)];
    const engine::MeshPtr model = OreModel(type, size);
    assets->OreTemplates[static_cast<std::size_t>(i)] = engine::ObjectTemplate{
        std::string("Ore_") + std::string(OreTypeName(type)), [type, size, model](engine::GameObject& ore) {
          ore.SetTag(GameConfig::TagOre);
          ore.AddComponent<OreItem>(type, size);
          // The kind's model, at the ore's size. Where nothing draws (the headless runner) an
          // ore goes without: tens of thousands of them would only cost memory and time there.
          if (engine::Renderer::TryGet())
            ore.AddComponent<engine::MeshRenderer>(model, std::vector<engine::Material>{OreMaterial(type)});
        }};
  }
  BuildPlayerTemplates(*assets);
  engine.RegisterScene("Digging",
                       [assets, extensions](engine::Scene& scene) { BuildDigging(scene, *assets, extensions); });
  RegisterMenuScene(engine);
  return assets;
}

}  // namespace game
