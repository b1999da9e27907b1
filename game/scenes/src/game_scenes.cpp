#include "game/scenes/game_scenes.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/audio/audio_manager.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/player/move_controller.h"
#include "game/player/tool_controller.h"
#include "game/frontend/menu_scene.h"
#include "game/ui/game_ui.h"
#include "game/world/ore_item.h"
#include "game/world/ore_manager.h"

namespace game {
namespace {

void BuildDigging(engine::Scene& scene, GameAssets& assets, const SceneExtensions& extensions) {
  const Tuning& tune = assets.Tune;

  engine::GameObject* managerObject = scene.CreateObject(names::GameManager);
  GameManager* manager = managerObject->AddComponent<GameManager>();
  manager->ToolLevels = tune.ToolLevels;

  engine::GameObject* oreObject = scene.CreateObject(names::OreManager);
  OreManager* ores = oreObject->AddComponent<OreManager>();
  for (int i = 0; i < OreTypeCount; ++i) ores->m_OrePre[static_cast<std::size_t>(i)] = &assets.OreTemplates[static_cast<std::size_t>(i)];
  for (const OreRule& rule : tune.OreRules)
    ores->SpawnConfigs.push_back(
        {rule.Type, rule.MinHeight, rule.MaxHeight, rule.Count, &assets.OreTemplates[static_cast<std::size_t>(rule.Type)]});

  engine::GameObject* player = scene.CreateObject(names::Player);
  player->SetTag("Player");
  player->GetTransform().SetPosition({0.0f, 2.0f, -8.0f});
  RoleManager* role = player->AddComponent<RoleManager>();
  role->m_MoveController = player->AddComponent<MoveController>();
  role->m_ToolController = player->AddComponent<ToolController>();
  role->m_InventoryCapacities = tune.InventoryCapacities;
  role->m_BatteryCapacities = tune.BatteryCapacities;
  role->m_JetpackSpeeds = tune.JetpackSpeeds;
  engine::GameObject* arrow = scene.CreateObject(names::TipsArrow, &player->GetTransform());
  arrow->SetActive(false);
  role->m_TipsArrow = arrow;
  manager->Role = role;

  engine::GameObject* respawn = scene.CreateObject(names::RespawnPoint);
  respawn->GetTransform().SetPosition({0.0f, 2.0f, -8.0f});

  scene.CreateObject("AudioManager")->AddComponent<AudioManager>();
  BuildGameUi(scene, {.RespawnPoint = respawn});

  for (const auto& extend : extensions.Digging) extend(scene, assets);
}

}  // namespace

std::shared_ptr<GameAssets> RegisterGameScenes(engine::Engine& engine, SceneExtensions extensions) {
  auto assets = std::make_shared<GameAssets>();
  assets->Tune = Tuning::Load();
  for (int i = 0; i < OreTypeCount; ++i) {
    const OreType type = static_cast<OreType>(i);
    const float size = assets->Tune.OreSizes[static_cast<std::size_t>(i)];
    assets->OreTemplates[static_cast<std::size_t>(i)] = engine::ObjectTemplate{
        std::string("Ore_") + std::string(OreTypeName(type)), [type, size](engine::GameObject& ore) {
          ore.SetTag(GameConfig::TagOre);
          ore.AddComponent<OreItem>(type, size);
        }};
  }
  engine.RegisterScene("Digging", [assets, extensions](engine::Scene& scene) { BuildDigging(scene, *assets, extensions); });
  RegisterMenuScene(engine);
  return assets;
}

}  // namespace game
