/*
 * Checks how voices are started, resampled, looped, faded and dropped by rendering short blocks
 * and looking at single samples. A test builds commands with Play or Command, hands them to Apply
 * and then calls Render, which continues from where the previous block ended. The output is
 * interleaved stereo, so frame i has its left sample at 2 * i. Most tests run at 1000 Hz, where
 * one frame is one millisecond and clip lengths are easy to count.
 */
#include "engine/audio/voice_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio_fixture.h"

namespace {

using engine::AudioClip;
using engine::AudioMixer;
using engine::VoiceCommand;
using engine::VoiceMixer;

// Pitch and group keep the defaults of VoiceCommand; a test that needs another pitch sets it on
// the result before Apply.
VoiceCommand Play(engine::VoiceId id, engine::AudioClipRef clip, bool loop = false, float volume = 1.0f) {
  VoiceCommand c;
  c.Type = VoiceCommand::Kind::Play;
  c.Voice = id;
  c.Clip = std::move(clip);
  c.Loop = loop;
  c.Volume = volume;
  return c;
}

VoiceCommand Command(VoiceCommand::Kind kind, engine::VoiceId id) {
  VoiceCommand c;
  c.Type = kind;
  c.Voice = id;
  return c;
}

std::vector<float> Render(VoiceMixer& voices, const AudioMixer& mixer, int frames) {
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  voices.Render(out.data(), frames, mixer);
  return out;
}

TEST(VoiceMixerTest, OneShotEndsAtItsClipsEnd) {
  AudioMixer mixer;
  VoiceMixer voices(1000);
  voices.Apply(Play(1, audiotest::ConstantClip("c", 0.1f)));  // 100 frames
  std::vector<float> out = Render(voices, mixer, 150);
  // Frame 99 is the clip's last and frame 100 the first silent one.
  EXPECT_FLOAT_EQ(out[2 * 99], 0.5f);
  EXPECT_EQ(out[2 * 100], 0.0f);
  EXPECT_EQ(voices.ActiveVoices(), 0);
}

TEST(VoiceMixerTest, LoopWrapsAndResamplesToTheOutputRate) {
  AudioMixer mixer;
  // Four frames 0, .1, .2, .3 at 1000 Hz, heard at 2000 Hz: each frame twice as long, with the
  // in-between samples interpolated, the last one towards the loop's first.
  VoiceMixer voices(2000);
  voices.Apply(Play(1, AudioClip::Create("ramp", 1000, 1, {0.0f, 0.1f, 0.2f, 0.3f}), true));
  std::vector<float> out = Render(voices, mixer, 16);
  // Each output frame advances half a clip frame. The eighth value, 0.15, lies midway between the
  // last frame 0.3 and the first frame 0, which only a wrapping loop gives.
  const std::vector<float> expected{0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.15f};
  // Sixteen frames are two rounds of the loop, so the second must repeat the first.
  for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(out[2 * i], expected[i % 8], 1e-6f) << i;
  EXPECT_EQ(voices.ActiveVoices(), 1);
}

TEST(VoiceMixerTest, PitchPlaysTheClipFasterOrSlower) {
  AudioMixer mixer;
  for (float pitch : {2.0f, 0.5f}) {
    VoiceMixer voices(1000);
    VoiceCommand play = Play(1, audiotest::ConstantClip("c", 0.1f));  // 100 frames
    play.Pitch = pitch;
    voices.Apply(play);
    // 50 frames at pitch 2, 200 at pitch 0.5. The checks below leave out the two frames around the
    // end itself.
    const auto heard = static_cast<int>(100.0f / pitch);
    std::vector<float> out = Render(voices, mixer, heard + 10);
    EXPECT_GT(out[2 * (heard - 2)], 0.0f) << pitch;
    EXPECT_EQ(out[2 * (heard + 1)], 0.0f) << pitch;
    EXPECT_EQ(voices.ActiveVoices(), 0) << pitch;
  }
}

TEST(VoiceMixerTest, StereoClipKeepsItsChannels) {
  AudioMixer mixer;
  VoiceMixer voices(1000);
  voices.Apply(Play(1, AudioClip::Create("lr", 1000, 2, {0.25f, -0.5f, 0.25f, -0.5f})));
  std::vector<float> out = Render(voices, mixer, 2);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[1], -0.5f);
}

TEST(VoiceMixerTest, StopFadesOutInsteadOfCutting) {
  AudioMixer mixer;
  VoiceMixer voices(48000);
  voices.Apply(Play(7, audiotest::ConstantClip("c", 1.0f, 0.5f, 48000)));
  // Lets the voice sound first, so the stop has a level to fade from.
  Render(voices, mixer, 64);
  voices.Apply(Command(VoiceCommand::Kind::Stop, 7));
  const int fadeFrames = static_cast<int>(VoiceMixer::FadeSeconds * 48000.0f);
  // Twice the fade's length, so the block also covers the silence after it and the voice's
  // removal.
  std::vector<float> out = Render(voices, mixer, 2 * fadeFrames);
  EXPECT_GT(out[0], 0.4f) << "no step down at the stop";
  EXPECT_LT(out[2 * (fadeFrames - 1)], 0.01f) << "silent within the fade";
  for (int i = 1; i < 2 * fadeFrames; ++i) EXPECT_LE(out[2 * i], out[2 * (i - 1)]);
  EXPECT_EQ(voices.ActiveVoices(), 0);
}

TEST(VoiceMixerTest, VolumeAndUnknownVoices) {
  AudioMixer mixer;
  VoiceMixer voices(1000);
  voices.Apply(Play(1, audiotest::ConstantClip("c", 1.0f, 0.5f), false, 0.5f));
  // Index 18 is the left sample of frame 9: clip level 0.5 times volume 0.5.
  EXPECT_NEAR(Render(voices, mixer, 10)[18], 0.25f, 1e-6f);
  VoiceCommand louder = Command(VoiceCommand::Kind::SetVolume, 1);
  louder.Volume = 1.0f;
  voices.Apply(louder);
  EXPECT_NEAR(Render(voices, mixer, 200)[2 * 199], 0.5f, 1e-4f) << "reaches the new volume after the smoothing";
  voices.Apply(Command(VoiceCommand::Kind::Stop, 99));  // nothing plays as 99
  // The clip has 1000 frames and 210 are rendered, so voice 1 must still be playing after the stop
  // for 99.
  EXPECT_EQ(voices.ActiveVoices(), 1);
}

// The voices' sum is what the master bus gets: its limiter, not a clamp here, keeps it under
// full scale (MixerStream).
TEST(VoiceMixerTest, SumIsLeftToTheMasterBusAndExtraVoicesAreDropped) {
  AudioMixer mixer;
  VoiceMixer voices(1000);
  const engine::AudioClipRef clip = audiotest::ConstantClip("c", 1.0f, 0.5f);
  for (int i = 0; i < VoiceMixer::MaxVoices + 3; ++i) voices.Apply(Play(static_cast<engine::VoiceId>(i + 1), clip));
  EXPECT_EQ(voices.ActiveVoices(), VoiceMixer::MaxVoices);
  EXPECT_EQ(voices.DroppedVoices(), 3u);
  // All voices play the same 0.5 in step, so the sum is exactly proportional to their number and
  // shows that nothing was clamped.
  EXPECT_FLOAT_EQ(Render(voices, mixer, 4)[0], 0.5f * VoiceMixer::MaxVoices);
}

}  // namespace
