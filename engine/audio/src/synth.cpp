#include "engine/audio/synth.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine::synth {

std::size_t Frames(float seconds, int rate) {
  return seconds <= 0.0f ? 0 : static_cast<std::size_t>(std::lround(static_cast<double>(seconds) * rate));
}

float NoteHz(float midiNote) { return 440.0f * std::pow(2.0f, (midiNote - 69.0f) / 12.0f); }

std::uint32_t Noise::NextU32() {
  std::uint32_t x = m_State;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  m_State = x;
  return x;
}

float Noise::Next01() { return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f); }

float Noise::Next() { return Next01() * 2.0f - 1.0f; }

float SineTurns(float turns) {
  // Fold into [-1/4, 1/4] turn, where sin is odd and monotonic, then a Taylor series to x^11
  // (error under 1e-7): only + and *, so the result is the same on every platform.
  float t = turns - std::floor(turns);
  if (t >= 0.75f)
    t -= 1.0f;
  else if (t > 0.25f)
    t = 0.5f - t;
  const float x = t * 2.0f * Pi;
  const float x2 = x * x;
  float p = -1.0f / 39916800.0f;
  p = p * x2 + 1.0f / 362880.0f;
  p = p * x2 - 1.0f / 5040.0f;
  p = p * x2 + 1.0f / 120.0f;
  p = p * x2 - 1.0f / 6.0f;
  p = p * x2 + 1.0f;
  return x * p;
}

namespace {

// The polynomial band-limited step: the correction that takes the alias out of a hard edge at
// phase 0 (t in turns, dt the increment per sample).
float PolyBlep(double t, double dt) {
  if (t < dt) {
    const double x = t / dt;
    return static_cast<float>(x + x - x * x - 1.0);
  }
  if (t > 1.0 - dt) {
    const double x = (t - 1.0) / dt;
    return static_cast<float>(x * x + x + x + 1.0);
  }
  return 0.0f;
}

}  // namespace

Oscillator::Oscillator(Shape shape, float frequency, int rate, float startPhase)
    : m_Shape(shape), m_Rate(std::max(1, rate)), m_Phase(startPhase - std::floor(startPhase)), m_Increment(0.0) {
  SetFrequency(frequency);
}

void Oscillator::SetFrequency(float frequency) {
  m_Frequency = frequency;
  m_Increment = std::clamp(static_cast<double>(frequency) / m_Rate, 0.0, 0.5);
}

float Oscillator::Next() {
  const double t = m_Phase;
  float out = 0.0f;
  switch (m_Shape) {
    case Shape::Sine: out = SineTurns(static_cast<float>(t)); break;
    case Shape::Triangle: out = static_cast<float>(t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t); break;
    case Shape::Saw: out = static_cast<float>(2.0 * t - 1.0) - PolyBlep(t, m_Increment); break;
    case Shape::Square: {
      out = t < 0.5 ? 1.0f : -1.0f;
      out += PolyBlep(t, m_Increment);
      double half = t + 0.5;
      half -= std::floor(half);
      out -= PolyBlep(half, m_Increment);
      break;
    }
  }
  m_Phase += m_Increment;
  if (m_Phase >= 1.0) m_Phase -= 1.0;
  return out;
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

void OnePole::SetCutoff(float cutoff, int rate) {
  const float c = std::clamp(cutoff, 1.0f, 0.49f * static_cast<float>(rate));
  m_A = 1.0f - std::exp(-2.0f * Pi * c / static_cast<float>(rate));
}

float OnePole::Process(float x) {
  m_Low += (x - m_Low) * m_A;
  return m_HighPass ? x - m_Low : m_Low;
}

namespace {

struct BiquadShape {
  float Cos;
  float Alpha;
};

BiquadShape Shape(float frequency, float q, int rate) {
  const float f = std::clamp(frequency, 1.0f, 0.49f * static_cast<float>(rate));
  const float w = 2.0f * Pi * f / static_cast<float>(rate);
  return {std::cos(w), std::sin(w) / (2.0f * std::max(q, 0.01f))};
}

}  // namespace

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
  b.m_B0 = s.Alpha / a0;
  b.m_B1 = 0.0f;
  b.m_B2 = -s.Alpha / a0;
  b.m_A1 = -2.0f * s.Cos / a0;
  b.m_A2 = (1.0f - s.Alpha) / a0;
  return b;
}

