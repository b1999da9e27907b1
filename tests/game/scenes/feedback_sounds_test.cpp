// The cues a player hears for what their hands and the battery do, on the real dig site.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/audio/audio_source.h"
#include "game/player/dig_tool.h"
#include "game/player/tool_controller.h"
#include "game_fixture.h"

namespace {

class FeedbackSoundsTest : public testsupport::GameFixture {
protected:
  void SetUp() override { ASSERT_TRUE(Begin(false)); }
  game::ConsoleResult Run(const std::string& line) { return Game->Console().Execute(line); }
  long Heard(const std::string& sound) const {
    const std::vector<std::string> sounds = Named("sound");
    return std::count(sounds.begin(), sounds.end(), sound);
  }
  game::DigTool& Tool() { return *Role().GetGameObject().GetComponent<game::ToolController>()->CurrentDigTool(); }
  // Clicks the digging tool once a frame for seconds (a press, then a release the next frame).
  void Click(double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds * 60.0); frame += 2) {
      Run("press Shoot");
      Step();
      Run("release Shoot");
      Step();
    }
  }
};

// At the sky, nothing is in reach: a cue a swing, however fast the clicks come; at the ground, a
// strike and its crunch instead.
TEST_F(FeedbackSoundsTest, ASwingAtNothingHasItsCueAndAStrikeItsCrunch) {
  ASSERT_TRUE(Run("look 0 80").Ok);
  Step();
  Click(0.5);
  EXPECT_EQ(Heard("OutOfReach"), 2) << "clicks 1/30 s apart for 0.5 s: one cue each 0.3 s";
  EXPECT_EQ(Named("dig").size(), 0u);

  ASSERT_TRUE(Run("look 0 -125").Ok);  // down at the ground in front
  Step();
  Click(0.1);
  EXPECT_EQ(Named("dig").size(), 1u);
  EXPECT_EQ(Tool().m_AudioSource->OneShotCount(), 1) << "the crunch, over the tool's own sound";
  EXPECT_TRUE(Tool().m_AudioSource->IsPlaying());
  EXPECT_EQ(Heard("OutOfReach"), 2);
}

// A flat battery winds down audibly; dying of hit points does not sound like it.
TEST_F(FeedbackSoundsTest, AFlatBatteryHasItsOwnCue) {
  ASSERT_TRUE(Run("usebattery 1").Ok);
  EXPECT_EQ(Heard("BatteryEmpty"), 0);
  ASSERT_TRUE(Run("usebattery 100000").Ok);
  EXPECT_TRUE(Role().IsDeath());
  EXPECT_EQ(Heard("BatteryEmpty"), 1);
  EXPECT_EQ(Heard("BatteryTips"), 2) << "the battery fell past 30 % and 5 % in one step: a warning for each";

  ASSERT_TRUE(Begin(false));
  ASSERT_TRUE(Run("damage 1000").Ok);
  EXPECT_TRUE(Role().IsDeath());
  EXPECT_EQ(Heard("BatteryEmpty"), 0);
}

}  // namespace
