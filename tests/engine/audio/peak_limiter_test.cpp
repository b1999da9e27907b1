#include "engine/audio/peak_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio_fixture.h"
#include "engine/audio/mixer_stream.h"
#include "engine/audio/synth.h"

namespace {

using engine::PeakLimiter;

constexpr int Rate = 48000;

// Interleaved stereo: a 440 Hz sine at amplitude quiet, with a burst at amplitude loud over
// [burstFrom, burstTo) seconds, the right channel at half the left.
std::vector<float> Signal(float seconds, float quiet, float loud, float burstFrom, float burstTo) {
  const auto frames = static_cast<std::size_t>(seconds * Rate);
  std::vector<float> s(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const float t = static_cast<float>(i) / Rate;
    const float amp = t >= burstFrom && t < burstTo ? loud : quiet;
    const float x = amp * engine::synth::SineTurns(440.0f * t);
    s[2 * i] = x;
    s[2 * i + 1] = 0.5f * x;
  }
  return s;
}

float Peak(const std::vector<float>& s) {
  float p = 0.0f;
  for (float x : s) p = std::max(p, std::fabs(x));
  return p;
}

TEST(PeakLimiterTest, AQuietMixPassesUnchangedOnlyLate) {
  PeakLimiter limiter(Rate);
  const std::vector<float> in = Signal(0.2f, 0.5f, 0.5f, 0.0f, 0.0f);
  std::vector<float> out = in;
  limiter.Process(out.data(), static_cast<int>(out.size() / 2));
  const auto lag = static_cast<std::size_t>(limiter.LatencyFrames());
  EXPECT_GT(lag, 0u);
  EXPECT_LT(lag, static_cast<std::size_t>(Rate / 100)) << "under 10 ms late";
  for (std::size_t i = lag; i < in.size() / 2; ++i) ASSERT_EQ(out[2 * i], in[2 * (i - lag)]) << i;
  EXPECT_EQ(limiter.LowestGain(), 1.0f);
}

// Peaks of three times full scale, and single-frame spikes: nothing passes the ceiling, the gain
// moves in ramps (no step of more than one look-ahead's share a frame), and it comes back up
// after the burst.
TEST(PeakLimiterTest, NothingPassesTheCeilingAndTheGainMovesSmoothly) {
  struct Case {
    const char* Name;
    float Loud;
    bool Spikes;
  };
  for (const Case& c : {Case{"burst of 3x full scale", 3.0f, false}, Case{"just over the ceiling", 0.9f, false},
                        Case{"single-frame spikes", 0.3f, true}}) {
    PeakLimiter limiter(Rate);
    std::vector<float> s = Signal(1.3f, 0.3f, c.Loud, 0.2f, 0.4f);
    if (c.Spikes)
      for (std::size_t i = 9600; i < 19200; i += 1601) s[i] = i % 2 ? 2.0f : -4.0f;
    std::vector<float> gains;
    // Blocks of odd sizes, as a device asks for them.
    for (std::size_t at = 0; at < s.size() / 2;) {
      const std::size_t n = std::min<std::size_t>(37 + at % 300, s.size() / 2 - at);
      for (std::size_t k = 0; k < n; ++k) {
        limiter.Process(&s[2 * (at + k)], 1);
        gains.push_back(limiter.Gain());
      }
      at += n;
    }
    EXPECT_LE(Peak(s), limiter.Ceiling()) << c.Name;
    EXPECT_GT(Peak(s), 0.95f * limiter.Ceiling()) << c.Name << ": loud parts are brought to the ceiling, not far under";
    EXPECT_LT(limiter.LowestGain(), 1.0f) << c.Name;
    const float largestStep = 1.0f / static_cast<float>(limiter.LatencyFrames() + 1) + 1e-6f;
    for (std::size_t i = 1; i < gains.size(); ++i) ASSERT_LE(std::fabs(gains[i] - gains[i - 1]), largestStep) << c.Name;
    EXPECT_GT(gains.back(), 0.99f) << c.Name << ": back at full gain 0.9 s after the burst";
  }
}

TEST(PeakLimiterTest, TheSameOutputWhateverTheBlockSize) {
  const std::vector<float> in = Signal(0.5f, 0.4f, 2.5f, 0.1f, 0.3f);
  std::vector<float> whole = in;
  PeakLimiter one(Rate);
  one.Process(whole.data(), static_cast<int>(whole.size() / 2));
  std::vector<float> pieces = in;
  PeakLimiter other(Rate);
  for (std::size_t at = 0; at < pieces.size() / 2; at += 113)
    other.Process(&pieces[2 * at], static_cast<int>(std::min<std::size_t>(113, pieces.size() / 2 - at)));
  EXPECT_EQ(whole, pieces);
}

TEST(PeakLimiterTest, ABrokenSampleIsHeardAsSilence) {
  PeakLimiter limiter(Rate);
  std::vector<float> s(2 * 1000, 0.25f);
  s[2 * 10] = std::nanf("");
  s[2 * 20 + 1] = INFINITY;
  limiter.Process(s.data(), 1000);
  for (float x : s) ASSERT_TRUE(std::isfinite(x));
  EXPECT_EQ(limiter.LowestGain(), 1.0f);
}

// Two sounds that start together, each near full scale, through the stream the device and the
// offline renderer pull: under the ceiling.
TEST(PeakLimiterTest, TheStreamsMasterBusKeepsLayeredSoundsUnderFullScale) {
  engine::AudioMixer mixer;
  engine::MixerStream stream(mixer, Rate);
  std::vector<engine::VoiceCommand> play(2);
  for (std::size_t i = 0; i < play.size(); ++i) {
    play[i].Voice = static_cast<engine::VoiceId>(i + 1);
    play[i].Clip = audiotest::ConstantClip("c" + std::to_string(i), 0.2f, 0.8f, Rate);
    play[i].Group = engine::MixerGroup::SFX;
  }
  stream.Submit(play);
  std::vector<float> out(2 * 4800);
  stream.Render(out.data(), 4800);
  EXPECT_LE(Peak(out), stream.Limiter().Ceiling());
  EXPECT_GT(Peak(out), 0.8f);
}

}  // namespace
