#pragma once
// GameManager: starts the game scene as a continued or a new game, holds the digging-tool level
// table and the references other code reaches the player state, the ores and the terrain through, and runs
// the save sequence of the save station (a snapshot here, the writing on the save writer).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/terrain/terrain_api.h"
#include "game/core/ore_field.h"
#include "game/core/save_writer.h"
#include "game/core/scene_singleton.h"
#include "game/core/tool_level_config.h"

namespace game {

class RoleManager;

class GameManager : public SceneSingleton<GameManager> {
public:
  // Set in the scene.
  std::vector<ToolLevelConfig> ToolLevels;
  engine::terrain::TerrainMaster* TerrainMaster = nullptr;
  engine::terrain::TerrainSystem* TerrainSystem = nullptr;
  RoleManager* Role = nullptr;
  OreField* Ores = nullptr;  // the ore manager

  void Start() override { LoadGame(); }
  // Hands the outcomes of finished saves to OnSaveFinished.
  void Update() override { PollSaves(); }

  // Continue (GameConfig::IsContinue) or new game; once, when the component starts.
  void LoadGame();
  // ToolLevels[level - 1]; levels 1 to ToolLevels.size().
  const ToolLevelConfig& GetToolLevelConfig(int level) const;
  // The save station's sequence, in the frame it is asked for: a snapshot of the terrain, the role
  // record and the ore record, handed to the save writer, which writes them as one generation on
  // its worker. The outcome comes back through OnSaveFinished in a later frame. Returns false
  // when there is nothing to save (no player).
  bool SaveGame();
  // Blocks until every save asked for is written and delivers the outcomes now; the last one, or
  // nothing when no save was asked for. Tests and the runner's scripts.
  std::optional<SaveOutcome> FinishSaves();
  // Raised on the main thread when a save asked for by this game is written or has failed.
  engine::Event<const SaveOutcome&> OnSaveFinished;
  // Whether leaving now would lose something: the player state, the ores or the terrain have
  // changed since the game started or since the last save that was written (one still being
  // written, or one that failed, leaves the progress unsaved).
  bool HasUnsavedProgress() const;

  // What the last continue could not read, empty when it went well. The menu shows it.
  static const std::string& LoadFailure() { return s_LoadFailure; }
  static void ClearLoadFailure() { s_LoadFailure.clear(); }
  // Phrase names of what the last continue wants the player to know ("Save/PreviousLoaded",
  // "Save/TerrainNotRestored"); the save panel shows them once the game runs.
  const std::vector<std::string>& LoadNotices() const { return m_LoadNotices; }
  bool Started() const { return m_Started; }

  // Which set a continue would load now (the menu: to say the last save was incomplete).
  static SaveSource InspectSave();
  // A new game over a save: every file of the save, both generations and the manifest.
  static void DeleteSave();

private:
  void NewGame();
  bool ContinueGame();
  void PollSaves();
  void KeepRefusedTerrain(const std::vector<std::filesystem::path>& refused);
  // What a save keeps, in a form that tells whether it changed: the role and ore records and how
  // many terrain modifications have been asked for.
  std::string ProgressMark() const;

  bool m_Started = false;
  std::string m_SavedMark;  // ProgressMark() at the start or at the last save written
  std::vector<std::uint64_t> m_PendingSaves;
  std::vector<std::pair<std::uint64_t, std::string>> m_PendingMarks;  // a pending save's ProgressMark()
  std::vector<std::string> m_LoadNotices;
  static inline std::string s_LoadFailure;
};

}  // namespace game
