/*
 * Starts, continues and saves a game by moving state between the scene's role, ore and terrain
 * objects and the save files. LoadGame either clears the old state for a new game or reads and
 * checks both records before applying anything. Saving takes a snapshot and a progress mark
 * together and submits the snapshot to the shared writer; PollSaves later matches the outcomes to
 * the marks by id. The mark of the last start or successful save is what tells whether there is
 * unsaved progress. Whatever reads or deletes the save files waits for the writer to be idle
 * first.
 */
#include "game/core/game_manager.h"

#include <algorithm>
#include <cassert>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/services/paths.h"
#include "game/core/game_config.h"
#include "game/core/role_manager.h"
#include "game/core/save_records.h"

namespace game {

void GameManager::LoadGame() {
  if (GameConfig::IsContinue) {
    // A refused continue leaves before the start is recorded, so a game that never began does not
    // claim to have progress to save.
    if (!ContinueGame()) return;
  } else {
    NewGame();
  }
  m_Started = true;
  // Taken after loading, so a game that has just started or been continued counts as saved.
  m_SavedMark = ProgressMark();
}

// The mark is the text of the records a save would hold plus the number of terrain changes queued
// so far. Comparing two marks finds any difference in them without a changed flag in each object,
// and digging that alters neither record still shows through the number.
std::string GameManager::ProgressMark() const {
  std::string mark = Role ? ToJson(Role->MakeSaveRecord()) : std::string();
  if (Ores) mark += ToJson(Ores->MakeSaveRecord());
  if (TerrainMaster) mark += " " + std::to_string(TerrainMaster->ModificationsQueued());
  return mark;
}

bool GameManager::HasUnsavedProgress() const { return m_Started && ProgressMark() != m_SavedMark; }

void GameManager::NewGame() {
  // Nothing of an earlier game may come back: the save's files of both generations go with the
  // terrain (the menu's confirmation has removed them already when it asked).
  DeleteSave();
  if (TerrainMaster) TerrainMaster->DeleteAllPersisted();
  if (Role) Role->Init();
  if (Ores) Ores->ScatterOres();
  if (TerrainSystem) {
    TerrainSystem->ClearRuntimeModifications();
    TerrainSystem->Initialize({true, true, true});
  }
  BURRAK_TRACE("game", {{"start", "new"}});
}

namespace {

std::string DataRoot() { return engine::Paths::PersistentDataPath(); }

}  // namespace

SaveSource GameManager::InspectSave() {
  SaveWriter::Shared().WaitIdle();
  // The store keeps a pointer to the file layer, so the layer is declared first and outlives it.
  SaveFileOps ops;
  return SaveStore(DataRoot(), ops).Inspect();
}

void GameManager::DeleteSave() {
  SaveWriter::Shared().WaitIdle();  // a save still being written would bring the files back
  SaveFileOps ops;
  SaveStore(DataRoot(), ops).DeleteAll();
}

bool GameManager::ContinueGame() {
  // A save of the game just left may still be being written.
  SaveWriter::Shared().WaitIdle();
  // The set is chosen, read and checked before anything is applied, so a broken save starts
  // nothing from half a record and leaves the files and the persisted terrain as they are.
  SaveFileOps ops;
  SaveStore store(DataRoot(), ops);
  SaveLoadSet set = store.Select();
  std::string error = set.Error;
  std::optional<RoleData> role;
  std::optional<OreSaveData> ores;
  // With no set to load, both records stay empty and the store's own error reaches the common
  // failure path below.
  if (set.Source != SaveSource::None) {
    std::string why;
    role = RoleDataFromJson(DecodeSaveText(set.Role), &why);
    if (!role) error = DescribeRefusal(SaveStore::CharacterName, why);
    // The ores are parsed only after the role was accepted, so the error names the first file that
    // was refused.
    if (role) {
      ores = OreSaveDataFromJson(DecodeSaveText(set.Ores), &why);
      if (!ores) error = DescribeRefusal(SaveStore::OreName, why);
    }
  }
  if (!role || !ores) {
    s_LoadFailure = "The saved game could not be read (" + error + ")";
    engine::Log::Line(s_LoadFailure);
    BURRAK_TRACE("game", {{"start", "failed"}, {"error", s_LoadFailure}});
    // Back to the menu, which tells the player; the game scene is not started.
    engine::Engine& engine = engine::Engine::Get();
    if (engine.HasScene("MenuUI")) engine.LoadSceneAsync("MenuUI");
    return false;
  }
  // The failure text is cleared only once the load is certain to go ahead; until then it is there
  // for the menu to show.
  s_LoadFailure.clear();
  m_LoadNotices.clear();
  // When the previous set is used, Error still says why the current one was turned down.
  if (set.Source == SaveSource::Previous) {
    engine::Log::Line("The last save was incomplete (", set.Error, "); the one before it was loaded");
    m_LoadNotices.push_back("Save/PreviousLoaded");
  }
  if (TerrainMaster) {
    std::vector<std::filesystem::path> refused;
    // The folder is empty when the chosen set lists no terrain files; the terrain then loads in
    // its usual way.
    if (set.TerrainFolder.empty())
      TerrainMaster->LoadAll();
    else
      TerrainMaster->LoadAllFrom(set.TerrainFolder, &refused);
    // A refused terrain file does not stop the continue: the role and ores are still loaded, and
    // the player gets a notice.
    if (!refused.empty()) {
      KeepRefusedTerrain(refused);
      m_LoadNotices.push_back("Save/TerrainNotRestored");
    }
  }
  if (Role) Role->Load(*role);
  if (Ores) Ores->Load(*ores);
  nlohmann::json files = nlohmann::json::object();
  for (const SaveManifest::Entry& e : set.Manifest.Files) files[e.Name] = e.Md5;
  BURRAK_TRACE("game", {{"start", "continue"},
                        {"generation", SaveSourceName(set.Source)},
                        {"files", std::move(files)},
                        {"notices", m_LoadNotices},
                        {"Money", Role ? Role->Money() : 0},
                        {"OresInWorld", Ores ? Ores->OresInWorld() : 0},
                        {"BagCount", Role ? Role->BagCount() : 0}});
  return true;
}

void GameManager::KeepRefusedTerrain(const std::vector<std::filesystem::path>& refused) {
  // Kept aside where no save writes, so what the player dug is not lost to the next save.
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(DataRoot()) / SaveStore::FolderName / "Refused";
  std::error_code ec;
  fs::create_directories(folder, ec);
  for (const fs::path& file : refused) {
    fs::path to = folder / file.filename();
    // An earlier copy is not overwritten: with a.bin and a-1.bin already there, the next one
    // becomes a-2.bin.
    for (int n = 1; fs::exists(to, ec); ++n) to = folder / (file.stem().string() + "-" + std::to_string(n) + ".bin");
    fs::copy_file(file, to, ec);
    engine::Log::Line("The terrain file ", file.string(), " could not be used; kept as ", to.string(),
                      ec ? " (the copy failed: " + ec.message() + ")" : std::string());
  }
}

const ToolLevelConfig& GameManager::GetToolLevelConfig(int level) const {
  // Levels count from 1, so level 1 is ToolLevels[0]. Keeping the level in range is the caller's
  // duty, as assert does nothing when NDEBUG is defined.
  assert(level >= 1 && level <= static_cast<int>(ToolLevels.size()));
  return ToolLevels[static_cast<std::size_t>(level - 1)];
}

// True means only that the save was submitted. Whether it reached the disk is reported later
// through OnSaveFinished, when PollSaves or FinishSaves runs.
bool GameManager::SaveGame() {
  if (!Role) return false;
  SaveSnapshot snapshot;
  snapshot.DataRoot = DataRoot();
  snapshot.Role = Role->MakeSaveRecord();
  if (Ores) snapshot.Ores = Ores->MakeSaveRecord();
  if (TerrainMaster) snapshot.Terrain = TerrainMaster->SnapshotAll();
  // Taken in the same call as the snapshot, so it describes what is being saved. Anything the
  // player does while the file is written makes the current mark differ and stays unsaved
  // progress.
  std::string mark = ProgressMark();
  const std::uint64_t id = SaveWriter::Shared().Submit(std::move(snapshot));
  m_PendingSaves.push_back(id);
  m_PendingMarks.emplace_back(id, std::move(mark));
  BURRAK_TRACE("save", {{"state", "writing"}, {"id", id}});
  return true;
}

void GameManager::PollSaves() {
  if (m_PendingSaves.empty()) return;
  for (const SaveOutcome& outcome : SaveWriter::Shared().TakeOutcomes()) {
    auto mine = std::find(m_PendingSaves.begin(), m_PendingSaves.end(), outcome.Id);
    if (mine == m_PendingSaves.end()) continue;  // asked for by a game that has been left
    // The lists and the saved mark are brought up to date before the event fires, so a handler
    // that asks for unsaved progress or submits another save sees the new state.
    m_PendingSaves.erase(mine);
    const auto marked = std::find_if(m_PendingMarks.begin(), m_PendingMarks.end(),
                                     [&outcome](const auto& m) { return m.first == outcome.Id; });
    if (marked != m_PendingMarks.end()) {
      // After a failed save the old mark stays, and the progress still counts as unsaved.
      if (outcome.Ok) m_SavedMark = std::move(marked->second);
      m_PendingMarks.erase(marked);
    }
    if (engine::Trace::Enabled()) {
      nlohmann::json e{{"ok", outcome.Ok}, {"id", outcome.Id}, {"phrase", SaveOutcomePhrase(outcome)}};
      if (!outcome.Ok) e["error"] = outcome.Detail;
      engine::Trace::Emit("save", std::move(e));
    }
    if (!outcome.Ok) engine::Log::Line("The game could not be saved: ", outcome.Detail);
    OnSaveFinished.Invoke(outcome);
  }
}

// Blocks until the writer is done, then delivers the outcomes at once instead of at the next poll.
// The other subscribers hear of them as usual; the caller gets the last one, or nothing when no
// save was pending.
std::optional<SaveOutcome> GameManager::FinishSaves() {
  if (m_PendingSaves.empty()) return std::nullopt;
  SaveWriter::Shared().WaitIdle();
  std::optional<SaveOutcome> last;
  const int id = OnSaveFinished.Subscribe([&last](const SaveOutcome& o) { last = o; });
  PollSaves();
  // The handler refers to a local variable, so it has to be gone before this returns.
  OnSaveFinished.Unsubscribe(id);
  return last;
}

}  // namespace game
