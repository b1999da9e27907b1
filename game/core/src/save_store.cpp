/*
 * Keeps the current and the previous save on disk and replaces them in an order that lets an
 * interrupted save fall back to the one before it. A manifest lists each set's files with size and
 * MD5, and a set counts as whole only when all of them match. Commit gives the current files
 * second names in the previous folder, writes the new ones under temporary names, then renames
 * them into place with the manifest last. Select reads back in the order current, previous, or
 * plain files where no manifest exists. Commit's changes go through SaveFileOps, for which
 * FaultyFileOps can stand in to imitate a full or read-only disk.
 */
#include "game/core/save_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/side_threads.h"
#include "engine/services/files.h"
#include "engine/services/json_limits.h"
#include "engine/services/md5.h"
#include "engine/services/persistent_storage.h"

namespace game {
namespace {

namespace fs = std::filesystem;

constexpr const char* TempSuffix = ".saving";
constexpr std::size_t MaxManifestBytes = 64u << 10;

// Only a suffix is added, so the temporary file lies in its target's folder and the later rename
// stays within one file system.
fs::path Temp(const fs::path& path) {
  fs::path t = path;
  t += TempSuffix;
  return t;
}

// Searching backwards from position 0 can match only at the very start, which makes this a prefix
// test.
bool IsTerrain(std::string_view name) { return name.rfind(SaveStore::TerrainPrefix, 0) == 0; }

// A manifest name is one of ours: no way out of the save folders.
bool IsSafeName(std::string_view name) {
  if (name == SaveStore::CharacterName || name == SaveStore::OreName) return true;
  if (!IsTerrain(name)) return false;
  std::string_view file = name.substr(std::string_view(SaveStore::TerrainPrefix).size());
  if (file.empty() || file.size() > 100) return false;
  // The allowed characters include no path separator, and the last check refuses a leading dot, so
  // neither a subfolder nor ".." can be named.
  for (char c : file)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
          c == '.'))
      return false;
  return file.front() != '.';
}

// The whole file; error says why not ("is too large" for a file over the limit).
std::optional<std::string> ReadWhole(const fs::path& path, std::size_t limit, std::string_view name,
                                     std::string* error) {
  std::error_code ec;
  // The size is asked for first so that a missing file and an oversized one get different
  // messages, and so that an oversized one is not loaded at all.
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    if (error) *error = std::string(name) + " is missing";
    return std::nullopt;
  }
  if (size > limit) {
    if (error) *error = std::string(name) + " is too large";
    return std::nullopt;
  }
  // The limit is passed again because the file may have grown since its size was read.
  std::optional<std::string> bytes = engine::ReadFile(path, limit);
  if (!bytes && error) *error = std::string(name) + " cannot be read";
  return bytes;
}

std::size_t LimitOf(std::string_view name) {
  return IsTerrain(name) ? SaveStore::MaxTerrainBytes : SaveStore::MaxRecordBytes;
}

int CopyFile(SaveFileOps& ops, const fs::path& from, const fs::path& to) {
  std::optional<std::string> bytes = engine::ReadFile(from, SaveStore::MaxTerrainBytes);
  if (!bytes) return EIO;
  // Written through the given file layer, so the copy is flushed like any other save file.
  return ops.WriteDurable(to, *bytes);
}

}  // namespace

// ---- the real file layer ----

