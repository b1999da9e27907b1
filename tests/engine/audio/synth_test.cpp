/*
 * Judges the sound building blocks by measurable properties instead of stored waveforms, such as
 * error against the library sine, zero crossings in a second, or level after a filter. Noise,
 * oscillators, filters and decay carry state from one sample to the next, so each test builds its
 * own and draws samples in order. The loop helpers work in place on a finished buffer and shorten
 * it to the loop length.
 */
#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

namespace synth = engine::synth;

TEST(SynthTest, SineTableMatchesSine) {
  float worst = 0.0f;
  for (int i = -2000; i <= 2000; ++i) {
    // Covers just over two turns in both directions, so negative phases and wrapping are tested
    // too.
    const float turns = static_cast<float>(i) / 997.0f;
    worst = std::max(worst, std::fabs(synth::SineTurns(turns) - static_cast<float>(std::sin(2.0 * M_PI * turns))));
  }
  EXPECT_LT(worst, 2e-6f);
}

TEST(SynthTest, NoiseIsTheSameForASeedAndDiffersAcrossSeeds) {
  synth::Noise a(7), b(7), c(8);
  int same = 0;
  for (int i = 0; i < 1000; ++i) {
    const float x = a.Next();
    EXPECT_EQ(x, b.Next());
    if (x == c.Next()) ++same;
    EXPECT_GE(x, -1.0f);
    EXPECT_LT(x, 1.0f);
  }
  // Two seeds may agree on a value by chance, so up to four matches in 1000 are allowed.
  EXPECT_LT(same, 5);
}

// An oscillator at f Hz crosses zero upwards f times a second, whatever its shape.
TEST(SynthTest, OscillatorsRunAtTheirFrequency) {
  using Shape = synth::Oscillator::Shape;
  for (Shape shape : {Shape::Sine, Shape::Triangle, Shape::Saw, Shape::Square}) {
    synth::Oscillator osc(shape, 441.0f, 44100, 0.1f);
    int rising = 0;
    float last = osc.Next();
    for (int i = 1; i < 44100; ++i) {
      const float x = osc.Next();
      if (last < 0.0f && x >= 0.0f) ++rising;
      last = x;
    }
    // One second is sampled, and the tolerance of one covers a crossing at either edge of it.
    EXPECT_NEAR(rising, 441, 1) << static_cast<int>(shape);
  }
}

// Divides by the number of samples, so the input must not be empty.
float Rms(const std::vector<float>& s) {
  double sum = 0.0;
  for (float x : s) sum += static_cast<double>(x) * x;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

TEST(SynthTest, FiltersPassAndStopWhereTheyShould) {
  struct Case {
    const char* Name;
    float Hz;
    bool Passes;
  };
  // The filter is taken by value, so each run starts from the state it was built with.
  auto run = [](auto filter, float hz) {
    synth::Oscillator osc(synth::Oscillator::Shape::Sine, hz, 44100);
    std::vector<float> out(44100);
    for (float& x : out) x = filter.Process(osc.Next());
    out.erase(out.begin(), out.begin() + 4410);  // let it settle
    // A full-scale sine has an RMS of sqrt(0.5), so dividing by it gives the filter's gain, with 1
    // meaning unchanged.
    return Rms(out) / std::sqrt(0.5f);
  };
  EXPECT_GT(run(synth::Biquad::LowPass(1000.0f, 0.707f, 44100), 100.0f), 0.95f);
  EXPECT_LT(run(synth::Biquad::LowPass(1000.0f, 0.707f, 44100), 10000.0f), 0.02f);
  EXPECT_LT(run(synth::Biquad::HighPass(1000.0f, 0.707f, 44100), 100.0f), 0.02f);
  EXPECT_GT(run(synth::Biquad::BandPass(1000.0f, 2.0f, 44100), 1000.0f), 0.95f);
  EXPECT_LT(run(synth::Biquad::BandPass(1000.0f, 2.0f, 44100), 8000.0f), 0.1f);
  EXPECT_LT(run(synth::OnePole::LowPass(200.0f, 44100), 8000.0f), 0.05f);
}

// Folding a sound into a loop leaves no step at the loop point.
TEST(SynthTest, CrossfadeLoopJoinsSmoothly) {
  synth::Noise noise(3);
  synth::OnePole smooth = synth::OnePole::LowPass(200.0f, 44100);
  // The 2205 samples past the loop length are the material that is folded in.
  std::vector<float> s(44100 + 2205);
  for (float& x : s) x = smooth.Process(noise.Next());
  synth::CrossfadeLoop(s, 44100);
  ASSERT_EQ(s.size(), 44100u);
  float largestStep = 0.0f;
  for (std::size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
  // The jump from last sample to first is measured against the largest step inside the loop, so
  // the limit follows the roughness of the noise itself.
  EXPECT_LT(std::fabs(s.front() - s.back()), 2.0f * largestStep);
}

TEST(SynthTest, WrapTailCarriesRingingOverTheLoopPoint) {
  std::vector<float> s{1, 2, 3, 4, 10, 20, 30};
  synth::WrapTail(s, 4);
  // The tail 10, 20, 30 is added onto 1, 2, 3, and the 4 has no tail sample to receive.
  EXPECT_EQ(s, (std::vector<float>{11, 22, 33, 4}));
}

TEST(SynthTest, DecayAndAdsr) {
  synth::Decay decay(0.1f, 1000);
  float v = 0.0f;
  // The loop draws 101 values, so v is the one 100 samples in, or 0.1 s at 1000 Hz. One sample
  // more would be off by about 0.0037 and fail.
  for (int i = 0; i <= 100; ++i) v = decay.Next();
  EXPECT_NEAR(v, std::exp(-1.0f), 1e-3f);
  const synth::Adsr env{0.1f, 0.1f, 0.5f, 0.2f, 1.0f};
  EXPECT_FLOAT_EQ(env.At(0.05f), 0.5f);
  EXPECT_FLOAT_EQ(env.At(0.1f), 1.0f);
  EXPECT_FLOAT_EQ(env.At(0.5f), 0.5f);
  // The release starts from 0.5 at 1.0 s and lasts 0.2 s, so 1.1 s is halfway down.
  EXPECT_NEAR(env.At(1.1f), 0.25f, 1e-4f);
  EXPECT_EQ(env.At(1.3f), 0.0f);
  EXPECT_EQ(synth::Frames(0.5f, 44100), 22050u);
}

}  // namespace
