/*
 * Checks that a save is either whole or not used: after crashes, full disks, leftovers or damaged
 * files, a load must give one complete set or say why it cannot. The tests work at three levels:
 * SaveStore commits small tagged sets, SaveWriter is driven with snapshots, and SaveGeneration
 * plays whole games that save, get spoiled and begin again. Faults enter through replacements of
 * SaveFileOps, through a small mounted tmpfs, or through files the test writes over the saved
 * ones. The whole-game tests use the writer at SaveWriter::Shared(), so a file layer put into it
 * must be taken out again before the next load or test.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "engine/services/files.h"
#include "engine/services/md5.h"
#include "game/core/game_config.h"
#include "game/core/ore_item.h"
#include "game/core/save_store.h"
#include "game/core/save_writer.h"
#include "game/ui/save_game_panel.h"
#include "game_fixture.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using game::GameConfig;
using game::SaveFileData;
using game::SaveSource;
using game::SaveStore;

// A missing file reads as a marker text and not as an empty one, so a comparison with expected
// contents fails with a readable message.
std::string Slurp(const fs::path& path) { return engine::ReadFile(path).value_or("<missing>"); }

// Creates the parent folders first, because some tests put files down before any save has made
// them. The stream is a temporary, so it is flushed and closed before Put returns and the next
// line can load the file.
void Put(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Encrypts with the key the game itself uses, so a refusal in a test comes from the JSON inside
// and not from the encryption.
std::string Enc(const std::string& json) { return GameConfig::EncryptDES(json, GameConfig::SaveKeyText()); }

// ---- the commit, crashed at every step ----

// The real file layer until the crash point; from there on nothing happens any more (a write
// caught by the crash keeps half its bytes), as when the program is killed.
class CrashingOps final : public game::SaveFileOps {
public:
  // The number of operations that still succeed. With 2, calls one and two go through, the third
  // is the crash, and those after it do nothing.
  explicit CrashingOps(int steps) : m_Left(steps) {}
  // Below zero only once an operation was refused. Exactly 0 means the allowance was just enough
  // and nothing was cut off.
  bool Crashed() const { return m_Left.load() < 0; }
  int WriteDurable(const fs::path& path, std::string_view bytes) override {
    // The counter is -1 only for the operation that hits the crash, so only that write leaves half
    // its bytes behind; later ones find -2 or less and leave the disk alone. EIO is returned in
    // both cases, and the result of the half write is dropped.
    if (!Step())
      return m_Left.load() == -1 ? (SaveFileOps::WriteDurable(path, bytes.substr(0, bytes.size() / 2)), EIO) : EIO;
    return SaveFileOps::WriteDurable(path, bytes);
  }
  int Rename(const fs::path& a, const fs::path& b) override { return Step() ? SaveFileOps::Rename(a, b) : EIO; }
  int Link(const fs::path& a, const fs::path& b) override { return Step() ? SaveFileOps::Link(a, b) : EIO; }
  int Remove(const fs::path& p) override { return Step() ? SaveFileOps::Remove(p) : EIO; }
  int MakeFolder(const fs::path& p) override { return Step() ? SaveFileOps::MakeFolder(p) : EIO; }

private:
  // fetch_sub returns the value before the subtraction: from 1 the call is allowed and leaves 0,
  // from 0 it is refused and leaves -1. The count goes on falling after that, which is how
  // WriteDurable tells the crash itself from what follows.
  bool Step() { return m_Left.fetch_sub(1) > 0; }
  std::atomic<int> m_Left;
};

// Puts the same tag into each of the three files, so a set mixed from two saves can be recognised.
// The 100 padding letters make the ore text long enough that half of it cannot pass for the whole.
std::vector<SaveFileData> Generation(const std::string& tag) {
  return {{SaveStore::CharacterName, "role-" + tag},
          {SaveStore::OreName, "ores-" + tag + std::string(100, 'o')},
          {"Terrain/DigSite.bin", "terrain-" + tag}};
}

// The tag of the set Select loads, "mixed" when its files come from different saves.
std::string Loaded(const SaveStore& store, SaveSource* source = nullptr) {
  // Select only chooses the set; the role and ore texts come back in memory, while the terrain is
  // given as a folder and read here.
  game::SaveLoadSet set = store.Select();
  if (source) *source = set.Source;
  if (set.Source == SaveSource::None) return "none: " + set.Error;
  // Strips what Generation added: 5 characters for "role-" and "ores-", 8 for "terrain-", and the
  // 100 padding letters. For tag B the ore text has 106 characters, so 106 - 105 = 1 character is
  // taken from position 5.
  const std::string role = set.Role.substr(5);
  const std::string ores = set.Ores.substr(5, set.Ores.size() - 105);
  const std::string terrain = Slurp(set.TerrainFolder / "DigSite.bin").substr(8);
  return role == ores && ores == terrain ? role : "mixed " + role + "/" + ores + "/" + terrain;
}

// Repeats the same commit with one more permitted operation each round, in a fresh folder, until a
// round gets through without a crash. That way the crash point moves over each operation without
// the test knowing how many there are.
TEST(SaveStoreCrash, AKillAtAnyStepOfASaveLeavesTheLastSetOrTheNewOneWhole) {
  int steps = 0;
  for (bool finished = false; !finished; ++steps) {
    SCOPED_TRACE("crash after " + std::to_string(steps) + " file operations");
    testsupport::TempDir dir;
    game::SaveFileOps real;
    // Works on the same folder as the crashing store but with the real file layer, so it plays the
    // part of the program started again after the kill.
    SaveStore good(dir.Path(), real);
    ASSERT_TRUE(good.Commit(Generation("A")).Ok);
    // Two commits, so that a current and a previous set both exist when C is cut short.
    ASSERT_TRUE(good.Commit(Generation("B")).Ok);
    CrashingOps crashing(steps);
    SaveStore store(dir.Path(), crashing);
    // Ok alone would not end the loop: a commit may report success although a late operation was
    // refused, and that round still has to be checked as a crash.
    finished = store.Commit(Generation("C")).Ok && !crashing.Crashed();
    SaveSource source = SaveSource::None;
    const std::string loaded = Loaded(good, &source);
    EXPECT_TRUE(loaded == "B" || loaded == "C") << loaded;
    if (finished) {
      EXPECT_EQ(source, SaveSource::Current);
    }
    // The save after the crash is made whole, and the one it replaces is kept.
    ASSERT_TRUE(good.Commit(Generation("D")).Ok);
    EXPECT_EQ(Loaded(good, &source), "D");
    // Breaks set D, so Select has to fall back to the set D replaced: B or C, depending on how far
    // the interrupted commit came.
    fs::remove(good.CurrentPath(SaveStore::CharacterName));
    EXPECT_TRUE(Loaded(good, &source) == "B" || Loaded(good) == "C") << Loaded(good);
    EXPECT_EQ(source, SaveSource::Previous);
    // Ends the test if the commit never finishes, since the loop has no other bound.
    ASSERT_LT(steps, 200);
  }
  // The loop adds one more after the finishing round, so a value above 10 means the commit made at
  // least 10 file operations.
  EXPECT_GT(steps, 10);  // the table went through every step of a real commit
}

// Files put down without a manifest have nothing to be checked against, so they load as Legacy.
// The next commit must still move them to the previous place, where they serve as the fallback.
TEST(SaveStoreCrash, AFolderWithoutAManifestLoadsAsItStandsAndIsKeptByTheNextSave) {
  testsupport::TempDir dir;
  game::SaveFileOps real;
  SaveStore store(dir.Path(), real);
  for (const SaveFileData& f : Generation("old")) Put(store.CurrentPath(f.Name), f.Bytes);
  SaveSource source = SaveSource::None;
  EXPECT_EQ(Loaded(store, &source), "old");
  EXPECT_EQ(source, SaveSource::Legacy);
  ASSERT_TRUE(store.Commit(Generation("new")).Ok);
  fs::remove(store.CurrentPath("Terrain/DigSite.bin"));  // the new set broken: the older one comes back
  EXPECT_EQ(Loaded(store, &source), "old");
  EXPECT_EQ(source, SaveSource::Previous);
}

// ---- the save writer ----

// Holds the first write until released, so saves can be asked for while one is being written.
class GateOps final : public game::SaveFileOps {
public:
  int WriteDurable(const fs::path& path, std::string_view bytes) override {
    // The count and the flag are guarded by the mutex, but the lock is released before the real
    // write, so disk work does not hold up WaitForAWrite or Open.
    std::unique_lock<std::mutex> lock(m_Mutex);
    ++Writes;
    m_Started.notify_all();
    m_Gate.wait(lock, [this] { return m_Open; });
    lock.unlock();
    return SaveFileOps::WriteDurable(path, bytes);
  }
  void WaitForAWrite() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The predicate makes the order irrelevant: if the write began before this call, Writes is
    // already 1 and the wait returns at once.
    m_Started.wait(lock, [this] { return Writes > 0; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Stays open for good, so the later writes of this save and of the next pass without waiting.
    m_Open = true;
    m_Gate.notify_all();
  }
  int Writes = 0;

private:
  std::mutex m_Mutex;
  std::condition_variable m_Gate, m_Started;
  bool m_Open = false;
};

TEST(SaveWriterTest, SavesAskedForWhileOneIsWritingWaitAndTheNewestOfThemIsWhatIsWritten) {
  testsupport::TempDir dir;
  auto gate = std::make_shared<GateOps>();
  game::SaveWriter writer;
  writer.SetFileOps(gate);
  // Only the money differs between snapshots, so the value read back at the end tells which of
  // them reached the disk.
  auto snapshot = [&dir](int money) {
    game::SaveSnapshot s;
    s.DataRoot = dir.Path();
    s.Role.Money = money;
    return s;
  };
  const std::uint64_t first = writer.Submit(snapshot(1));
  // Without this wait the first snapshot might still be queued when the second arrives, and the
  // two could be merged. Once a write has begun, the first save is fixed and the others must queue
  // behind it.
  gate->WaitForAWrite();
  const std::uint64_t second = writer.Submit(snapshot(2));
  const std::uint64_t third = writer.Submit(snapshot(3));
  EXPECT_TRUE(writer.Busy());
  gate->Open();
  writer.WaitIdle();
  std::vector<game::SaveOutcome> outcomes = writer.TakeOutcomes();
  // Each request gets its own outcome, even one whose snapshot was replaced by a newer one, so a
  // caller waiting for its id is answered.
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[0].Id, first);
  EXPECT_EQ(outcomes[1].Id, second);
  EXPECT_EQ(outcomes[2].Id, third);
  for (const game::SaveOutcome& o : outcomes) EXPECT_TRUE(o.Ok) << o.Detail;
  EXPECT_EQ(outcomes[0].Manifest.Generation, 1u);
  EXPECT_EQ(outcomes[1].Manifest.Generation, 2u);  // the second and third were one save
  EXPECT_EQ(outcomes[2].Manifest.Generation, 2u);
  game::SaveFileOps real;
  game::SaveLoadSet set = SaveStore(dir.Path(), real).Select();
  ASSERT_EQ(set.Source, SaveSource::Current);
  EXPECT_EQ(game::RoleDataFromJson(game::DecodeSaveText(set.Role))->Money, 3);
}

// ---- whole games ----

class SaveGeneration : public testsupport::GameFixture {
protected:
  // Runs even when an ASSERT has left the test early, so a faulty file layer cannot leak into the
  // next test through the shared writer.
  void TearDown() override {
    game::SaveWriter::Shared().SetFileOps(nullptr);
    GameFixture::TearDown();
  }
  game::GameManager& Manager() { return game::GameManager::Inst(); }
  // Saves with this much money and waits for the outcome; the phrase the save panel shows.
  std::string SaveWith(int money) {
    Role().SetMoney(money);
    // SaveGame returning true means only that the save was taken on. The tests with a full or
    // read-only disk pass here too, and the failure shows in the returned phrase.
    EXPECT_TRUE(Manager().SaveGame());
    std::optional<game::SaveOutcome> outcome = Manager().FinishSaves();
    EXPECT_TRUE(outcome);
    return game::SaveGamePanel::Inst().StatusPhrase();
  }
  fs::path Data(const std::string& relative) const { return Dir.Path() / relative; }
  // Gives the notices of the first continue event in Events. The marker keeps "no game was
  // continued" apart from "continued with nothing to tell", which is an empty list.
  std::vector<std::string> Notices() const {
    for (const nlohmann::json& e : Events)
      if (e.value("type", "") == "game" && e.value("start", "") == "continue") return e["notices"];
    return {"<no continue>"};
  }
};

// A small tmpfs over the data folder, unmounted at the end; empty when it cannot be made.
struct SmallDisk {
  fs::path Where;
  bool Mounted = false;
  SmallDisk(fs::path where, const char* size) : Where(std::move(where)) {
    const std::string options = std::string("size=") + size;
    // Mounting needs privileges the test may not have, so failure is recorded and not asserted;
    // the caller skips the case.
    Mounted = ::mount("tmpfs", Where.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  // Remounts the same file system, so the files already saved on it stay readable.
  bool ReadOnly() { return ::mount(nullptr, Where.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }
  ~SmallDisk() {
    // MNT_DETACH takes the mount out of the tree even if a file on it is still open.
    if (Mounted) ::umount2(Where.c_str(), MNT_DETACH);
  }
};

TEST_F(SaveGeneration, AFullDiskOrAReadOnlyFolderFailsTheSaveLeavesTheOldOneWholeAndThePanelSaysWhy) {
  struct Case {
    const char* Name;
    bool Mount;  // a real small file system; otherwise the injected file layer
    bool ReadOnly;
    const char* Phrase;
  };
  for (const Case& c : {Case{"full tmpfs", true, false, "Save/FailedNoSpace"},
                        Case{"read-only tmpfs", true, true, "Save/FailedNotWritable"},
                        Case{"write budget", false, false, "Save/FailedNoSpace"},
                        Case{"read-only file layer", false, true, "Save/FailedNotWritable"}}) {
    SCOPED_TRACE(c.Name);
    // The game has to be stopped before the folder is covered by a mount, and again before the
    // mount is removed, so that it does not run across the change.
    Stop();
    // A first save fits (about 195 KB); a second one needs as much again beside it.
    std::optional<SmallDisk> disk;
    if (c.Mount) {
      disk.emplace(Dir.Path(), "300k");
      if (!disk->Mounted) {
        std::printf("%s: no tmpfs can be mounted here; the injected file layer covers it\n", c.Name);
        continue;
      }
    }
    ASSERT_TRUE(Begin(false));
    EXPECT_EQ(SaveWith(1111), "Save/Saved");
    const std::string role = Slurp(SaveFile("CharacterData.txt"));
    const std::string ores = Slurp(SaveFile("OreData.txt"));
    const std::string manifest = Slurp(SaveFile("SaveManifest.json"));
    auto faults = std::make_shared<game::FaultyFileOps>();
    // The faults are set only now, after the first save, because the test needs a whole set on
    // disk to show that the failing save leaves it alone.
    if (c.Mount && c.ReadOnly) {
      ASSERT_TRUE(disk->ReadOnly());
    }
    if (!c.Mount) {
      faults->WriteBudget = c.ReadOnly ? -1 : 2000;
      faults->ReadOnly = c.ReadOnly;
      game::SaveWriter::Shared().SetFileOps(faults);
    }
    // Changes the ores as the new money changes the role, so a second save that did get through
    // would alter both files and the comparisons below would notice.
    Ores().Spawn(game::OreType::Gold, {0, -4, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(SaveWith(2222), c.Phrase);
    EXPECT_TRUE(game::SaveGamePanel::Inst().StatusShown());
    Game->RunFor(0.5);  // the game goes on
    EXPECT_EQ(Slurp(SaveFile("CharacterData.txt")), role);
    EXPECT_EQ(Slurp(SaveFile("OreData.txt")), ores);
    EXPECT_EQ(Slurp(SaveFile("SaveManifest.json")), manifest);
    game::SaveWriter::Shared().SetFileOps(nullptr);
    // The tmpfs is still mounted here, and in its read-only case still read-only, so the load has
    // to work without writing to it.
    ASSERT_TRUE(Begin(true));
    EXPECT_EQ(Role().Money(), 1111);
    EXPECT_EQ(Notices(), std::vector<std::string>{});  // the current set was never touched
    Stop();
    disk.reset();
  }
}

TEST_F(SaveGeneration, AnIncompleteLastSaveLoadsTheOneBeforeItAndThePlayerIsTold) {
  ASSERT_TRUE(Begin(false));
  SaveWith(111);
  // Makes the ore data of the two saves differ. With equal bags, copying the previous file over
  // the new one would break nothing.
  Role().PickUpOre(*Ores().Spawn(game::OreType::Gold, {0, -4, 0}, glm::quat(1, 0, 0, 0)), false);
  SaveWith(222);
  // As a kill between the switch's renames leaves it: one file of the new set is not in place.
  Put(SaveFile("OreData.txt"), Slurp(SaveFile("Previous/OreData.txt")));
  // The role file is from the 222 save and the ores are from the 111 save, so the ore file no
  // longer matches the manifest and the whole current set is passed over.
  EXPECT_EQ(game::GameManager::InspectSave(), SaveSource::Previous);
  ASSERT_TRUE(Begin(true));
  EXPECT_EQ(Role().Money(), 111);
  EXPECT_EQ(Role().BagCount(), 0);  // the ores of that same save, not the newer bag
  EXPECT_EQ(Notices(), std::vector<std::string>{"Save/PreviousLoaded"});
  Game->Step();
  EXPECT_EQ(game::SaveGamePanel::Inst().StatusPhrase(), "Save/PreviousLoaded");
  // GetLean gives back the phrase name when there is no text for it, so a different result proves
  // the notice has one.
  EXPECT_NE(GameConfig::GetLean("Save/PreviousLoaded"), "Save/PreviousLoaded");
  // The next save starts from there; the broken set is not kept as the previous one.
  SaveWith(333);
  // Breaks the 333 set to look at what was kept behind it: 111, the set that was loaded, and not
  // the mixed one with the 222 role.
  fs::remove(SaveFile("CharacterData.txt"));
  ASSERT_TRUE(Begin(true));
  EXPECT_EQ(Role().Money(), 111);
}

TEST_F(SaveGeneration, LeftoversOfAnInterruptedSaveAreNeverLoadedAndGoAtTheNextSave) {
  ASSERT_TRUE(Begin(false));
  SaveWith(50);
  const std::vector<fs::path> leftovers{Data("BurrakData/OreData.txt.saving"),
                                        Data("BurrakData/CharacterData.txt.tmp77_0"),
                                        Data("BurrakData/SaveManifest.json.saving"), Data("Terrain/DigSite.bin.saving"),
                                        Data("BurrakData/Previous/OreData.txt.saving")};
  for (const fs::path& p : leftovers) Put(p, "half a file");
  ASSERT_TRUE(Begin(true));
  EXPECT_EQ(Role().Money(), 50);
  SaveWith(60);
  for (const fs::path& p : leftovers) EXPECT_FALSE(fs::exists(p)) << p;
}

TEST_F(SaveGeneration, ANewGameOverASaveLeavesNothingOfItToComeBack) {
  for (bool fromMenu : {true, false}) {
    SCOPED_TRACE(fromMenu ? "the menu's confirmation" : "a new game started over the save");
    ASSERT_TRUE(Begin(false));
    SaveWith(70);
    // The first save has nothing to move aside; only the second fills the Previous folder that
    // must also disappear.
    SaveWith(80);
    ASSERT_TRUE(fs::exists(SaveFile("Previous/SaveManifest.json")));
    if (fromMenu) {
      Stop();
      game::GameManager::DeleteSave();
      // Checked before the next Begin, because starting a new game clears the save as well and
      // would hide a DeleteSave that did nothing.
      EXPECT_FALSE(GameConfig::HasSave());
    }
    ASSERT_TRUE(Begin(false));
    for (const char* name : {"CharacterData.txt", "OreData.txt", "SaveManifest.json", "Previous"})
      EXPECT_FALSE(fs::exists(SaveFile(name))) << name;
    EXPECT_FALSE(fs::exists(Data("Terrain/DigSite.bin")));
    EXPECT_EQ(game::GameManager::InspectSave(), SaveSource::None);
  }
}

TEST_F(SaveGeneration, ATerrainFileTheKitRefusesIsKeptAsideAndThePlayerIsTold) {
  ASSERT_TRUE(Begin(false));
  SaveWith(90);
  // A whole set whose terrain file this build cannot use (another terrain's, or damaged the
  // same way in both places).
  const std::string refused = "BKTR but not a terrain of this game";
  Put(Data("Terrain/DigSite.bin"), refused);
  std::string manifest = Slurp(SaveFile("SaveManifest.json"));
  game::SaveManifest m = *game::SaveManifestFromJson(manifest);
  // Gives the manifest the size and MD5 of the unusable bytes, so the set passes as whole and the
  // refusal comes from reading the terrain, not from the manifest check.
  for (game::SaveManifest::Entry& e : m.Files)
    if (e.Name == "Terrain/DigSite.bin") e = {e.Name, refused.size(), engine::Md5Hex(refused)};
  Put(SaveFile("SaveManifest.json"), game::ToJson(m));
  ASSERT_TRUE(Begin(true));
  EXPECT_EQ(Role().Money(), 90);
  EXPECT_EQ(Notices(), std::vector<std::string>{"Save/TerrainNotRestored"});
  EXPECT_EQ(Slurp(SaveFile("Refused/DigSite.bin")), refused);
  SaveWith(91);
  EXPECT_EQ(Slurp(SaveFile("Refused/DigSite.bin")), refused);  // not overwritten by the next save
  EXPECT_NE(Slurp(Data("Terrain/DigSite.bin")), refused);
}

// Each case spoils one of two good files, so the message has to name the right one. There is no
// manifest here and no earlier save to fall back on, so Begin fails.
TEST_F(SaveGeneration, ARefusedFileIsNamedWithWhatIsWrongWithIt) {
  const std::string goodOres = Enc(R"({"oreSave":[]})");
  const std::string goodRole = Enc(game::ToJson(game::RoleData{1, 1, 1, 1, 50, 100, 5, 0, 0}));
  struct Case {
    const char* Name;
    std::function<void(const std::string& role, const std::string& ores)> Make;
    const char* Says;
  };
  const std::vector<Case> cases{
      {"over the size limit",
       [](const std::string& role, const std::string&) {
         // One byte over 64 MiB. resize_file needs an existing file, which is why the good pair is
         // written before each case.
         fs::resize_file(role, (64u << 20) + 1);  // sparse: nothing is written
       },
       "CharacterData.txt is too large"},
      {"random bytes", [](const std::string& role, const std::string&) { Put(role, "\x93\x01zq\xff random"); },
       "the contents of CharacterData.txt are not a save"},
      {"nested a million deep",
       [](const std::string&, const std::string& ores) {
         // Well-formed brackets, properly encrypted, so only the depth of a million is extreme;
         // the load must refuse it without exhausting the stack.
         Put(ores, Enc(std::string(1000000, '[') + std::string(1000000, ']')));
       },
       "the contents of OreData.txt are not a save"},
      {"more ores than a save may hold",
       [](const std::string&, const std::string& ores) {
         game::OreSaveData many;
         many.oreSave.resize(game::MaxSavedOres + 1);
         Put(ores, Enc(game::ToJson(many)));
       },
       "holds 20001 ores, more than the 20000 a save may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Put(SaveFile("CharacterData.txt"), goodRole);
    Put(SaveFile("OreData.txt"), goodOres);
    c.Make(SaveFile("CharacterData.txt"), SaveFile("OreData.txt"));
    EXPECT_FALSE(Begin(true));
    EXPECT_NE(game::GameManager::LoadFailure().find(c.Says), std::string::npos) << game::GameManager::LoadFailure();
  }
  // The other side of the limit: exactly 20000 ores are still accepted, while 20001 were refused
  // above.
  game::OreSaveData most;
  most.oreSave.resize(game::MaxSavedOres);
  EXPECT_TRUE(game::OreSaveDataFromJson(game::ToJson(most)));
}

// Out-of-range values are pulled to the nearest limit and the save still loads: levels to 1 to 7
// (9 gives 7, -4 gives 1), health to 100, negative money and counts to 0. The bag is the exception
// and keeps its 20 ores although the level-1 capacity is smaller, so nothing the player owned is
// lost.
TEST_F(SaveGeneration, LoadedValuesAreBroughtIntoRangeAndMoneyNeverWrapsRound) {
  Put(SaveFile("CharacterData.txt"),
      Enc(R"({"ShovelLevel":9,"InventroyLevel":0,"BatteryLevel":-4,"JetPackLevel":12,"CurrentBattery":1e9,)"
          R"("CurrentHP":250.5,"Money":-70,"DynamiteCount":-2,"LampCount":-1})"));
  game::OreSaveData bag;
  for (int i = 0; i < 20; ++i) bag.oreSave.push_back({game::OreType::Diamond, true, {0, -3, 0}, glm::quat(1, 0, 0, 0)});
  Put(SaveFile("OreData.txt"), Enc(game::ToJson(bag)));
  ASSERT_TRUE(Begin(true));
  game::RoleManager& r = Role();
  EXPECT_EQ(r.ShovelLevel(), 7);
  EXPECT_EQ(r.InventoryLevel(), 1);
  EXPECT_EQ(r.BatteryLevel(), 1);
  EXPECT_EQ(r.JetpackLevel(), 7);
  EXPECT_FLOAT_EQ(r.Battery(), r.MaxBattery());
  EXPECT_FLOAT_EQ(r.HP(), 100.0f);
  EXPECT_EQ(r.Money(), 0);
  EXPECT_EQ(r.DynamiteCount(), 0);
  EXPECT_EQ(r.LampCount(), 0);
  EXPECT_EQ(r.BagCount(), 20);  // over the level-1 capacity, as saved
  EXPECT_GT(r.BagCount(), r.BagCapacity());

  // Leaves room for 1000 while the sale brings 5000. A plain int sum would overflow by 4000, so
  // the expected result is exactly INT_MAX.
  r.SetMoney(INT_MAX - 1000);
  r.SellAll();  // 20 diamonds are worth 5000
  EXPECT_EQ(r.Money(), INT_MAX);
  r.ADDMONEY();
  EXPECT_EQ(r.Money(), INT_MAX);
  r.AddMoney(50);
  EXPECT_EQ(r.Money(), INT_MAX);
}

// Blanks are ignored only when the rest decodes. The last check uses a text that has just 14
// Base64 letters once its spaces are gone, not a multiple of four, and expects it back unchanged,
// spaces included.
TEST(SaveCipher, Base64WithLineBreaksAndSpacesDecodes) {
  const std::string key = GameConfig::SaveKeyText();
  const std::string json =
      R"({"oreSave":[{"OreType":3,"IsPickUp":false,"Position":{"x":1,"y":2,"z":3},"Angle":{"x":0,"y":0,"z":0,"w":1}}]})";
  const std::string text = GameConfig::EncryptDES(json, key);
  // More than 100 characters guarantees that wrapping at 64 puts a line break inside the text and
  // not only at its end.
  ASSERT_GT(text.size(), 100u);
  std::string wrapped;  // 64 to a line with CRLF, as PEM-style encoders write, and spaces at the ends
  for (std::size_t i = 0; i < text.size(); i += 64) wrapped += text.substr(i, 64) + "\r\n";
  for (const std::string& variant : {wrapped, "  " + text + " \n", text.substr(0, 10) + " \t " + text.substr(10)})
    EXPECT_EQ(GameConfig::DecryptDES(variant, key), json);
  // Whitespace does not make other text a save.
  EXPECT_EQ(GameConfig::DecryptDES("not base64 at all", key), "not base64 at all");
}

}  // namespace