int SaveFileOps::WriteDurable(const fs::path& path, std::string_view bytes) {
  // Returns 0 or an errno value, as the other operations do. An existing file is emptied on
  // opening, so a file that must survive a failed write has to be written under another name
  // first, as Commit does.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  int error = 0;
  while (left > 0) {
    // write may take fewer bytes than it was given, so the loop goes on from where it stopped; an
    // interrupted call is simply repeated.
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // The contents must be on disk before a rename gives them their final name; otherwise a power
  // cut could leave the new name on an empty or partial file.
  if (!error && ::fsync(fd) != 0) error = errno;
  // The file is closed whatever happened before, but the first error is the one reported.
  if (::close(fd) != 0 && !error) error = errno;
  return error;
}

int SaveFileOps::Rename(const fs::path& from, const fs::path& to) {
  // rename replaces an existing target in one step, so a reader finds either the old file or the
  // new one. The switch in Commit depends on this.
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Gives a file a second name without copying its data. link refuses a name that exists, so the old
// one is removed first. When a new file is later renamed over the first name, the second still
// leads to the old contents; this is how the previous set survives the switch.
int SaveFileOps::Link(const fs::path& from, const fs::path& to) {
  ::unlink(to.c_str());
  if (::link(from.c_str(), to.c_str()) == 0) return 0;
  const int error = errno;
  // A copy would meet these errors as well, so they are returned at once. Others, such as EPERM or
  // EXDEV, lead to the copy.
  if (error == ENOENT || error == EROFS || error == ENOSPC || error == EDQUOT) return error;
  return CopyFile(*this, from, to);  // a file system without hard links
}

int SaveFileOps::Remove(const fs::path& path) {
  // A file that is already gone counts as removed, so cleaning up needs no check beforehand.
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return 0;
  return errno;
}

int SaveFileOps::MakeFolder(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return ec ? (ec.value() ? ec.value() : EIO) : 0;
}

// Flushing a file does not flush its name. A rename is sure to outlast a power cut only when the
// folder that holds the name has been flushed too.
void SaveFileOps::SyncFolder(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// ---- a file layer with faults ----

int FaultyFileOps::WriteDurable(const fs::path& path, std::string_view bytes) {
  if (ReadOnly) return EROFS;
  // Commit writes several files at the same time, and they all draw on one budget.
  std::lock_guard<std::mutex> lock(m_Mutex);
  // A negative budget means no limit. With 100 bytes left, a write of 60 leaves 40; a second write
  // of 60 then puts down 40 bytes, sets the budget to 0 and reports ENOSPC.
  if (WriteBudget >= 0) {
    if (static_cast<std::int64_t>(bytes.size()) > WriteBudget) {
      // The disk fills part of the way through, as a real one would.
      SaveFileOps::WriteDurable(path, bytes.substr(0, static_cast<std::size_t>(WriteBudget)));
      WriteBudget = 0;
      return ENOSPC;
    }
    WriteBudget -= static_cast<std::int64_t>(bytes.size());
  }
  return SaveFileOps::WriteDurable(path, bytes);
}

int FaultyFileOps::Rename(const fs::path& from, const fs::path& to) {
  return ReadOnly ? EROFS : SaveFileOps::Rename(from, to);
}

int FaultyFileOps::Link(const fs::path& from, const fs::path& to) {
  return ReadOnly ? EROFS : SaveFileOps::Link(from, to);
}

int FaultyFileOps::Remove(const fs::path& path) {
  if (!ReadOnly) return SaveFileOps::Remove(path);
  std::error_code ec;
  // Removing what is not there succeeds on a read-only disk too, just as in the real layer.
  return fs::exists(path, ec) ? EROFS : 0;
}

int FaultyFileOps::MakeFolder(const fs::path& path) {
  std::error_code ec;
  if (ReadOnly) return fs::is_directory(path, ec) ? 0 : EROFS;
  return SaveFileOps::MakeFolder(path);
}

// ---- the manifest ----

const SaveManifest::Entry* SaveManifest::Find(std::string_view name) const {
  // The pointer leads into Files, so it holds only until that list changes. Null means the name is
  // not listed.
  for (const Entry& e : Files)
    if (e.Name == name) return &e;
  return nullptr;
}

// The keys have a fixed order and the entries keep that of Files, so equal manifests give equal
// text. AlreadyKept compares them that way.
std::string ToJson(const SaveManifest& manifest) {
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const SaveManifest::Entry& e : manifest.Files)
    files.push_back(nlohmann::ordered_json{{"Name", e.Name}, {"Size", e.Size}, {"MD5", e.Md5}});
  nlohmann::ordered_json j{{"Generation", manifest.Generation}, {"Files", std::move(files)}};
  return j.dump();
}

std::optional<SaveManifest> SaveManifestFromJson(std::string_view text, std::string* error) {
  auto fail = [error](const char* why) -> std::optional<SaveManifest> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::optional<nlohmann::json> doc = engine::ParseJsonLimited(text, nullptr, 4);
  if (!doc || !doc->is_object()) return fail("the save manifest is not a manifest");
  SaveManifest m;
  auto gen = doc->find("Generation");
  auto files = doc->find("Files");
  // Only unsigned whole numbers pass, so a negative or fractional value is refused here instead of
  // being converted.
  if (gen == doc->end() || !gen->is_number_unsigned() || files == doc->end() || !files->is_array())
    return fail("the save manifest is not a manifest");
  m.Generation = gen->get<std::uint64_t>();
  for (const nlohmann::json& f : *files) {
    if (!f.is_object()) return fail("the save manifest is not a manifest");
    auto name = f.find("Name");
    auto size = f.find("Size");
    auto md5 = f.find("MD5");
    if (name == f.end() || !name->is_string() || size == f.end() || !size->is_number_unsigned() || md5 == f.end() ||
        !md5->is_string())
      return fail("the save manifest is not a manifest");
    SaveManifest::Entry e{name->get<std::string>(), size->get<std::uint64_t>(), md5->get<std::string>()};
    // Looking the name up among the entries read so far also refuses one that is listed twice.
    if (!IsSafeName(e.Name) || m.Find(e.Name)) return fail("the save manifest names a file that is not a save file");
    m.Files.push_back(std::move(e));
  }
  // Both records are required; terrain files are optional.
  if (!m.Find(SaveStore::CharacterName) || !m.Find(SaveStore::OreName))
    return fail("the save manifest lacks a save file");
  return m;
}

const char* SaveSourceName(SaveSource source) {
  switch (source) {
    case SaveSource::Current:
      return "current";
    case SaveSource::Previous:
      return "previous";
    case SaveSource::Legacy:
      return "legacy";
    case SaveSource::None:
      break;
  }
  return "none";
}

// ---- the store ----

SaveStore::SaveStore(fs::path dataRoot, SaveFileOps& ops) : m_Root(std::move(dataRoot)), m_Ops(&ops) {}

fs::path SaveStore::CurrentPath(std::string_view name) const {
  // Terrain files stay under the data root, where the terrain kit has them; the records and the
  // manifest go into the save folder. The previous set keeps both kinds together in its own
  // folder.
  return IsTerrain(name) ? m_Root / fs::path(name) : Folder() / fs::path(name);
}

fs::path SaveStore::PreviousPath(std::string_view name) const { return Folder() / PreviousName / fs::path(name); }

void SaveStore::RemoveTemps() {
  for (const fs::path& dir :
       {Folder(), Folder() / PreviousName, m_Root / "Terrain", Folder() / PreviousName / "Terrain"}) {
    std::error_code ec;
    // With an error code passed in, a folder that does not exist gives an empty loop rather than
    // an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
      const std::string file = entry.path().filename().string();
      // Ours (".saving") and those of the single-file writer (".tmp<pid>_<n>").
      const bool temp = file.find(TempSuffix) != std::string::npos || file.find(".tmp") != std::string::npos;
      if (temp && entry.is_regular_file(ec)) m_Ops->Remove(entry.path());
    }
  }
}

// When bytes is given, it receives the contents in manifest order, so the caller uses exactly what
// was checked and need not read the files again. After a failure it may hold the first few files.
bool SaveStore::Verify(const SaveManifest& manifest, bool previous, std::vector<std::string>* bytes,
                       std::string* error) const {
  for (const SaveManifest::Entry& e : manifest.Files) {
    const fs::path path = previous ? PreviousPath(e.Name) : CurrentPath(e.Name);
    std::optional<std::string> data = ReadWhole(path, LimitOf(e.Name), e.Name, error);
    if (!data) return false;
    // The size is compared first, which spares hashing a file of the wrong length.
    if (data->size() != e.Size || engine::Md5Hex(*data) != e.Md5) {
      if (error) *error = e.Name + " does not match the save it belongs to";
      return false;
    }
    if (bytes) bytes->push_back(std::move(*data));
  }
  return true;
}

// The mere existence of a current manifest rules out the plain-file path. After an interrupted
// switch the records may come from two different saves, and without that rule they would be taken
// for an older save and loaded together.
SaveLoadSet SaveStore::Select() const {
  SaveLoadSet out;
  std::error_code ec;
  const fs::path manifestPath = CurrentPath(ManifestName);
  auto take = [this, &out](const SaveManifest& m, bool previous, std::vector<std::string>& bytes) {
    out.Manifest = m;
    // Entry i of the manifest belongs to bytes[i]. Of terrain files only the folder is passed on,
    // as the terrain reads them itself.
    for (std::size_t i = 0; i < m.Files.size(); ++i) {
      const std::string& name = m.Files[i].Name;
      if (name == CharacterName)
        out.Role = std::move(bytes[i]);
      else if (name == OreName)
        out.Ores = std::move(bytes[i]);
      else
        out.TerrainFolder = (previous ? PreviousPath(name) : CurrentPath(name)).parent_path();
    }
  };
  if (fs::exists(manifestPath, ec)) {
    std::string why;
    std::optional<std::string> text = ReadWhole(manifestPath, MaxManifestBytes, ManifestName, &why);
    std::optional<SaveManifest> current = text ? SaveManifestFromJson(*text, &why) : std::nullopt;
    std::vector<std::string> bytes;
    if (current && Verify(*current, false, &bytes, &why)) {
      out.Source = SaveSource::Current;
      take(*current, false, bytes);
      return out;
    }
    // Kept even when the previous set is then used, so the caller can say why.
    out.Error = why;
    std::string previousWhy;
    text = ReadWhole(PreviousPath(ManifestName), MaxManifestBytes, ManifestName, &previousWhy);
    std::optional<SaveManifest> previous = text ? SaveManifestFromJson(*text, &previousWhy) : std::nullopt;
    // The failed check may have left contents of the current set here, which would shift every
    // index for the previous one.
    bytes.clear();
    if (previous && Verify(*previous, true, &bytes, &previousWhy)) {
      out.Source = SaveSource::Previous;
      take(*previous, true, bytes);
      return out;
    }
    out.Error = "the last save is incomplete (" + why + ") and there is no whole one before it";
    return out;
  }
  // An older save, or one another tool made: the files as they stand, the terrain where the kit keeps it.
  std::string why;
  std::optional<std::string> role = ReadWhole(CurrentPath(CharacterName), MaxRecordBytes, CharacterName, &why);
  std::optional<std::string> ores =
      role ? ReadWhole(CurrentPath(OreName), MaxRecordBytes, OreName, &why) : std::nullopt;
  if (!role || !ores) {
    out.Error = why;
    return out;
  }
  out.Source = SaveSource::Legacy;
  // A manifest is made up for the loaded records so that callers find their sums in the same place
  // as for a newer save.
  out.Manifest.Files.push_back({CharacterName, role->size(), engine::Md5Hex(*role)});
  out.Manifest.Files.push_back({OreName, ores->size(), engine::Md5Hex(*ores)});
  out.Role = std::move(*role);
  out.Ores = std::move(*ores);
  out.TerrainFolder = m_Root / "Terrain";
  return out;
}

// Tells Commit whether the files in place are worth keeping as the previous set. It judges the
// current files as Select does but never turns to the previous ones, and it does not return their
// contents.
std::optional<SaveManifest> SaveStore::WholeCurrentSet() const {
  std::error_code ec;
  const fs::path manifestPath = CurrentPath(ManifestName);
  if (fs::exists(manifestPath, ec)) {
    std::optional<std::string> text = ReadWhole(manifestPath, MaxManifestBytes, ManifestName, nullptr);
    std::optional<SaveManifest> m = text ? SaveManifestFromJson(*text) : std::nullopt;
    if (m && Verify(*m, false, nullptr, nullptr)) return m;
    return std::nullopt;  // interrupted: the previous set stays what it is
  }
  // An older save without a manifest: its two files (and the kit's terrain files) as they are.
  SaveManifest m;
  for (const char* name : {CharacterName, OreName}) {
    std::optional<std::string> bytes = ReadWhole(CurrentPath(name), MaxRecordBytes, name, nullptr);
    if (!bytes) return std::nullopt;
    m.Files.push_back({name, bytes->size(), engine::Md5Hex(*bytes)});
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(m_Root / "Terrain", ec)) {
    const std::string file = entry.path().filename().string();
    const std::string name = std::string(TerrainPrefix) + file;
    if (entry.path().extension() != ".bin" || !IsSafeName(name) || !entry.is_regular_file(ec)) continue;
    std::optional<std::string> bytes = ReadWhole(entry.path(), MaxTerrainBytes, name, nullptr);
    // A terrain file that cannot be read is left out of the set, whereas a missing record above
    // means there is no set at all.
    if (bytes) m.Files.push_back({name, bytes->size(), engine::Md5Hex(*bytes)});
  }
  return m;
}

// True when the previous folder already holds this very set, as after a commit that kept it and
// then failed before the switch. The files are verified too, since an equal manifest alone does
// not show that they are intact.
bool SaveStore::AlreadyKept(const SaveManifest& manifest) const {
  std::optional<std::string> text = ReadWhole(PreviousPath(ManifestName), MaxManifestBytes, ManifestName, nullptr);
  std::optional<SaveManifest> kept = text ? SaveManifestFromJson(*text) : std::nullopt;
  return kept && ToJson(*kept) == ToJson(manifest) && Verify(*kept, true, nullptr, nullptr);
}

namespace {

// Runs the operations side by side (their fsyncs overlap) and returns the first failure.
int RunTogether(std::vector<std::function<int()>> ops, std::size_t* failed = nullptr) {
  // Each operation has its own slot, sized in advance, so the threads need no lock.
  std::vector<int> results(ops.size(), 0);
  engine::SideThreads threads;
  for (std::size_t i = 1; i < ops.size(); ++i) threads.Start([&ops, &results, i] { results[i] = ops[i](); });
  // The first operation runs on the calling thread, so a single one starts no thread.
  if (!ops.empty()) results[0] = ops[0]();
  // The threads refer to ops and results, which are locals, so they must all have ended before
  // this returns.
  threads.JoinAll();
  // The first failure is the first in list order, not in time; its index lets the caller name the
  // file.
  for (std::size_t i = 0; i < results.size(); ++i)
    if (results[i]) {
      if (failed) *failed = i;
      return results[i];
    }
  return 0;
}

}  // namespace

// Temporary names depend only on the target, so two commits must not run on one folder at the same
// time. A failure before the renames of step 3 leaves the current files as they were. The result
// carries the errno value and a text for the log.
SaveCommitResult SaveStore::Commit(const std::vector<SaveFileData>& files,
                                   const std::function<void(const SaveManifest&)>& beforeSwitch) {
  SaveCommitResult result;
  auto fail = [&result](int e, std::string detail) {
    result.Ok = false;
    result.Errno = e;
    result.Detail = std::move(detail);
    return result;
  };
  // Names are checked before the disk is touched, by the rule the manifest reader applies; a set
  // with any other name could be written but not loaded.
  for (const SaveFileData& f : files)
    if (!IsSafeName(f.Name)) return fail(EINVAL, "not a save file name: " + f.Name);
  RemoveTemps();
  const fs::path previousFolder = Folder() / PreviousName;
  const fs::path manifestPath = CurrentPath(ManifestName);
  const fs::path previousManifest = PreviousPath(ManifestName);
  if (int e = m_Ops->MakeFolder(Folder())) return fail(e, "cannot make " + Folder().string());
  bool terrain = false;
  for (const SaveFileData& f : files)
    if (IsTerrain(f.Name) && !terrain) {
      terrain = true;
      if (int e = m_Ops->MakeFolder(m_Root / "Terrain")) return fail(e, "cannot make the terrain folder");
    }

  // 1. The current set, when whole, is to be kept as the previous one: the previous set stops
  //    counting (its manifest goes) and gets second names of the current files. When the current
  //    set is not whole (a save was interrupted), the previous set is still the last whole one.
  std::optional<SaveManifest> current = WholeCurrentSet();
  std::uint64_t generation = 0;
  // False in two cases, when the current set is not whole and when it was kept by an earlier
  // attempt. In both the previous folder holds the set to fall back on and is left alone.
  const bool keep = current && !AlreadyKept(*current);
  bool previousTerrain = false;
  if (current) generation = current->Generation;
  // When the current set is broken, the number comes from the previous manifest. If that says 6,
  // the interrupted save was 7, so generation becomes 7 and the new save is 8.
  if (!current)
    if (std::optional<std::string> text = ReadWhole(previousManifest, MaxManifestBytes, ManifestName, nullptr))
      if (std::optional<SaveManifest> previous = SaveManifestFromJson(*text)) generation = previous->Generation + 1;
  if (keep) {
    if (int e = m_Ops->MakeFolder(previousFolder)) return fail(e, "cannot make " + previousFolder.string());
    // The manifest goes before the first file is replaced, so a half-filled previous folder is
    // never taken for a whole set. Meanwhile the current set is complete and can be loaded.
    if (int e = m_Ops->Remove(previousManifest)) return fail(e, "cannot replace the previous save");
    for (const SaveManifest::Entry& entry : current->Files) {
      const fs::path to = PreviousPath(entry.Name);
      if (IsTerrain(entry.Name) && !previousTerrain) {
        previousTerrain = true;
        if (int e = m_Ops->MakeFolder(to.parent_path())) return fail(e, "cannot make " + to.parent_path().string());
      }
      if (int e = m_Ops->Link(CurrentPath(entry.Name), to)) return fail(e, "cannot keep " + entry.Name);
    }
  }

  // 2. The new files beside the old ones and the manifests, written and flushed side by side.
  SaveManifest next;
  next.Generation = generation + 1;
  std::vector<fs::path> written;
  std::vector<std::string> what;
  std::vector<std::function<int()>> writes;
  const std::string nextText = [&] {
    for (const SaveFileData& f : files) next.Files.push_back({f.Name, f.Bytes.size(), engine::Md5Hex(f.Bytes)});
    return ToJson(next);
  }();
  // Both manifest texts are finished before any write starts, because the tasks below only refer
  // to them.
  const std::string keptText = keep ? ToJson(*current) : std::string();
  if (keep) {
    written.push_back(Temp(previousManifest));
    what.push_back("the previous save's manifest");
    // The path is copied into the task, since written may move its elements as it grows.
    writes.push_back([this, path = written.back(), &keptText] { return m_Ops->WriteDurable(path, keptText); });
  }
  for (const SaveFileData& f : files) {
    written.push_back(Temp(CurrentPath(f.Name)));
    what.push_back(f.Name);
    writes.push_back([this, path = written.back(), &f] { return m_Ops->WriteDurable(path, f.Bytes); });
  }
  written.push_back(Temp(manifestPath));
  what.push_back("the manifest");
  writes.push_back([this, path = written.back(), &nextText] { return m_Ops->WriteDurable(path, nextText); });
  // Temporary files already renamed are no longer under these names, and removing a missing file
  // succeeds, so this can be called at any stage.
  auto abandon = [this, &written]() {
    for (const fs::path& p : written) m_Ops->Remove(p);
  };
  std::size_t failed = 0;
  if (int e = RunTogether(std::move(writes), &failed)) {
    abandon();
    return fail(e, "cannot write " + what[failed]);
  }
  // By now every new file is flushed and no current one has changed. What is recorded here
  // therefore comes before the switch, and may describe a save whose renames then fail.
  if (beforeSwitch) beforeSwitch(next);

  // 3. The previous set counts again, durably, before anything current changes...
  if (keep) {
    if (int e = m_Ops->Rename(Temp(previousManifest), previousManifest))
      return abandon(), fail(e, "cannot keep the previous save");
    // SyncFolder returns nothing; the comma gives the task the 0 that RunTogether expects.
    std::vector<std::function<int()>> syncs{[this, previousFolder] { return m_Ops->SyncFolder(previousFolder), 0; }};
    // The kept terrain files have their names in a folder of their own, which needs its own flush.
    if (previousTerrain)
      syncs.push_back([this, previousFolder] { return m_Ops->SyncFolder(previousFolder / "Terrain"), 0; });
    RunTogether(std::move(syncs));
  }
  // ...then the switch: the files into place, the manifest last. Until its rename the old
  // manifest names the old set, so a crash in between finds the current set not whole and loads
  // the previous one, which is that old set.
  for (const SaveFileData& f : files) {
    const fs::path target = CurrentPath(f.Name);
    // If the role file was replaced and the ore file fails, the role no longer matches the old
    // manifest. The current set then counts as broken, and the next load takes the previous one.
    if (int e = m_Ops->Rename(Temp(target), target)) return abandon(), fail(e, "cannot replace " + f.Name);
  }
  if (int e = m_Ops->Rename(Temp(manifestPath), manifestPath)) return abandon(), fail(e, "cannot replace the manifest");
  std::vector<std::function<int()>> syncs{[this] { return m_Ops->SyncFolder(Folder()), 0; }};
  if (terrain) syncs.push_back([this] { return m_Ops->SyncFolder(m_Root / "Terrain"), 0; });
  RunTogether(std::move(syncs));
  // Files of the old set that the new one does not have would otherwise be taken for it.
  if (current)
    for (const SaveManifest::Entry& e : current->Files)
      if (!next.Find(e.Name)) m_Ops->Remove(CurrentPath(e.Name));
  result.Ok = true;
  result.Manifest = std::move(next);
  return result;
}

// Covers the records, both manifests and the previous folder. The current terrain files under the
// data root are left alone; GameManager::NewGame has the terrain delete those.
void SaveStore::DeleteAll() {
  // The ore file first: without it no continue is offered, whatever else a crash leaves.
  m_Ops->Remove(CurrentPath(OreName));
  // Both manifests go before the previous folder is cleared, so a deletion cut short there leaves
  // no half-removed set with a manifest to vouch for it.
  m_Ops->Remove(PreviousPath(ManifestName));
  m_Ops->Remove(CurrentPath(ManifestName));
  std::error_code ec;
  fs::remove_all(Folder() / PreviousName, ec);
  if (ec) engine::Log::Line("Could not delete the previous save: ", ec.message());
  m_Ops->Remove(CurrentPath(CharacterName));
  RemoveTemps();
  engine::PersistentStorage::Changed();
}

}  // namespace game
