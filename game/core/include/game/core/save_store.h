#pragma once
// SaveStore: a save as one generation of files that is made current all at once.
//
//   <data>/BurrakData/CharacterData.txt, OreData.txt   the current set, where they always were
//   <data>/Terrain/<name>.bin                           the terrain kit's file, where it always was
//   <data>/BurrakData/SaveManifest.json                 names each file of the current set with its
//                                                       size and MD5; written last, atomically
//   <data>/BurrakData/Previous/...                      the whole set before it, with its manifest
//
// Commit: leftovers of an interrupted save are removed; the current set, when it is whole, is
// kept as the previous one (hard links, so nothing is copied); the new files are written and
// flushed beside the old ones (side by side, so their fsyncs overlap); the previous set's
// manifest is made durable; then the new files are renamed into place and the new manifest is
// renamed over the old one last. A crash at any point leaves a current set that matches its manifest or the
// previous set whole. A full disk or a read-only folder fails while the new files are written,
// before anything current is replaced.
//
// Select (a continue): the current set when it matches its manifest, otherwise the previous one;
// a folder with no manifest (an older save, or one another tool wrote) is loaded as it stands.
//
// All of it runs on whichever thread calls it; the save writer calls Commit on its worker.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The file operations of a save, so a test can stand in a full disk or a read-only folder.
// Each returns 0 or an errno value.
class SaveFileOps {
public:
  virtual ~SaveFileOps() = default;
  // Creates (or truncates) path, writes bytes and flushes them to disk.
  virtual int WriteDurable(const std::filesystem::path& path, std::string_view bytes);
  virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to);
  // A second name for from's content at to (a hard link; a copy where links are not supported).
  virtual int Link(const std::filesystem::path& from, const std::filesystem::path& to);
  // A file that is not there is not an error.
  virtual int Remove(const std::filesystem::path& path);
  virtual int MakeFolder(const std::filesystem::path& path);
  // Makes the renames and removals inside a folder durable.
  virtual void SyncFolder(const std::filesystem::path& path);
};

struct SaveManifest {
  struct Entry {
    std::string Name;  // "CharacterData.txt", "OreData.txt", "Terrain/<name>.bin"
    std::uint64_t Size = 0;
    std::string Md5;
  };
  std::uint64_t Generation = 0;
  std::vector<Entry> Files;

  const Entry* Find(std::string_view name) const;
};

std::string ToJson(const SaveManifest& manifest);
std::optional<SaveManifest> SaveManifestFromJson(std::string_view text, std::string* error = nullptr);

// One file of a save and its bytes, named as in the manifest.
struct SaveFileData {
  std::string Name;
  std::string Bytes;
};

enum class SaveSource {
  None,      // nothing loadable
  Current,   // the current set, whole
  Previous,  // the current set was not whole; the one before it
  Legacy,    // no manifest: the files as they stand
};
const char* SaveSourceName(SaveSource source);

struct SaveLoadSet {
  SaveSource Source = SaveSource::None;
  std::string Role;  // the bytes of CharacterData.txt
  std::string Ores;  // the bytes of OreData.txt
  // Where the terrain kit loads this set's terrain from; empty when the set has no terrain file.
  std::filesystem::path TerrainFolder;
  SaveManifest Manifest;  // what was loaded (for an older save: worked out from its files)
  std::string Error;      // why nothing can be loaded, or why the current set was passed over
};

struct SaveCommitResult {
  bool Ok = false;
  int Errno = 0;       // of the operation that failed
  std::string Detail;  // what failed, for the log
  SaveManifest Manifest;
};

class SaveStore {
public:
  static constexpr const char* FolderName = "BurrakData";
  static constexpr const char* ManifestName = "SaveManifest.json";
  static constexpr const char* PreviousName = "Previous";
  static constexpr const char* CharacterName = "CharacterData.txt";
  static constexpr const char* OreName = "OreData.txt";
  static constexpr const char* TerrainPrefix = "Terrain/";
  // The largest character or ore file read; anything bigger was not written by the game.
  static constexpr std::size_t MaxRecordBytes = 64u << 20;
  static constexpr std::size_t MaxTerrainBytes = 512u << 20;

  // dataRoot: the persistent data folder. ops must outlive the store.
  SaveStore(std::filesystem::path dataRoot, SaveFileOps& ops);

  // Makes files the current set (see the top of the file). beforeSwitch runs once everything is
  // written and flushed, just before the first rename.
  SaveCommitResult Commit(const std::vector<SaveFileData>& files,
                          const std::function<void(const SaveManifest&)>& beforeSwitch = {});
  // The set a continue loads.
  SaveLoadSet Select() const;
  // Which set Select would load (it reads and checks the files but keeps nothing).
  SaveSource Inspect() const { return Select().Source; }
  // A new game over a save: the current set, the previous one, their manifests and leftovers.
  void DeleteAll();
  // Leftovers of interrupted saves; never loaded, removed at the next save.
  void RemoveTemps();

  std::filesystem::path CurrentPath(std::string_view name) const;
  std::filesystem::path PreviousPath(std::string_view name) const;
  std::filesystem::path Folder() const { return m_Root / FolderName; }

private:
  bool Verify(const SaveManifest& manifest, bool previous, std::vector<std::string>* bytes, std::string* error) const;
  std::optional<SaveManifest> WholeCurrentSet() const;
  bool AlreadyKept(const SaveManifest& manifest) const;

  std::filesystem::path m_Root;
  SaveFileOps* m_Ops;
};

// The file layer of the tests and the runner's fault options: a budget of bytes the writes may
// use (a small disk), or no writes at all (a read-only folder).
class FaultyFileOps final : public SaveFileOps {
public:
  std::int64_t WriteBudget = -1;  // bytes left; negative: unlimited (set before a save, not during)
  bool ReadOnly = false;

  int WriteDurable(const std::filesystem::path& path, std::string_view bytes) override;
  int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int Link(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int Remove(const std::filesystem::path& path) override;
  int MakeFolder(const std::filesystem::path& path) override;

private:
  std::mutex m_Mutex;  // a save writes its files side by side
};

}  // namespace game
