// The runner's control commands and the autoplay, on the real dig site.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "game/core/game_config.h"
#include "game/player/move_controller.h"
#include "game/scenes/digging_layout.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/terrain_host.h"
#include "game_fixture.h"

namespace {

// Works the dig site through the console, first with single control commands and then with the bot
// left to play. Run hands a line to the console, the game is stepped so that the controls take
// effect, and the outcome is read from the player's body, the role, the game's state or the
// recorded events. A check made before that stepping would still see the old state.
class ControlsTest : public testsupport::GameFixture {
protected:
  void SetUp() override { ASSERT_TRUE(Begin(false)); }
  game::ConsoleResult Run(const std::string& line) { return Game->Console().Execute(line); }
  engine::Transform& Body() { return Game->Engine().ActiveScene()->FindObject(game::names::Player)->GetTransform(); }
  int Count(const std::string& type) const {
    int n = 0;
    for (const nlohmann::json& e : Events) n += e.value("type", "") == type ? 1 : 0;
    return n;
  }
};

TEST_F(ControlsTest, TheCommandsWorkTheControlsAndRefuseWhatIsNotOne) {
  const glm::vec3 start = Body().Position();
  EXPECT_TRUE(Run("axis Vertical 1").Ok);
  Game->RunFor(1.0);
  EXPECT_TRUE(Run("axis Vertical 0").Ok);
  EXPECT_GT(glm::distance(Body().Position(), start), 3.0f);  // walked forward

  const float yaw = Body().EulerAngles().y;
  EXPECT_TRUE(Run("look 90 0").Ok);
  Game->Step();
  // The expected yaw is wrapped at a full turn: from 300, a turn of 90 gives 30 and not 390.
  EXPECT_NEAR(Body().EulerAngles().y, std::fmod(yaw + 90.0f, 360.0f), 0.05f);

  EXPECT_TRUE(Run("look 0 -45").Ok);  // down at the ground in front
  Game->Step();
  // The control is let go after 0.1 seconds while the run lasts 0.5, so a count of exactly one
  // also shows that the strike does not repeat after release.
  EXPECT_TRUE(Run("hold Shoot 0.1").Ok);
  Game->RunFor(0.5);
  EXPECT_EQ(Count("dig"), 1);
  EXPECT_LT(Role().Battery(), Role().MaxBattery());

  EXPECT_FALSE(Run("press Fly").Ok);
  EXPECT_FALSE(Run("axis Vertical").Ok);
  EXPECT_FALSE(Run("hold Shoot -1").Ok);
  EXPECT_FALSE(Run("look left 0").Ok);
  EXPECT_TRUE(Run("where").Ok);
}

// What the screenshot scripts stand on: a tunnel carved deep down and the player put into it.
TEST_F(ControlsTest, CarveOpensATunnelDeepDownAndTeleportPutsThePlayerInItAtRest) {
  game::TerrainHost& host =
      *Game->Engine().ActiveScene()->FindObject(game::names::Terrain)->GetComponent<game::TerrainHost>();
  ASSERT_TRUE(Run("carve 0 -40 -20 1.4 0 -40 -12").Ok);
  Game->RunFor(1.0);
  // From the tunnel's near end along its axis: rock only past its far end (8 units on, 1.4 round it).
  const auto ahead = host.Terrain().Raycast({0.0f, -40.0f, -19.8f}, {0.0f, 0.0f, 1.0f}, 20.0f);
  ASSERT_TRUE(ahead.has_value());
  EXPECT_GT(ahead->Distance, 8.5f);
  EXPECT_LT(ahead->Distance, 10.5f);

  ASSERT_TRUE(Run("teleport 0 -40.4 -16 90").Ok);
  Game->RunFor(0.5);
  const glm::vec3 at = Body().Position();
  EXPECT_NEAR(at.x, 0.0f, 0.05f);
  EXPECT_NEAR(at.z, -16.0f, 0.05f);
  // On the tunnel's floor (1.4 under its axis), not fallen through it nor hurt by the move.
  EXPECT_NEAR(at.y - game::layout::PlayerHeight * 0.5f, -41.4f, 0.25f);
  EXPECT_NEAR(Body().EulerAngles().y, 90.0f, 0.05f);
  EXPECT_EQ(Role().HP(), 100.0f);

  EXPECT_FALSE(Run("teleport 0 -40").Ok);
  EXPECT_FALSE(Run("teleport 0 nan 0").Ok);
  EXPECT_FALSE(Run("carve 0 -40 0 0").Ok);  // a radius too small to dig
  EXPECT_FALSE(Run("carve 0 -40 0 9").Ok);  // or too big for one command
  EXPECT_FALSE(Run("carve 0 -40 0 1 5 5").Ok);
}

// A person looking ahead at a wall and striking it digs a tunnel they can walk into: the pick's
// brush centred on the aim alone leaves a tunnel whose roof the player's head runs into.
TEST_F(ControlsTest, ATunnelStruckAtEyeHeightIsWalkedIntoWithoutAJump) {
  ASSERT_TRUE(Run("carve 0 -8 -34.5 4 0 -8 -36.5").Ok);
  ASSERT_TRUE(Run("teleport 0 -10 -34.5 0").Ok);
  Game->RunFor(0.8);
  ASSERT_TRUE(Run("axis Vertical 1").Ok);  // up to the room's wall
  Game->RunFor(1.0);
  const glm::vec3 wall = Body().Position();
  for (int strikes = 0; strikes < 2; ++strikes) {
    ASSERT_TRUE(Run("axis Vertical 0").Ok);
    Game->RunFor(0.1);
    ASSERT_TRUE(Run("hold Shoot 0.1").Ok);
    Game->RunFor(0.5);
    ASSERT_TRUE(Run("hold Shoot 0.1").Ok);
    Game->RunFor(0.5);
    ASSERT_TRUE(Run("axis Vertical 1").Ok);
    Game->RunFor(1.2);
  }
  EXPECT_EQ(Count("dig"), 4);
  // Two pairs of strikes bore about 4 units and the player walked most of the way in, up the
  // tread the first strike left at the mouth (the aim is at the eye, above the middle of the body).
  EXPECT_GT(Body().Position().z - wall.z, 3.0f);
  EXPECT_LT(Body().Position().y - wall.y, 2.0f);
}

TEST_F(ControlsTest, TheBotDigsPicksUpSellsAndSavesWithThePlayersControls) {
  ASSERT_TRUE(Run("bot").Ok);
  Game->RunFor(240.0);
  const nlohmann::json state = Game->State();
  EXPECT_GT(state["OresSold"].get<int>(), 0);
  EXPECT_GT(state["MoneyEarned"].get<int>(), 0);
  EXPECT_TRUE(state["SaveWritten"].get<bool>());
  EXPECT_GT(Count("dig"), 10);
  int pickUps = 0, sales = 0;
  for (const nlohmann::json& e : Events) {
    // Count goes by type alone, which is too coarse here: a pick-up is a notice and a sale a
    // sound, and the name tells them from others of that type.
    if (e.value("type", "") == "notice" && e.value("name", "") == "PickUp") ++pickUps;
    if (e.value("type", "") == "sound" && e.value("name", "") == "Sell") ++sales;
  }
  EXPECT_GT(pickUps, 0);
  EXPECT_GT(sales, 0);
  // It played as a player does: the bag emptied through the sell panel, the save through its panel.
  const std::vector<std::string> panels = Named("panel");
  EXPECT_GT(std::count(panels.begin(), panels.end(), "SellPanel"), 0);
  EXPECT_GT(std::count(panels.begin(), panels.end(), "SaveGamePanel"), 0);
  EXPECT_TRUE(Run("bot off").Ok);
}

}  // namespace
