// A game saved before the ores were scattered in seams (old_save: seed 7, a minute and a half of
// the bot's play, one stone in the bag) goes on where it was: a loaded game keeps its own ores,
// whatever the scatter rules of today would place, and plays on.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/scenes/bot.h"
#include "game/scenes/tuning.h"
#include "game_fixture.h"

namespace {

class OldSaveTest : public testsupport::GameFixture {};

TEST_F(OldSaveTest, AGameSavedBeforeTheSeamsKeepsItsOresAndPlaysOn) {
  std::error_code ec;
  std::filesystem::copy(BURRAK_OLD_SAVE_DIR, Dir.Path(), std::filesystem::copy_options::recursive, ec);
  ASSERT_FALSE(ec) << ec.message();
  ASSERT_TRUE(Begin(true, 7)) << game::GameManager::LoadFailure();
  Step();
  EXPECT_EQ(Role().Money(), 21);
  EXPECT_EQ(Role().BagCount(), 1);
  EXPECT_EQ(Role().OreCounts().Count(game::OreType::Stone), 1);
  // The file's 290 ores in the world, not a new scatter's.
  int scattered = 0;
  for (const game::OreRule& rule : game::Tuning::Load().OreRules) scattered += rule.Count;
  ASSERT_NE(scattered, 290);
  EXPECT_EQ(Ores().OresInWorld(), 290);

  ASSERT_TRUE(Console().Execute("bot").Ok);
  const int money = Role().Money();
  Game->RunFor(60.0);
  EXPECT_FALSE(Role().IsDeath());
  EXPECT_GT(Role().Money() + Role().BagCount(), money + 1) << "nothing more picked up or sold";
  EXPECT_LT(Ores().OresInWorld(), 290);
}

}  // namespace
