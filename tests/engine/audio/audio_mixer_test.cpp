#include "engine/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "audio_fixture.h"
#include "engine/audio/voice_mixer.h"

namespace {

using engine::AudioMixer;
using engine::MixerGroup;

TEST(AudioMixerTest, DecibelsToGain) {
  struct Case {
    float Decibels;
    float Gain;
  };
  const std::vector<Case> cases{
      {0.0f, 1.0f},      // unity
      {-6.0206f, 0.5f},  // half the amplitude
      {-20.0f, 0.1f},    //
      {-80.0f, 1e-4f},   // very quiet, but not silent
      {-144.0f, 0.0f},   // silence, exactly
      {-300.0f, 0.0f},   //
      {6.0206f, 2.0f},   // boost
      {40.0f, 10.0f},    // capped at +20 dB
  };
  for (const Case& c : cases)
    EXPECT_NEAR(AudioMixer::DecibelToLinear(c.Decibels), c.Gain, c.Gain * 1e-4f) << c.Decibels;
  EXPECT_EQ(AudioMixer::DecibelToLinear(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_FLOAT_EQ(AudioMixer::LinearToDecibel(1.0f), 0.0f);
  EXPECT_NEAR(AudioMixer::LinearToDecibel(0.5f), -6.0206f, 1e-3f);
  EXPECT_EQ(AudioMixer::LinearToDecibel(0.0f), -144.0f);
}

TEST(AudioMixerTest, ExposedParametersByName) {
  AudioMixer mixer;
  float value = 99.0f;
  for (const char* name : {"MasterVolume", "BGMVolume", "SFXVolume"}) {
    ASSERT_TRUE(mixer.GetFloat(name, value)) << name;
    EXPECT_EQ(value, 0.0f) << name << " starts at 0 dB";
  }
  EXPECT_TRUE(mixer.SetFloat("SFXVolume", -12.0f));
  ASSERT_TRUE(mixer.GetFloat("SFXVolume", value));
  EXPECT_EQ(value, -12.0f);
  EXPECT_EQ(mixer.GroupVolume(MixerGroup::SFX), -12.0f);
  EXPECT_EQ(mixer.GroupVolume(MixerGroup::BGM), 0.0f);

  // Unknown names and NaN are refused and change nothing; out-of-range values are clamped.
  EXPECT_FALSE(mixer.SetFloat("Volume", -3.0f));
  EXPECT_FALSE(mixer.GetFloat("sfxvolume", value));
  EXPECT_FALSE(mixer.SetFloat("SFXVolume", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(mixer.GroupVolume(MixerGroup::SFX), -12.0f);
  mixer.SetFloat("BGMVolume", -500.0f);
  EXPECT_EQ(mixer.GroupVolume(MixerGroup::BGM), -144.0f);
  mixer.SetFloat("MasterVolume", 100.0f);
  EXPECT_EQ(mixer.GroupVolume(MixerGroup::Master), 20.0f);
  EXPECT_TRUE(mixer.ClearFloat("MasterVolume"));
  EXPECT_EQ(mixer.GroupVolume(MixerGroup::Master), 0.0f);
}

// What a voice on each group is heard at, for a set of volumes: the group's own gain times Master's.
TEST(AudioMixerTest, GroupsRouteIntoMaster) {
  struct Case {
    float Master, Bgm, Sfx;
    float ExpectBgm, ExpectSfx, ExpectMaster;
  };
  const std::vector<Case> cases{
      {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f},
      {0.0f, -6.0206f, 0.0f, 0.5f, 1.0f, 1.0f},
      {-6.0206f, 0.0f, -6.0206f, 0.5f, 0.25f, 0.5f},
      {-144.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},  // master silences everything
      {0.0f, 0.0f, -144.0f, 1.0f, 0.0f, 1.0f},  // effects off, music on
  };
  for (const Case& c : cases) {
    AudioMixer mixer;
    mixer.SetFloat("MasterVolume", c.Master);
    mixer.SetFloat("BGMVolume", c.Bgm);
    mixer.SetFloat("SFXVolume", c.Sfx);
    EXPECT_NEAR(mixer.EffectiveGain(MixerGroup::BGM), c.ExpectBgm, 1e-4f);
    EXPECT_NEAR(mixer.EffectiveGain(MixerGroup::SFX), c.ExpectSfx, 1e-4f);
    EXPECT_NEAR(mixer.EffectiveGain(MixerGroup::Master), c.ExpectMaster, 1e-4f);

    // And the same through the voice mixer: a constant clip at 0.5 on each group in turn.
    for (MixerGroup group : {MixerGroup::Master, MixerGroup::BGM, MixerGroup::SFX}) {
      engine::VoiceMixer voices(1000);
      engine::VoiceCommand play;
      play.Voice = 1;
      play.Clip = audiotest::ConstantClip("c", 1.0f, 0.5f);
      play.Group = group;
      voices.Apply(play);
      std::vector<float> out(2 * 100);
      voices.Render(out.data(), 100, mixer);
      EXPECT_NEAR(out[2 * 50], 0.5f * mixer.EffectiveGain(group), 1e-4f) << AudioMixer::GroupName(group);
      EXPECT_EQ(out[2 * 50], out[2 * 50 + 1]) << "a mono clip plays on both channels";
    }
  }
}

}  // namespace
