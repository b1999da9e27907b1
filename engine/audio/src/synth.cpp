/*
 * Building blocks for generated sound: oscillators, filters, envelopes and a plucked string, plus
 * passes that finish a sample buffer in place. Rates are in frames per second, and the filters
 * turn a cutoff into coefficients once, when it is set. Buffers are interleaved, so the finishing
 * passes count in frames and multiply by the channel count, which must not be zero.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/det_math.h"

namespace engine::synth {

// Rounds instead of truncating: 0.01f is slightly below 0.01, so at 44100 it would otherwise give
// 440 frames, not 441.
std::size_t Frames(float seconds, int rate) {
  return seconds <= 0.0f ? 0 : static_cast<std::size_t>(std::lround(static_cast<double>(seconds) * rate));
}

// Twelve notes double the frequency: 69 gives 440 Hz, 81 gives 880.
float NoteHz(float midiNote) { return 440.0f * DetMath::Pow(2.0f, (midiNote - 69.0f) / 12.0f); }

Oscillator::Oscillator(Shape shape, float frequency, int rate, float startPhase)
    : m_Shape(shape), m_Rate(std::max(1, rate)), m_Phase(0), m_Increment(0) {
  const double phase = static_cast<double>(startPhase) - std::floor(static_cast<double>(startPhase));
  m_Phase = static_cast<std::uint32_t>(phase * 4294967296.0);
  SetFrequency(frequency);
}

// Leaves the phase alone, so a change of pitch makes no jump in the wave. The step is held to half
// a turn per sample; m_Frequency keeps the value as given. 12000 Hz at 48000 is 0.25 turn.
void Oscillator::SetFrequency(float frequency) {
  m_Frequency = frequency;
  const double turns = std::clamp(static_cast<double>(frequency) / m_Rate, 0.0, 0.5);
  m_Increment = static_cast<std::uint32_t>(turns * 4294967295.0);
  m_Dt = static_cast<float>(turns);
}

float SineTurns(float turns) {
  const double t = static_cast<double>(turns);
  return SinePhase(static_cast<std::uint32_t>((t - std::floor(t)) * 4294967296.0));
}

void Oscillator::Fill(float* out, std::size_t n) {
  std::size_t i = 0;
  if (m_Shape == Shape::Sine) {
    constexpr std::size_t Block = 64;
    for (; i + Block <= n; i += Block) {
      const std::uint32_t phase = m_Phase;
      const std::uint32_t increment = m_Increment;
      // Each phase comes from k, not from the sample before, so the iterations are independent;
      // the product wraps just as repeated adding would.
      for (std::size_t k = 0; k < Block; ++k) out[i + k] = SinePhase(phase + static_cast<std::uint32_t>(k) * increment);
      m_Phase = phase + static_cast<std::uint32_t>(Block) * increment;
    }
  }
  for (; i < n; ++i) out[i] = Next();
}

OnePole OnePole::LowPass(float cutoff, int rate) {
  OnePole f;
  f.SetCutoff(cutoff, rate);
  return f;
}

OnePole OnePole::HighPass(float cutoff, int rate) {
  OnePole f;
  f.m_HighPass = true;
  f.SetCutoff(cutoff, rate);
  return f;
}

// The rate must be at least 3, or the clamp's upper bound falls below its lower one. 1000 Hz at
// 48000 gives about 0.123.
void OnePole::SetCutoff(float cutoff, int rate) {
  const float c = std::clamp(cutoff, 1.0f, 0.49f * static_cast<float>(rate));
  m_A = 1.0f - DetMath::Exp(-2.0f * Pi * c / static_cast<float>(rate));
}

namespace {

// The two terms the three biquad designs share; each design divides its coefficients by a0 = 1 +
// Alpha.
struct BiquadShape {
  float Cos;
  float Alpha;
};

BiquadShape Shape(float frequency, float q, int rate) {
  const float f = std::clamp(frequency, 1.0f, 0.49f * static_cast<float>(rate));
  const float w = 2.0f * Pi * f / static_cast<float>(rate);
  const DetMath::SineCosine sc = DetMath::SinCos(w);
  return {sc.Cos, sc.Sin / (2.0f * std::max(q, 0.01f))};
}

}  // namespace

// The numerator sums to 2(1 - Cos) / a0, as does 1 + A1 + A2, so a constant signal keeps its
// level.
Biquad Biquad::LowPass(float cutoff, float q, int rate) {
  const BiquadShape s = Shape(cutoff, q, rate);
  const float a0 = 1.0f + s.Alpha;
  Biquad b;
  b.m_B0 = (1.0f - s.Cos) * 0.5f / a0;
  b.m_B1 = (1.0f - s.Cos) / a0;
  b.m_B2 = b.m_B0;
  b.m_A1 = -2.0f * s.Cos / a0;
  b.m_A2 = (1.0f - s.Alpha) / a0;
  return b;
}

// Here the numerator sums to zero, which removes a constant offset.
Biquad Biquad::HighPass(float cutoff, float q, int rate) {
  const BiquadShape s = Shape(cutoff, q, rate);
  const float a0 = 1.0f + s.Alpha;
  Biquad b;
  b.m_B0 = (1.0f + s.Cos) * 0.5f / a0;
  b.m_B1 = -(1.0f + s.Cos) / a0;
  b.m_B2 = b.m_B0;
  b.m_A1 = -2.0f * s.Cos / a0;
  b.m_A2 = (1.0f - s.Alpha) / a0;
  return b;
}

Biquad Biquad::BandPass(float centre, float q, int rate) {
  const BiquadShape s = Shape(centre, q, rate);
  const float a0 = 1.0f + s.Alpha;
  Biquad b;
  // B0 and B2 cancel with B1 at zero, so both a constant and the highest frequency are blocked;
  // the gain at the centre is 1.
  b.m_B0 = s.Alpha / a0;
  b.m_B1 = 0.0f;
  b.m_B2 = -s.Alpha / a0;
  b.m_A1 = -2.0f * s.Cos / a0;
  b.m_A2 = (1.0f - s.Alpha) / a0;
  return b;
}

StateVariable::StateVariable(float cutoff, float damping, int rate)
    : m_Rate(std::max(1, rate)), m_Damping(std::clamp(damping, 0.01f, 2.0f)) {
  SetCutoff(cutoff);
}

void StateVariable::SetCutoff(float cutoff) {
  // Stable up to about a sixth of the rate; the sweeps stay well below.
  const float c = std::clamp(cutoff, 1.0f, static_cast<float>(m_Rate) / 6.0f);
  // Half of c / rate in turns is the angle pi * c / rate. At the limit of a sixth of the rate this
  // is the sine of 30 degrees, so m_F ends at 1.
  m_F = 2.0f * SineTurns(0.5f * c / static_cast<float>(m_Rate));
}

// Multiplying by the factor for tau seconds' worth of samples leaves 1/e, about 0.37. A tau of
// zero or less gives 0 and avoids the division.
Decay::Decay(float tau, int rate)
    : m_Factor(tau <= 0.0f ? 0.0f : DetMath::Exp(-1.0f / (tau * static_cast<float>(std::max(1, rate))))) {}

// The level as if never released. A zero Attack or DecayTime is never divided by, because its
// comparison then fails.
float Adsr::Held(float t) const {
  if (t < Attack) return t / Attack;
  if (t < Attack + DecayTime) return 1.0f - (1.0f - Sustain) * (t - Attack) / DecayTime;
  return Sustain;
}

float Adsr::At(float t) const {
  if (t < 0.0f) return 0.0f;
  if (t < ReleaseAt) return Held(t);
  if (Release <= 0.0f) return 0.0f;
  // Release starts from the level reached, not from Sustain: with Attack 0.1 and ReleaseAt 0.05 it
  // falls from 0.5.
  return Held(ReleaseAt) * std::max(0.0f, 1.0f - (t - ReleaseAt) / Release);
}

// The line holds one period of seeded noise, in whole samples, so the pitch is rounded: 441 Hz at
// 44100 takes 100. The frequency must be above zero.
Pluck::Pluck(float frequency, int rate, std::uint32_t seed, float damping, float brightness)
    : m_Damping(damping), m_Brightness(std::clamp(brightness, 0.05f, 0.95f)) {
  const auto period = static_cast<std::size_t>(std::max(2L, std::lround(static_cast<float>(rate) / frequency)));
  m_Line.resize(period);
  Noise noise(seed);
  for (float& s : m_Line) s = noise.Next();
}

void Normalize(std::vector<float>& samples, float peak) {
  float largest = 0.0f;
  for (float s : samples) largest = std::max(largest, std::fabs(s));
  // Silence has no peak to scale from and would divide by zero.
  if (largest <= 0.0f) return;
  const float scale = peak / largest;
  for (float& s : samples) s *= scale;
}

void FadeIn(std::vector<float>& samples, std::size_t frames, int channels) {
  const auto ch = static_cast<std::size_t>(channels);
  const std::size_t total = samples.size() / ch;
  frames = std::min(frames, total);
  for (std::size_t i = 0; i < frames; ++i) {
    // Four frames get 0, 0.25, 0.5 and 0.75; full level comes with the frame after. FadeOut
    // mirrors this, ending on 0.
    const float g = static_cast<float>(i) / static_cast<float>(frames);
    for (std::size_t c = 0; c < ch; ++c) samples[i * ch + c] *= g;
  }
}

void FadeOut(std::vector<float>& samples, std::size_t frames, int channels) {
  const auto ch = static_cast<std::size_t>(channels);
  const std::size_t total = samples.size() / ch;
  frames = std::min(frames, total);
  for (std::size_t i = 0; i < frames; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(frames);
    const std::size_t frame = total - 1 - i;
    for (std::size_t c = 0; c < ch; ++c) samples[frame * ch + c] *= g;
  }
}

// Adds what rings on past the loop back onto its start, in as many passes as it takes: 10 mono
// frames with a loop of 4 add frames 4-7, then 8-9. A shorter buffer isn't padded. A loop of zero
// would never advance.
void WrapTail(std::vector<float>& samples, std::size_t loopFrames, int channels) {
  const auto ch = static_cast<std::size_t>(channels);
  const std::size_t loop = loopFrames * ch;
  assert(loop > 0);
  for (std::size_t from = loop; from < samples.size(); from += loop) {
    const std::size_t n = std::min(loop, samples.size() - from);
    for (std::size_t i = 0; i < n; ++i) samples[i] += samples[from + i];
  }
  samples.resize(std::min(samples.size(), loop));
}

void CrossfadeLoop(std::vector<float>& samples, std::size_t loopFrames, int channels) {
  const auto ch = static_cast<std::size_t>(channels);
  const std::size_t total = samples.size() / ch;
  if (total <= loopFrames) return;
  // Bounded by both the extra frames and the loop: 130 frames with a loop of 100 fade over 30.
  // Frame 0 becomes nearly all old frame 100, the natural successor of frame 99, so the seam is
  // smooth.
  const std::size_t fade = std::min(total - loopFrames, loopFrames);
  for (std::size_t i = 0; i < fade; ++i) {
    // Equal-power: the start comes in as the extra frames (the loop's continuation) go out.
    const float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(fade);
    const float in = SineTurns(0.25f * x);
    const float out = SineTurns(0.25f * (1.0f - x));
    for (std::size_t c = 0; c < ch; ++c)
      samples[i * ch + c] = samples[i * ch + c] * in + samples[(loopFrames + i) * ch + c] * out;
  }
  samples.resize(loopFrames * ch);
}

}  // namespace engine::synth
