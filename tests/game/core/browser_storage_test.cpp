// Saves where the data folder lives in memory and the browser keeps a copy of it (IndexedDB),
// played through on the desktop: a stand-in page copies the folder the way the web build's push
// does (all of it at one moment, kept whole or not at all), and a closed tab is whatever copy was
// kept last.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "engine/services/persistent_storage.h"
#include "game/core/save_records.h"
#include "game/core/save_store.h"
#include "game/core/save_writer.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::PersistentStorage;
using namespace std::chrono_literals;

// In the browser a worker's file calls run on the page's thread between its tasks, so the page
// sees the folder between two of them. Here every file operation of a save takes a shared lock,
// and the page's copy takes it alone.
class PageSerialOps final : public game::SaveFileOps {
public:
  std::shared_mutex Lock;
  int WriteDurable(const fs::path& path, std::string_view bytes) override {
    std::shared_lock<std::shared_mutex> hold(Lock);
    return SaveFileOps::WriteDurable(path, bytes);
  }
  int Rename(const fs::path& a, const fs::path& b) override {
    std::shared_lock<std::shared_mutex> hold(Lock);
    return SaveFileOps::Rename(a, b);
  }
  int Link(const fs::path& a, const fs::path& b) override {
    std::shared_lock<std::shared_mutex> hold(Lock);
    return SaveFileOps::Link(a, b);
  }
  int Remove(const fs::path& p) override {
    std::shared_lock<std::shared_mutex> hold(Lock);
    return SaveFileOps::Remove(p);
  }
  int MakeFolder(const fs::path& p) override {
    std::shared_lock<std::shared_mutex> hold(Lock);
    return SaveFileOps::MakeFolder(p);
  }
};

// The money of the save Select would continue, or -1 when none loads, -2 when its two records
// come from different saves (each save has as many ores as money).
int Continues(const fs::path& root, game::SaveSource* source = nullptr) {
  game::SaveFileOps ops;
  game::SaveLoadSet set = game::SaveStore(root, ops).Select();
  if (source) *source = set.Source;
  if (set.Source == game::SaveSource::None) return -1;
  std::optional<game::RoleData> role = game::RoleDataFromJson(game::DecodeSaveText(set.Role));
  std::optional<game::OreSaveData> ores = game::OreSaveDataFromJson(game::DecodeSaveText(set.Ores));
  if (!role || !ores) return -1;
  return static_cast<int>(ores->oreSave.size()) == role->Money ? role->Money : -2;
}

struct StandInPage {
  fs::path Data;
  fs::path Kept;  // what IndexedDB holds
  PageSerialOps* Ops = nullptr;
  std::deque<std::function<void()>> Tasks;  // the page's later tasks
  std::vector<fs::path> Copies;             // every copy a push took
  bool FailNext = false;

  void Push(std::function<void(bool)> done) {
    const fs::path copy = Kept.parent_path() / ("copy-" + std::to_string(Copies.size()));
    {
      std::unique_lock<std::shared_mutex> alone(Ops->Lock);
      fs::copy(Data, copy, fs::copy_options::recursive);
    }
    Copies.push_back(copy);
    const bool fail = std::exchange(FailNext, false);
    // The transaction completes a task or two later; until then the kept copy is the old one.
    Tasks.push_back([] {});
    Tasks.push_back([this, copy, fail, done = std::move(done)] {
      if (!fail) {
        const fs::path kept = Kept.parent_path() / ("kept-" + std::to_string(Copies.size()));
        fs::copy(copy, kept, fs::copy_options::recursive);
        std::error_code ec;
        fs::remove_all(Kept, ec);
        fs::rename(kept, Kept);
      }
      done(!fail);
    });
  }
  void RunOneTask() {
    if (Tasks.empty()) return;
    std::function<void()> task = std::move(Tasks.front());
    Tasks.pop_front();
    task();
  }
};