float Biquad::Process(float x) {
  const float y = m_B0 * x + m_B1 * m_X1 + m_B2 * m_X2 - m_A1 * m_Y1 - m_A2 * m_Y2;
  m_X2 = m_X1;
  m_X1 = x;
  m_Y2 = m_Y1;
  m_Y1 = y;
  return y;
}

StateVariable::StateVariable(float cutoff, float damping, int rate)
    : m_Rate(std::max(1, rate)), m_Damping(std::clamp(damping, 0.01f, 2.0f)) {
  SetCutoff(cutoff);
}

void StateVariable::SetCutoff(float cutoff) {
  // Stable up to about a sixth of the rate; the sweeps stay well below.
  const float c = std::clamp(cutoff, 1.0f, static_cast<float>(m_Rate) / 6.0f);
  m_F = 2.0f * SineTurns(0.5f * c / static_cast<float>(m_Rate));
}

void StateVariable::Process(float x) {
  m_Low += m_F * m_Band;
  m_High = x - m_Low - m_Damping * m_Band;
  m_Band += m_F * m_High;
}

Decay::Decay(float tau, int rate)
    : m_Factor(tau <= 0.0f ? 0.0f : std::exp(-1.0f / (tau * static_cast<float>(std::max(1, rate))))) {}

float Decay::Next() {
  const float v = m_Value;
  m_Value *= m_Factor;
  return v;
}

float Adsr::At(float t) const {
  if (t < 0.0f) return 0.0f;
  float level;
  if (t < Attack)
    level = t / Attack;
  else if (t < Attack + DecayTime)
    level = 1.0f - (1.0f - Sustain) * (t - Attack) / DecayTime;
  else
    level = Sustain;
  if (t >= ReleaseAt) {
    const float r = Release > 0.0f ? 1.0f - (t - ReleaseAt) / Release : 0.0f;
    level = std::min(level, At(ReleaseAt - 1e-6f)) * std::max(0.0f, r);
  }
  return level;
}

Pluck::Pluck(float frequency, int rate, std::uint32_t seed, float damping, float brightness)
    : m_Damping(damping), m_Brightness(std::clamp(brightness, 0.05f, 0.95f)) {
  const auto period = static_cast<std::size_t>(std::max(2L, std::lround(static_cast<float>(rate) / frequency)));
  m_Line.resize(period);
  Noise noise(seed);
  for (float& s : m_Line) s = noise.Next();
}

float Pluck::Next() {
  const std::size_t next = m_Index + 1 == m_Line.size() ? 0 : m_Index + 1;
  const float out = m_Line[m_Index];
  m_Line[m_Index] = m_Damping * (out * (1.0f - m_Brightness) + m_Line[next] * m_Brightness);
  m_Index = next;
  return out;
}

void Normalize(std::vector<float>& samples, float peak) {
  float largest = 0.0f;
  for (float s : samples) largest = std::max(largest, std::fabs(s));
  if (largest <= 0.0f) return;
  const float scale = peak / largest;
  for (float& s : samples) s *= scale;
}

void FadeIn(std::vector<float>& samples, std::size_t frames, int channels) {
  const auto ch = static_cast<std::size_t>(channels);
  const std::size_t total = samples.size() / ch;
  frames = std::min(frames, total);
  for (std::size_t i = 0; i < frames; ++i) {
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

void WrapTail(std::vector<float>& samples, std::size_t loopFrames, int channels) {
  const auto ch = static_cast<std::size_t>(channels);
  const std::size_t loop = loopFrames * ch;
  assert(loop > 0);
  for (std::size_t i = loop; i < samples.size(); ++i) samples[(i - loop) % loop] += samples[i];
  samples.resize(std::min(samples.size(), loop));
}

void CrossfadeLoop(std::vector<float>& samples, std::size_t loopFrames, int channels) {
  const auto ch = static_cast<std::size_t>(channels);
  const std::size_t total = samples.size() / ch;
  if (total <= loopFrames) return;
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
