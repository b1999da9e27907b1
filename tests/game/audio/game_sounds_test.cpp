#include "game/audio/game_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio_fixture.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "game/audio/audio_manager.h"
#include "game/audio/background_music.h"

namespace {

using engine::AudioClipRef;
using game::GameSounds;
using game::SoundType;

// The clips are made once for the whole suite; each test puts them into its own audio engine.
class GameSoundsTest : public audiotest::AudioFixture {
protected:
  static void SetUpTestSuite() { s_Clips = GameSounds::Make(); }
  static void TearDownTestSuite() { s_Clips.clear(); }
  void SetUp() override {
    for (const AudioClipRef& clip : s_Clips) Audio.Clips().Add(clip);
  }
  static inline std::vector<AudioClipRef> s_Clips;
};

// One fingerprint of every clip, in name order.
std::uint64_t CombinedHash(const std::vector<AudioClipRef>& clips) {
  std::uint64_t hash = 1469598103934665603ull;
  for (const AudioClipRef& clip : clips) hash = (hash ^ clip->ContentHash()) * 1099511628211ull;
  return hash;
}

TEST_F(GameSoundsTest, TheSameClipsOnEveryRun) {
  const std::vector<std::string> names = GameSounds::AllNames();
  ASSERT_EQ(s_Clips.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(s_Clips[i]->Name(), names[i]);
  // However many threads make them.
  EXPECT_EQ(CombinedHash(GameSounds::Make(1)), CombinedHash(s_Clips));
  // And the same as when this fingerprint was taken. A deliberate change to a recipe changes it:
  // listen to the new sounds, then put the printed value here.
  EXPECT_EQ(CombinedHash(s_Clips), 0xaf8888d4d0e6c44full) << std::hex << CombinedHash(s_Clips);
}

// How long each sound may be follows from where it plays.
TEST_F(GameSoundsTest, ClipLengthsFitWhereTheyPlay) {
  struct Case {
    std::string Name;
    float Min, Max;
    int Channels;
  };
  std::vector<Case> cases;
  for (int level = 1; level <= GameSounds::ToolLevels; ++level) {
    // A strike ends before the next may start (0.35 s later), or the next strike would find the
    // source still playing and stay silent.
    cases.push_back({GameSounds::DigStrikeName(level), 0.1f, 0.35f, 1});
    cases.push_back({GameSounds::DigDrillName(level), 1.0f, 1.0f, 1});  // a loop
  }
  // A crunch plays over the strike as a one-shot, a little slower at depth: about as long.
  for (int m = 0; m < game::StrikeMaterialCount; ++m)
    for (int v = 1; v <= GameSounds::CrunchVariants; ++v)
      cases.push_back({GameSounds::CrunchName(static_cast<game::StrikeMaterial>(m), v), 0.1f, 0.35f, 1});
  for (int v = 1; v <= GameSounds::StepVariants; ++v) {
    cases.push_back({GameSounds::GroundStepName(v), 0.1f, 0.35f, 1});
    cases.push_back({GameSounds::OtherStepName(v), 0.1f, 0.35f, 1});
  }
  for (int t = 0; t < game::SoundTypeCount; ++t)
    for (const std::string& name : GameSounds::EventClipNames(static_cast<SoundType>(t)))
      cases.push_back({name, 0.2f, 1.5f, 1});
  cases.push_back({GameSounds::Jetpack, 2.0f, 2.0f, 1});
  cases.push_back({GameSounds::DynamiteThrow, 0.2f, 1.0f, 1});  // the fuse follows it, well within the 5 s fuse
  cases.push_back({GameSounds::DynamiteFuse, 1.5f, 1.5f, 1});
  cases.push_back({GameSounds::DynamiteExplode, 1.0f, 1.95f, 1});  // the charge goes 1.95 s after it starts
  cases.push_back({GameSounds::MusicCalm, 25.6f, 25.6f, 2});
  EXPECT_EQ(cases.size(), s_Clips.size()) << "every clip is covered";
  for (const Case& c : cases) {
    const AudioClipRef clip = GameSounds::Clip(c.Name);
    ASSERT_TRUE(clip) << c.Name;
    EXPECT_GE(clip->Length(), c.Min - 1e-4f) << c.Name;
    EXPECT_LE(clip->Length(), c.Max + 1e-4f) << c.Name;
    EXPECT_EQ(clip->Channels(), c.Channels) << c.Name;
    EXPECT_EQ(clip->Frequency(), GameSounds::Frequency) << c.Name;
    EXPECT_GT(clip->Peak(), 0.2f) << c.Name << " is not silent";
    EXPECT_LE(clip->Peak(), 1.0f) << c.Name;
    for (float s : clip->Samples()) ASSERT_TRUE(std::isfinite(s)) << c.Name;
  }
}

// A looping clip runs on over its end without a click: the jump from its last frame to its first
// is no bigger than the steps inside it. The steady loops (everything but the music, which starts
// on a downbeat) are as loud just before the loop point as just after.
TEST_F(GameSoundsTest, LoopsJoinWithoutAClick) {
  std::vector<std::string> loops{GameSounds::Jetpack, GameSounds::DynamiteFuse, GameSounds::MusicCalm};
  for (int level = 1; level <= GameSounds::ToolLevels; ++level) loops.push_back(GameSounds::DigDrillName(level));
  const auto window = static_cast<std::size_t>(0.05f * static_cast<float>(GameSounds::Frequency));
  for (const std::string& name : loops) {
    const AudioClipRef clip = GameSounds::Clip(name);
    ASSERT_TRUE(clip) << name;
    const std::size_t frames = clip->Frames();
    for (int ch = 0; ch < clip->Channels(); ++ch) {
      float largestStep = 0.0f;
      for (std::size_t i = 1; i < frames; ++i)
        largestStep = std::max(largestStep, std::fabs(clip->SampleNoCheck(i, ch) - clip->SampleNoCheck(i - 1, ch)));
      const float seam = std::fabs(clip->SampleNoCheck(0, ch) - clip->SampleNoCheck(frames - 1, ch));
      EXPECT_LE(seam, largestStep) << name << " channel " << ch;
      double before = 0.0, after = 0.0;
      for (std::size_t i = 0; i < window; ++i) {
        before += std::pow(clip->SampleNoCheck(frames - 1 - i, ch), 2.0f);
        after += std::pow(clip->SampleNoCheck(i, ch), 2.0f);
      }
      if (name == GameSounds::MusicCalm) continue;
      const double ratio = std::sqrt(after / std::max(before, 1e-12));
      EXPECT_GT(ratio, 0.5) << name << " channel " << ch;
      EXPECT_LT(ratio, 2.0) << name << " channel " << ch;
    }
  }
}

TEST_F(GameSoundsTest, TheManagerPlaysTheGamesClipsOnTheEffectsGroup) {
  game::AudioManager& manager = game::AudioManager::Inst();
  ASSERT_EQ(manager.SoundGroups().size(), static_cast<std::size_t>(game::SoundTypeCount));
  for (int t = 0; t < game::SoundTypeCount; ++t) {
    const game::SoundGroup& group = manager.SoundGroups()[static_cast<std::size_t>(t)];
    EXPECT_EQ(group.Type, static_cast<SoundType>(t));
    EXPECT_EQ(group.Clips.size(), GameSounds::EventClipNames(group.Type).size());
  }
  manager.PlaySound(SoundType::PickUp, false);
  const engine::AudioSource* source = manager.ActivePlayers().front()->Source();
  EXPECT_EQ(source->Clip()->Name().rfind("PickUp", 0), 0u);
  EXPECT_EQ(source->OutputGroup(), engine::MixerGroup::SFX);
  EXPECT_TRUE(source->IsPlaying());

  // The settings panel's way to the mixer.
  EXPECT_TRUE(GameSounds::Mixer().SetFloat("SFXVolume", -144.0f));
  EXPECT_EQ(Audio.Mixer().EffectiveGain(engine::MixerGroup::SFX), 0.0f);
}

TEST_F(GameSoundsTest, LookupsByToolLevelAndSurface) {
  EXPECT_EQ(GameSounds::DigStrike(3)->Name(), "DigStrike3");
  EXPECT_EQ(GameSounds::DigDrill(7)->Name(), "DigDrill7");
  EXPECT_EQ(GameSounds::DigDrill(9)->Name(), "DigDrill7") << "levels are clamped to 1..7";
  EXPECT_EQ(GameSounds::GroundSteps().size(), 4u);
  EXPECT_EQ(GameSounds::OtherSteps().size(), 4u);
  EXPECT_NE(GameSounds::DigStrike(1)->ContentHash(), GameSounds::DigStrike(7)->ContentHash());
  EXPECT_FALSE(GameSounds::Clip("NoSuchClip"));
  // Synthesize makes the clips once per process and shares them.
  engine::ClipLibrary first, second;
  EXPECT_EQ(GameSounds::Synthesize(first), static_cast<int>(s_Clips.size()));
  GameSounds::Synthesize(second);
  EXPECT_EQ(first.Find(GameSounds::MusicCalm), second.Find(GameSounds::MusicCalm));
  EXPECT_EQ(first.Find(GameSounds::MusicCalm)->ContentHash(), GameSounds::Clip(GameSounds::MusicCalm)->ContentHash());
}

TEST_F(GameSoundsTest, MusicLoopsOnTheMusicGroupAcrossSceneLoads) {
  Eng.RegisterScene("MenuUI", [](engine::Scene&) {});
  Eng.RegisterScene("Digging", [](engine::Scene&) {});
  ASSERT_TRUE(Eng.LoadScene("MenuUI"));
  game::BackgroundMusic& music = game::EnsureBackgroundMusic();
  EXPECT_EQ(&game::EnsureBackgroundMusic(), &music);
  engine::AudioSource* source = music.Source();
  ASSERT_TRUE(source);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_TRUE(source->Loop());
  EXPECT_EQ(source->OutputGroup(), engine::MixerGroup::BGM);
  EXPECT_EQ(source->Clip()->Name(), GameSounds::MusicCalm);
  RunFor(0.5);
  ASSERT_TRUE(Eng.LoadScene("Digging"));
  RunFor(0.5);
  EXPECT_EQ(&game::EnsureBackgroundMusic(), &music);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_NEAR(source->Time(), 1.0f, 0.02f) << "the music ran on through the load";
  music.GetGameObject().SetActive(false);
  EXPECT_FALSE(source->IsPlaying());
  music.GetGameObject().SetActive(true);
  EXPECT_TRUE(source->IsPlaying());
}

}  // namespace
