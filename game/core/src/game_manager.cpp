#include "game/core/game_manager.h"

#include <cassert>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "game/core/game_config.h"
#include "game/core/role_manager.h"
#include "game/world/ore_manager.h"

namespace game {

void GameManager::LoadGame() {
  if (GameConfig::IsContinue) {
    if (!ContinueGame()) return;
  } else {
    NewGame();
  }
  m_Started = true;
}

void GameManager::NewGame() {
  if (TerrainMaster) TerrainMaster->DeleteAllPersisted();
  if (Role) Role->Init();
  OreManager::Inst().ScatterOres();
  if (TerrainSystem) {
    TerrainSystem->ClearRuntimeModifications();
    TerrainSystem->Initialize({true, true, true});
  }
  engine::Trace::Emit("game", {{"start", "new"}});
}

bool GameManager::ContinueGame() {
  // Both files are read and checked before anything is applied, so a broken save starts nothing
  // from half a record and leaves the files and the persisted terrain as they are.
  std::string error;
  std::optional<std::string> roleText = ReadSaveFile(GameConfig::CharacterPath(), &error);
  std::optional<RoleData> role = roleText ? RoleDataFromJson(*roleText, &error) : std::nullopt;
  std::optional<OreSaveData> ores;
  if (role) {
    std::optional<std::string> oreText = ReadSaveFile(GameConfig::OreSavePath(), &error);
    ores = oreText ? OreSaveDataFromJson(*oreText, &error) : std::nullopt;
  }
  if (!role || !ores) {
    s_LoadFailure = "The saved game could not be read (" + error + ")";
    engine::Log::Line(s_LoadFailure);
    engine::Trace::Emit("game", {{"start", "failed"}, {"error", s_LoadFailure}});
    // Back to the menu, which tells the player; the game scene is not started.
    engine::Engine& engine = engine::Engine::Get();
    if (engine.HasScene("MenuUI")) engine.LoadSceneAsync("MenuUI");
    return false;
  }
  s_LoadFailure.clear();
  if (TerrainMaster) TerrainMaster->LoadAll();
  if (Role) Role->Load(*role);
  OreManager::Inst().Load(*ores);
  engine::Trace::Emit("game", {{"start", "continue"}});
  return true;
}

const ToolLevelConfig& GameManager::GetToolLevelConfig(int level) const {
  assert(level >= 1 && level <= static_cast<int>(ToolLevels.size()));
  return ToolLevels[static_cast<std::size_t>(level - 1)];
}

bool GameManager::SaveGame() {
  // The terrain persistence writes under its own folder; the save files need theirs.
  std::error_code ec;
  std::filesystem::create_directories(GameConfig::SaveFolder(), ec);
  bool ok = true;
  if (TerrainMaster) ok = TerrainMaster->PersistAll() && ok;
  if (Role) ok = Role->Save() && ok;
  ok = OreManager::Inst().Save() && ok;
  engine::Trace::Emit("save", {{"ok", ok}});
  if (!ok) engine::Log::Line("The game could not be saved completely");
  return ok;
}

}  // namespace game
