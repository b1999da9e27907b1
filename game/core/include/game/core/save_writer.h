#pragma once
// SaveWriter: writes saves on a worker thread, so the frame that saves only takes a snapshot.
//
//   main thread   Submit(snapshot)   the records and the terrain's snapshot, as they are now
//   worker        serialises, encrypts, encodes the terrain, and commits one generation through
//                 the SaveStore (writes, fsyncs, renames)
//   main thread   TakeOutcomes()     what became of each save, polled by the game manager
//
// One save is written at a time. A save submitted while another is being written waits for it;
// one submitted while an earlier one still waits replaces it (the newer state is what the player
// asked to keep), and both report the outcome of the one written. Saves never interleave.
// The writer lives as long as the program: a save that is still being written when the scene
// changes, or when the program ends normally, is finished.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/terrain/terrain_api.h"
#include "game/core/save_records.h"
#include "game/core/save_store.h"

namespace game {

struct SaveSnapshot {
  std::filesystem::path DataRoot;  // the persistent data folder
  RoleData Role;
  OreSaveData Ores;
  std::vector<engine::terrain::TerrainSaveSnapshot> Terrain;
};

enum class SaveFailure { None, NoSpace, NotWritable, Other };

struct SaveOutcome {
  std::uint64_t Id = 0;  // what Submit returned
  bool Ok = false;
  SaveFailure Failure = SaveFailure::None;
  std::string Detail;  // for the log
  SaveManifest Manifest;
};

// The localised phrase names of an outcome: "Save/Saved", "Save/FailedNoSpace", ...
const char* SaveOutcomePhrase(const SaveOutcome& outcome);
SaveFailure SaveFailureOf(int errnoValue);

class SaveWriter {
public:
  static SaveWriter& Shared();

  SaveWriter();
  // Finishes what was submitted.
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Main thread. Returns the save's id.
  std::uint64_t Submit(SaveSnapshot snapshot);
  // Main thread: outcomes that arrived since the last call, oldest first.
  std::vector<SaveOutcome> TakeOutcomes();
  // Blocks until nothing is waiting or being written (a continue, the menu, tests).
  void WaitIdle();
  bool Busy() const;

  // The file layer saves go through (a test's full disk); null puts the real one back.
  void SetFileOps(std::shared_ptr<SaveFileOps> ops);
  // Appends one line per commit, flushed before the switch: what the save holds (the crash test
  // checks every continue against it). Empty: none.
  void SetJournal(std::filesystem::path path);

private:
  struct Job {
    std::vector<std::uint64_t> Ids;
    SaveSnapshot Snapshot;
  };
  void Run();
  SaveOutcome Write(Job& job);

  mutable std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::condition_variable m_Idle;
  std::optional<Job> m_Waiting;
  bool m_Writing = false;
  bool m_Stop = false;
  std::uint64_t m_NextId = 1;
  std::vector<SaveOutcome> m_Outcomes;
  std::shared_ptr<SaveFileOps> m_Ops;
  std::filesystem::path m_Journal;
  std::thread m_Thread;
};

}  // namespace game
