/*
 * Drives the pooled sound players of AudioManager on stepped time and checks which player is
 * sounding, which is free and which is made new. A played sound takes a player from the free list,
 * or a new one when that list is empty, and moves it to the active list; the end of its clip
 * length or StopSound moves it back. Log lines and trace events are caught by sinks, so refused
 * and repeated requests can be counted as well. Most tests depend on exact step counts, because a
 * player changes lists as time advances.
 */
#include "game/audio/audio_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_fixture.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace {

using engine::AudioClipRef;
using engine::Ref;
using game::AudioManager;
using game::SoundPlayer;
using game::SoundType;

class AudioManagerTest : public audiotest::AudioFixture {
protected:
  AudioManager* Manager = nullptr;
  // Half a second is 32 steps of 1/64 s. Both are exact in binary, so the sums of steps in these
  // tests land on a clip's end without rounding error.
  AudioClipRef HalfSecond = audiotest::ConstantClip("half", 0.5f);
  std::vector<std::string> LogLines;
  std::vector<nlohmann::json> Sounds;
  int m_LogSink = 0;

  void SetUp() override {
    m_LogSink = engine::Log::AddSink([this](std::string_view line) { LogLines.emplace_back(line); });
    engine::Trace::SetSink([this](const nlohmann::json& e) {
      // Other trace events are dropped, so the size of Sounds is a count of sound requests. The
      // default "" lets an event without a type pass through unharmed.
      if (e.value("type", "") == "sound") Sounds.push_back(e);
    });
    Manager = &AudioManager::Inst();  // made by Inst(): no synthesised clips here, so no groups yet
    // Just these two kinds get a group. Tests that need a kind without one use BatteryTips,
    // FindOre or Upgrade.
    Manager->SetSoundGroups({{SoundType::PickUp, {HalfSecond}}, {SoundType::Sell, {HalfSecond}}});
  }
  // Both sinks capture this test object, so they must be gone before it is destroyed; a later log
  // line or trace event would otherwise write into dead vectors.
  void TearDown() override {
    engine::Log::RemoveSink(m_LogSink);
    engine::Trace::SetSink(nullptr);
  }

  std::vector<Ref<SoundPlayer>> Active() const { return Manager->ActivePlayers(); }
  std::vector<Ref<SoundPlayer>> Free() const { return Manager->FreePlayers(); }
  // The order of the checks matters: an empty reference or a missing source ends the test before
  // it is dereferenced.
  static bool Sounding(const Ref<SoundPlayer>& p) {
    return p && p->GetGameObject().ActiveSelf() && p->Source() && p->Source()->IsPlaying();
  }
};

TEST_F(AudioManagerTest, PlayersArePooledAndReusedInTheOrderFreed) {
  for (int i = 0; i < 3; ++i) {
    Manager->PlaySound(SoundType::PickUp, false);
    // The step sets the starts 1/64 s apart, so the ends are apart too and the order of freeing is
    // defined. The last sound ends at 34/64 s; this loop and the half second below reach 35/64 s.
    Step(1.0 / 64.0);
  }
  const std::vector<Ref<SoundPlayer>> first = Active();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(Manager->CreatedPlayers(), 3);
  for (const auto& p : first) {
    EXPECT_TRUE(Sounding(p));
    EXPECT_EQ(&p->GetTransform().Parent()->Owner(), &Manager->GetGameObject()) << "players live under the manager";
    EXPECT_EQ(p->Source()->OutputGroup(), engine::MixerGroup::SFX);
  }

  RunFor(0.5);  // the three end one frame apart, in the order they started
  EXPECT_TRUE(Active().empty());
  ASSERT_EQ(Free().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Free()[i], first[i]);
    EXPECT_FALSE(first[i]->GetGameObject().ActiveSelf());
    EXPECT_FALSE(first[i]->Source()->IsPlaying());
  }

  for (int i = 0; i < 3; ++i) Manager->PlaySound(SoundType::Sell, false);
  EXPECT_EQ(Manager->CreatedPlayers(), 3) << "no new player while one is free";
  // Equal to the first list, order included: the player freed first is taken first. Taking the
  // latest freed would give the reverse.
  EXPECT_EQ(Active(), first);
  for (const auto& p : first) {
    EXPECT_TRUE(Sounding(p));
    EXPECT_EQ(p->CurrentType(), SoundType::Sell);
  }
  Manager->PlaySound(SoundType::Sell, false);
  EXPECT_EQ(Manager->CreatedPlayers(), 4) << "the pool grows by one when every player is busy";
}

