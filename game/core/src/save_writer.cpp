/*
 * Saves the game on a background thread, so a caller only hands over a snapshot. Submit fills a
 * single waiting slot, Run empties it, and Write encodes the files and commits them through
 * SaveStore. The outcome then queues until TakeOutcomes collects it. m_Mutex guards the slot, the
 * writing flag, the queue, the file operations and the journal path; Run releases it while
 * writing, so Submit need not wait for the disk.
 */
#include "game/core/save_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/services/persistent_storage.h"
#include "game/core/game_config.h"

namespace game {
namespace {

// How long a save waits for the browser to keep it before it counts as failed.
constexpr std::chrono::milliseconds PushTimeout{15'000};

// The program's one writer; made on first use, finished when the program ends.
std::unique_ptr<SaveWriter> g_Shared;
std::mutex g_SharedMutex;

// Failures here are not reported, so a journal that can't be opened or written leaves the save's
// outcome unchanged.
void AppendDurable(const std::filesystem::path& path, const std::string& line) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = line + "\n";
  if (::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) ::fsync(fd);
  ::close(fd);
}

}  // namespace

// Zero maps to None, so Write has to correct a commit that failed without an errno.
SaveFailure SaveFailureOf(int e) {
  switch (e) {
    case 0:
      return SaveFailure::None;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return SaveFailure::NoSpace;
    case EROFS:
    case EACCES:
    case EPERM:
      return SaveFailure::NotWritable;
    default:
      return SaveFailure::Other;
  }
}

const char* SaveOutcomePhrase(const SaveOutcome& outcome) {
  if (outcome.Ok) return "Save/Saved";
  switch (outcome.Failure) {
    case SaveFailure::NoSpace:
      return "Save/FailedNoSpace";
    case SaveFailure::NotWritable:
      return "Save/FailedNotWritable";
    default:
      return "Save/Failed";
  }
}

// The lock keeps two threads that arrive first together from each making a writer.
SaveWriter& SaveWriter::Shared() {
  std::lock_guard<std::mutex> lock(g_SharedMutex);
  if (!g_Shared) g_Shared = std::make_unique<SaveWriter>();
  return *g_Shared;
}

SaveWriter::SaveWriter() : m_Ops(std::make_shared<SaveFileOps>()) {
  m_Thread = std::thread([this] { Run(); });
}

// A snapshot still waiting is written before the join returns, because Run checks the slot before
// it obeys m_Stop.
SaveWriter::~SaveWriter() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stop = true;
  }
  m_Wake.notify_all();
  if (m_Thread.joinable()) m_Thread.join();
}

std::uint64_t SaveWriter::Submit(SaveSnapshot snapshot) {
  std::uint64_t id = 0;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    id = m_NextId++;
    // Example: if 5 waits when 6 arrives, Ids becomes {5, 6}, only the snapshot of 6 is written,
    // and two outcomes follow.
    if (m_Waiting) {
      // Not started yet: the newer state replaces it, and both hear how it went.
      m_Waiting->Ids.push_back(id);
      m_Waiting->Snapshot = std::move(snapshot);
    } else {
      m_Waiting = Job{{id}, std::move(snapshot)};
    }
  }
  m_Wake.notify_one();
  return id;
}

std::vector<SaveOutcome> SaveWriter::TakeOutcomes() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  std::vector<SaveOutcome> out;
  // The swap leaves the queue empty, so each outcome is handed out once.
  out.swap(m_Outcomes);
  return out;
}

// Idle means the files are written. With persistent storage installed, the outcome may still be
// pending while the browser push runs.
void SaveWriter::WaitIdle() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Idle.wait(lock, [this] { return !m_Waiting && !m_Writing; });
}

bool SaveWriter::Busy() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Waiting || m_Writing;
}

void SaveWriter::SetFileOps(std::shared_ptr<SaveFileOps> ops) {
  // WaitIdle takes m_Mutex itself, so it must come before the lock below.
  WaitIdle();
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Ops = ops ? std::move(ops) : std::make_shared<SaveFileOps>();
}

void SaveWriter::SetJournal(std::filesystem::path path) {
  WaitIdle();
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Journal = std::move(path);
}

