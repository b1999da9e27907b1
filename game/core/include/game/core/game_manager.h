#pragma once
// GameManager: starts the game scene as a continued or a new game, holds the digging-tool level
// table and the references other code reaches the player state and the terrain through, and runs
// the save sequence of the save station.

#include <string>
#include <vector>

#include "engine/terrain/terrain_api.h"
#include "game/core/scene_singleton.h"
#include "game/player/tool_level_config.h"

namespace game {

class RoleManager;

class GameManager : public SceneSingleton<GameManager> {
public:
  // Set in the scene.
  std::vector<ToolLevelConfig> ToolLevels;
  engine::terrain::TerrainMaster* TerrainMaster = nullptr;
  engine::terrain::TerrainSystem* TerrainSystem = nullptr;
  RoleManager* Role = nullptr;

  void Start() override { LoadGame(); }

  // Continue (GameConfig::IsContinue) or new game; once, when the component starts.
  void LoadGame();
  // ToolLevels[level - 1]; levels 1 to ToolLevels.size().
  const ToolLevelConfig& GetToolLevelConfig(int level) const;
  // The save station's sequence: terrain, then the role file, then the ore file. False when any
  // part failed to write (what was already written stays; the next save writes it all again).
  bool SaveGame();

  // What the last continue could not read, empty when it went well. The menu shows it.
  static const std::string& LoadFailure() { return s_LoadFailure; }
  static void ClearLoadFailure() { s_LoadFailure.clear(); }
  bool Started() const { return m_Started; }

private:
  void NewGame();
  bool ContinueGame();

  bool m_Started = false;
  static inline std::string s_LoadFailure;
};

}  // namespace game