TEST_F(AudioManagerTest, TheFirstGroupOfAKindWins) {
  const AudioClipRef a = audiotest::ConstantClip("a", 0.5f);
  const AudioClipRef b = audiotest::ConstantClip("b", 0.5f);
  const AudioClipRef c = audiotest::ConstantClip("c", 0.5f);
  // PickUp stands first so that a lookup by position would fail. If the later Sell group were used
  // or merged in, b or c would turn up within 20 plays.
  Manager->SetSoundGroups({{SoundType::PickUp, {b}}, {SoundType::Sell, {a}}, {SoundType::Sell, {b, c}}});
  for (int i = 0; i < 20; ++i) {
    Manager->PlaySound(SoundType::Sell, false);
    // No time passes in the loop, so earlier sounds stay active and the last entry is the one just
    // started.
    EXPECT_EQ(Active().back()->Source()->Clip(), a);
  }
}

TEST_F(AudioManagerTest, ClipsAreDrawnFromTheWholeGroup) {
  const std::vector<AudioClipRef> clips{audiotest::ConstantClip("a", 0.5f), audiotest::ConstantClip("b", 0.5f),
                                        audiotest::ConstantClip("c", 0.5f)};
  Manager->SetSoundGroups({{SoundType::Upgrade, clips}});
  std::vector<int> picked(3, 0);
  for (int i = 0; i < 300; ++i) {
    Manager->PlaySound(SoundType::Upgrade, false);
    for (std::size_t k = 0; k < clips.size(); ++k)
      if (Active().back()->Source()->Clip() == clips[k]) ++picked[k];
  }
  // An even draw gives about 100 each with a standard deviation near 8, so 60 leaves wide room for
  // chance.
  for (int n : picked) EXPECT_GT(n, 60);
  EXPECT_EQ(picked[0] + picked[1] + picked[2], 300);
}

TEST_F(AudioManagerTest, ALoopedSoundEndsAfterOneClipLength) {
  Manager->PlaySound(SoundType::PickUp, true);
  const Ref<SoundPlayer> player = Active().front();
  EXPECT_TRUE(player->Source()->Loop());
  // 31 of the 32 steps, one short of the end. A looping source does not stop by itself, so the
  // silence after the next step shows that the manager ended it.
  RunFor(0.5 - 1.0 / 64.0);
  EXPECT_TRUE(Sounding(player));
  Step(1.0 / 64.0);
  EXPECT_FALSE(player->Source()->IsPlaying());
  EXPECT_FALSE(player->GetGameObject().ActiveSelf());
  EXPECT_EQ(Free(), std::vector<Ref<SoundPlayer>>{player});
  EXPECT_TRUE(Active().empty());
}

// The sound plays on real time, the pool on game time: at half speed the player is held for
// twice the clip's length, after its sound has ended.
TEST_F(AudioManagerTest, PlayersReturnOnGameTime) {
  Eng.Time().SetTimeScale(0.5f);
  Manager->PlaySound(SoundType::PickUp, false);
  const Ref<SoundPlayer> player = Active().front();
  // At half speed this is 0.25 s of game time, half of the hold; the second run completes the 0.5
  // s.
  RunFor(0.5);
  EXPECT_FALSE(player->Source()->IsPlaying());
  EXPECT_EQ(Active().size(), 1u);
  RunFor(0.5);
  EXPECT_TRUE(Active().empty());
}

TEST_F(AudioManagerTest, AKindWithoutAGroupLogsItsNameAndPlaysNothing) {
  Manager->PlaySound(SoundType::BatteryTips, false);
  ASSERT_EQ(LogLines.size(), 1u);
  EXPECT_NE(LogLines[0].find("BatteryTips"), std::string::npos);
  EXPECT_EQ(Manager->CreatedPlayers(), 0);
  ASSERT_EQ(Sounds.size(), 1u) << "the trace shows every request";
  // PickUp does have a group, yet this call takes no pooled player and adds no sound event.
  Manager->PlaySoundAt(SoundType::PickUp, {1.0f, 2.0f, 3.0f});
  EXPECT_EQ(Manager->CreatedPlayers(), 0);
  EXPECT_EQ(Sounds.size(), 1u);
}

