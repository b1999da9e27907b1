/*
 * Checks which terrain calls the game manager makes, and in what order, when a game is started
 * new, saved or continued. One recording object plays both terrain interfaces and writes a word
 * per recorded call into the fixture's list. The hook from WithTerrain() plugs it into the manager
 * while the Digging scene is set up, so the calls of a restarted game join the same list. The last
 * test leaves the recorder out and looks at how scene singletons are created and replaced.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/audio/audio_manager.h"
#include "game/core/game_config.h"
#include "game_fixture.h"

namespace {

// Records the order of the calls the game manager makes into the terrain kit.
struct RecordingTerrain : engine::terrain::TerrainMaster, engine::terrain::TerrainSystem {
  std::vector<std::string>* Calls;
  explicit RecordingTerrain(std::vector<std::string>* calls) : Calls(calls) {}
  // Not recorded, so digging would not disturb the expected sequences.
  bool ModifyBuffered(engine::terrain::ModifyRequest) override { return true; }
  bool PersistAll() override {
    Calls->push_back("persist");
    return true;
  }
  void DeleteAllPersisted() override { Calls->push_back("delete"); }
  bool LoadAll() override {
    Calls->push_back("load");
    return true;
  }
  std::vector<engine::terrain::TerrainSaveSnapshot> SnapshotAll() override {
    Calls->push_back("snapshot");
    // The contents come from a callable, and running it records nothing: the list shows when the
    // snapshot was taken, not when its bytes were written.
    return {{"Recorded.bin", [] { return std::optional<std::string>("terrain"); }}};
  }
  bool LoadAllFrom(const std::filesystem::path&, std::vector<std::filesystem::path>*) override {
    Calls->push_back("load");
    return true;
  }
  void ClearRuntimeModifications() override { Calls->push_back("clear"); }
  void Initialize(engine::terrain::LoadType t) override {
    Calls->push_back(t.LoadVoxels && t.SyncVoxelsWithTerrain && t.RebuildMeshes ? "init(all)" : "init(partial)");
  }
};

class GameManagerTest : public testsupport::GameFixture {
protected:
  std::vector<std::string> Calls;
  RecordingTerrain Terrain{&Calls};

  game::SceneExtensions WithTerrain() {
    game::SceneExtensions ext;
    ext.Digging.push_back([this](engine::Scene& scene, game::GameAssets&) {
      game::GameManager* gm = scene.FindObject("GameManager")->GetComponent<game::GameManager>();
      // Both pointers get the same object, so calls through either interface land in one sequence.
      gm->TerrainMaster = &Terrain;
      gm->TerrainSystem = &Terrain;
    });
    return ext;
  }
};

TEST_F(GameManagerTest, ANewGameDeletesThePersistedTerrainBeforeInitialisingIt) {
  game::GameConfig::IsContinue = false;  // the default when the menu set nothing
  ASSERT_TRUE(Begin(false, 1, WithTerrain()));
  EXPECT_EQ(Calls, (std::vector<std::string>{"delete", "clear", "init(all)"}));
  EXPECT_GT(Ores().GetTransform().ChildCount(), 0);
  Calls.clear();
  ASSERT_TRUE(game::GameManager::Inst().SaveGame());
  EXPECT_EQ(Calls, (std::vector<std::string>{"snapshot"}));  // taken in the frame; written by the writer
  ASSERT_TRUE(game::GameManager::Inst().FinishSaves()->Ok);
  // The list is not cleared first: "snapshot" is left over from the save, and the continue adds
  // "load" alone, without delete, clear or init.
  ASSERT_TRUE(Begin(true, 1, WithTerrain()));
  EXPECT_EQ(Calls, (std::vector<std::string>{"snapshot", "load"}));
}

TEST_F(GameManagerTest, ABrokenContinueLeavesThePersistedTerrainAlone) {
  ASSERT_TRUE(Begin(false, 1, WithTerrain()));
  ASSERT_TRUE(game::GameManager::Inst().SaveGame());
  ASSERT_TRUE(game::GameManager::Inst().FinishSaves()->Ok);
  // Ten bytes do not make a readable ore file, and the continue has to find that out before it
  // touches the terrain.
  std::filesystem::resize_file(SaveFile("OreData.txt"), 10);
  Calls.clear();
  EXPECT_FALSE(Begin(true, 1, WithTerrain()));
  EXPECT_TRUE(Calls.empty());
}

TEST_F(GameManagerTest, SceneSingletonCreatesOnceAndFollowsSceneChanges) {
  ASSERT_TRUE(Begin(false));
  struct Lonely : game::SceneSingleton<Lonely> {};
  Lonely& a = Lonely::Inst();
  EXPECT_NE(a.GetGameObject().Name().find("Lonely"), std::string::npos);
  EXPECT_EQ(&Lonely::Inst(), &a);

  // Kept for the address comparison below; it is not dereferenced after the scene change.
  game::AudioManager* before = &game::AudioManager::Inst();
  Game->Engine().LoadScene("Digging");  // a fresh copy of the scene
  game::AudioManager* after = &game::AudioManager::Inst();
  EXPECT_NE(after, before);
  EXPECT_EQ(after, Game->Engine().ActiveScene()->FindObject("AudioManager")->GetComponent<game::AudioManager>());
}

}  // namespace