game::SaveSnapshot SaveOf(const fs::path& root, int money) {
  game::SaveSnapshot s;
  s.DataRoot = root;
  s.Role.Money = money;
  s.Ores.oreSave.resize(static_cast<std::size_t>(money));
  return s;
}

class BrowserStorage : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(Dir.Path() / "data");
    Page.Data = Dir.Path() / "data";
    Page.Kept = Dir.Path() / "kept";
    fs::create_directories(Page.Kept);
    Page.Ops = Ops.get();
    Writer.SetFileOps(Ops);
    PersistentStorage::Install([this](std::function<void(bool)> done) { Page.Push(std::move(done)); });
  }
  void TearDown() override { PersistentStorage::Install({}); }

  // The page's frames until the save's outcome arrives; other files change every frame (the
  // preferences, the picture cache), so pushes are asked for all the time.
  game::SaveOutcome SaveAndPlay(int money) {
    Writer.Submit(SaveOf(Page.Data, money));
    for (int frame = 0; frame < 20'000; ++frame) {
      PersistentStorage::Changed();
      PersistentStorage::Pump();
      Page.RunOneTask();
      std::vector<game::SaveOutcome> outcomes = Writer.TakeOutcomes();
      if (!outcomes.empty()) return outcomes.back();
      std::this_thread::sleep_for(100us);
    }
    ADD_FAILURE() << "no outcome for the save with " << money;
    return {};
  }

  testsupport::TempDir Dir;
  std::shared_ptr<PageSerialOps> Ops = std::make_shared<PageSerialOps>();
  StandInPage Page;
  game::SaveWriter Writer;
};

TEST_F(BrowserStorage, ASaveIsSavedOnceTheBrowserKeepsItAndATabClosedAtAnyMomentKeepsAWholeSave) {
  for (int money = 1; money <= 12; ++money) {
    const game::SaveOutcome outcome = SaveAndPlay(money);
    ASSERT_TRUE(outcome.Ok) << outcome.Detail;
    // "Saved" means a tab closed now continues this save.
    EXPECT_EQ(Continues(Page.Kept), money);
  }
  // Every copy the page ever took (any of them may be the last one kept when the tab dies) is a
  // folder between two saves: its current set whole, never a mix, never the previous set.
  ASSERT_GT(Page.Copies.size(), 12u);
  int lastMoney = -1;
  for (const fs::path& copy : Page.Copies) {
    game::SaveSource source = game::SaveSource::None;
    const int money = Continues(copy, &source);
    if (money == -1 && lastMoney == -1) continue;  // before the first save
    EXPECT_EQ(source, game::SaveSource::Current) << copy;
    EXPECT_GE(money, lastMoney) << copy;
    lastMoney = money;
    if (money < 2) continue;
    // And the save before it is whole beside it, for when the current one is damaged.
    std::ofstream(copy / "BurrakData" / game::SaveStore::CharacterName, std::ios::trunc) << "damaged";
    EXPECT_EQ(Continues(copy, &source), money - 1) << copy;
    EXPECT_EQ(source, game::SaveSource::Previous) << copy;
  }
}

TEST_F(BrowserStorage, AFailedPushIsTriedAgainBeforeTheSaveCountsAndNothingWaitsWithoutABrowser) {
  ASSERT_TRUE(SaveAndPlay(3).Ok);
  Page.FailNext = true;
  const auto start = std::chrono::steady_clock::now();
  const game::SaveOutcome outcome = SaveAndPlay(5);
  EXPECT_TRUE(outcome.Ok) << outcome.Detail;
  EXPECT_GE(std::chrono::steady_clock::now() - start, PersistentStorage::RetryAfter);
  EXPECT_EQ(Continues(Page.Kept), 5);

  PersistentStorage::Install({});
  PersistentStorage::Changed();
  EXPECT_TRUE(PersistentStorage::WaitPushed(0ms));
}

}  // namespace