TEST_F(AudioManagerTest, EveryPlaySoundIsTraced) {
  Manager->PlaySound(SoundType::PickUp, false);
  // FindOre has no group here, so the event does not depend on a clip being found.
  Manager->PlaySound(SoundType::FindOre, true);
  ASSERT_EQ(Sounds.size(), 2u);
  EXPECT_EQ(Sounds[0]["name"], "PickUp");
  EXPECT_EQ(Sounds[0]["loop"], false);
  EXPECT_EQ(Sounds[1]["name"], "FindOre");
  EXPECT_EQ(Sounds[1]["loop"], true);
}

TEST_F(AudioManagerTest, StopSoundStopsTheEarliestOfItsKind) {
  Manager->PlaySound(SoundType::Sell, false);
  Manager->PlaySound(SoundType::PickUp, false);
  // Sets the two Sell sounds 0.125 s apart, well inside the clip length, so all three are still
  // active when one is stopped.
  RunFor(0.125);
  Manager->PlaySound(SoundType::Sell, false);
  const std::vector<Ref<SoundPlayer>> started = Active();
  ASSERT_EQ(started.size(), 3u);

  Manager->StopSound(SoundType::Sell);
  EXPECT_FALSE(Sounding(started[0]));
  EXPECT_TRUE(Sounding(started[1]));
  EXPECT_TRUE(Sounding(started[2]));
  EXPECT_EQ(Free(), std::vector<Ref<SoundPlayer>>{started[0]});
  EXPECT_EQ(Active(), (std::vector<Ref<SoundPlayer>>{started[1], started[2]}));

  Manager->StopSound(SoundType::Upgrade);
  // One line in total: stopping the Sell sound logged nothing, and stopping a kind that is not
  // playing logs its name.
  ASSERT_EQ(LogLines.size(), 1u);
  EXPECT_NE(LogLines[0].find("Upgrade"), std::string::npos);
}

// A stopped player reused at once must play its new sound to the end: the timer of the sound it
// was stopped in must not end the new one when it comes due.
TEST_F(AudioManagerTest, AStoppedPlayersOldTimerDoesNotEndItsNextSound) {
  Manager->PlaySound(SoundType::Sell, false);
  const Ref<SoundPlayer> player = Active().front();
  RunFor(0.25);
  Manager->StopSound(SoundType::Sell);
  Manager->PlaySound(SoundType::PickUp, false);  // the same player, 0.25 s before the old end
  // Without reuse of the same player the old timer would have nothing to disturb, and the checks
  // below would prove nothing.
  ASSERT_EQ(Active(), std::vector<Ref<SoundPlayer>>{player});
  RunFor(0.25);  // the stopped sound's end
  EXPECT_TRUE(Sounding(player));
  EXPECT_EQ(Active(), std::vector<Ref<SoundPlayer>>{player});
  RunFor(0.25);  // the new sound's end
  EXPECT_FALSE(Sounding(player));
  EXPECT_EQ(Free(), std::vector<Ref<SoundPlayer>>{player});
  EXPECT_EQ(Manager->CreatedPlayers(), 1);
}

TEST_F(AudioManagerTest, APlayerDestroyedFromOutsideLeavesThePool) {
  Manager->PlaySound(SoundType::Sell, false);
  const Ref<SoundPlayer> player = Active().front();
  RunFor(0.5);
  ASSERT_EQ(Free().size(), 1u);
  Eng.Destroy(&player->GetGameObject());
  Step(1.0 / 64.0);
  Manager->PlaySound(SoundType::Sell, false);
  // The destroyed player was the only free one, so a second must be made. The count is of players
  // created, not of those still alive.
  EXPECT_EQ(Manager->CreatedPlayers(), 2);
  EXPECT_TRUE(Sounding(Active().front()));
  EXPECT_TRUE(Free().empty());
}

}  // namespace