void SaveWriter::Run() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  for (;;) {
    m_Wake.wait(lock, [this] { return m_Stop || m_Waiting; });
    if (!m_Waiting) return;  // stopping, and nothing left to write
    // Emptying the slot before unlocking makes a Submit during the write start a new job instead
    // of joining this one. m_Writing is set under the same lock, so WaitIdle sees no gap between
    // the two states.
    Job job = std::move(*m_Waiting);
    m_Waiting.reset();
    m_Writing = true;
    lock.unlock();
    SaveOutcome outcome = Write(job);
    lock.lock();
    m_Writing = false;
    if (outcome.Ok && engine::PersistentStorage::Installed()) {
      // Where the folder lives in memory (a browser), a save counts once the browser has kept
      // it. The files are in place already, so a continue need not wait for that (and the main
      // thread, which the push runs on, must not).
      if (!m_Waiting) m_Idle.notify_all();
      lock.unlock();
      if (!engine::PersistentStorage::WaitPushed(PushTimeout)) {
        outcome.Ok = false;
        outcome.Failure = SaveFailure::Other;
        outcome.Detail = "the browser did not keep the save in its storage";
        engine::Log::Line("The game was not saved: ", outcome.Detail);
      }
      lock.lock();
    }
    for (std::uint64_t id : job.Ids) {
      SaveOutcome copy = outcome;
      copy.Id = id;
      m_Outcomes.push_back(std::move(copy));
    }
    if (!m_Waiting) m_Idle.notify_all();
  }
}

SaveOutcome SaveWriter::Write(Job& job) {
  std::shared_ptr<SaveFileOps> ops;
  std::filesystem::path journal;
  {
    // Run calls this with the mutex released; holding it here would deadlock. The copied pointer
    // keeps the file operations alive for the whole commit.
    std::lock_guard<std::mutex> lock(m_Mutex);
    ops = m_Ops;
    journal = m_Journal;
  }
  SaveSnapshot& s = job.Snapshot;
  SaveOutcome outcome;
  std::vector<SaveFileData> files;
  const std::string roleJson = ToJson(s.Role);
  const std::string oreJson = ToJson(s.Ores);
  engine::Log::Line(roleJson);
  engine::Log::Line(oreJson);
  files.push_back({SaveStore::CharacterName, GameConfig::EncryptDES(roleJson, GameConfig::SaveKeyText())});
  files.push_back({SaveStore::OreName, GameConfig::EncryptDES(oreJson, GameConfig::SaveKeyText())});
  for (engine::terrain::TerrainSaveSnapshot& t : s.Terrain) {
    // A missing encoder counts as a failed one. Returning here comes before the store is touched,
    // so one bad terrain means no file of this save is committed.
    std::optional<std::string> bytes = t.Encode ? t.Encode() : std::nullopt;
    if (!bytes) {
      outcome.Failure = SaveFailure::Other;
      outcome.Detail = "the terrain " + t.FileName + " could not be encoded";
      engine::Log::Line("The game was not saved: ", outcome.Detail);
      return outcome;
    }
    files.push_back({SaveStore::TerrainPrefix + t.FileName, std::move(*bytes)});
  }
  int ores = 0;
  int picked = 0;
  // Five ores with two picked up give OresInWorld 3 and BagCount 2.
  for (const OreSave& o : s.Ores.oreSave) (o.IsPickUp ? picked : ores) += 1;
  SaveStore store(s.DataRoot, *ops);
  // The scope spans the commit and is ended explicitly before Run waits for the push.
  std::optional<engine::PersistentStorage::WriteScope> hold(std::in_place);
  SaveCommitResult result = store.Commit(files, [&](const SaveManifest& m) {
    if (journal.empty()) return;
    nlohmann::json line{{"Generation", m.Generation},
                        {"Money", s.Role.Money},
                        {"OresInWorld", ores},
                        {"BagCount", picked},
                        {"Files", nlohmann::json::object()}};
    for (const SaveManifest::Entry& e : m.Files) line["Files"][e.Name] = e.Md5;
    AppendDurable(journal, line.dump());
  });
  hold.reset();
  outcome.Ok = result.Ok;
  outcome.Failure = result.Ok ? SaveFailure::None : SaveFailureOf(result.Errno);
  // A failed commit with errno 0 would otherwise carry the failure None.
  if (!result.Ok && outcome.Failure == SaveFailure::None) outcome.Failure = SaveFailure::Other;
  outcome.Detail = result.Ok ? "" : result.Detail + ": " + std::strerror(result.Errno);
  outcome.Manifest = std::move(result.Manifest);
  if (!result.Ok) engine::Log::Line("The game was not saved: ", outcome.Detail);
  return outcome;
}

}  // namespace game
