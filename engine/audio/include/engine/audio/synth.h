#pragma once
// Building blocks for synthesising sounds at start-up. Everything here is deterministic: the
// same calls give the same samples on every run (integer noise and phase, a polynomial sine, no
// clock, no global generator), and the per-sample steps are inline so a game's worth of clips
// takes milliseconds.
//   Noise                            white noise from a seed (xorshift32)
//   SineTurns, Oscillator            sine / triangle / saw / square (band-limited edges)
//   OnePole, Biquad, StateVariable   filters (low-pass, high-pass, band-pass; swept)
//   Decay, Adsr                      envelopes
//   Pluck                            a plucked string (Karplus-Strong)
//   buffer helpers                   frames for seconds, normalising, fades, loop folding
// Frequencies in Hz, times in seconds, rates in samples per second.

#include <cmath>
#include <cstdint>
#include <vector>

namespace engine::synth {

inline constexpr float Pi = 3.14159265358979f;

// Frames for a duration (rounded).
std::size_t Frames(float seconds, int rate);
// Hz of a MIDI note number (69 = A4 = 440 Hz).
float NoteHz(float midiNote);

class Noise {
public:
  explicit Noise(std::uint32_t seed) : m_State(seed ? seed : 0x9e3779b9u) {}
  std::uint32_t NextU32() {
    std::uint32_t x = m_State;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    m_State = x;
    return x;
  }
  float Next01() { return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
  float Next() { return Next01() * 2.0f - 1.0f; }                                       // [-1, 1)
  float Range(float min, float max) { return min + (max - min) * Next01(); }

private:
  std::uint32_t m_State;
};

// sin(2 pi t) of a phase in 32-bit turns (2^32 is one turn): the phase is folded into a
// quarter turn, then a Taylor series to x^11 (error under 1e-7). Only integer steps, + and *,
// with no branch, so the result is the same on every platform and loops of it vectorise.
inline float SinePhase(std::uint32_t phase) {
  const float w = static_cast<float>(static_cast<std::int32_t>((phase + 0x40000000u) >> 8)) * (1.0f / 16777216.0f);
  const float u = 0.25f - std::fabs(w - 0.5f);  // in [-1/4, 1/4] turn, same sine
  const float x = u * (2.0f * Pi);
  const float x2 = x * x;
  float p = -1.0f / 39916800.0f;
  p = p * x2 + 1.0f / 362880.0f;
  p = p * x2 - 1.0f / 5040.0f;
  p = p * x2 + 1.0f / 120.0f;
  p = p * x2 - 1.0f / 6.0f;
  p = p * x2 + 1.0f;
  return x * p;
}

// sin(2 pi t) for any t in turns.
float SineTurns(float turns);

class Oscillator {
public:
  enum class Shape { Sine, Triangle, Saw, Square };
  Oscillator(Shape shape, float frequency, int rate, float startPhase = 0.0f);
  void SetFrequency(float frequency);
  float Frequency() const { return m_Frequency; }
  // The next n samples, the same as n calls of Next (a sine is made in blocks the compiler
  // vectorises).
  void Fill(float* out, std::size_t n);
  float Next() {
    const std::uint32_t phase = m_Phase;
    m_Phase += m_Increment;  // wraps at one turn
    const float t = static_cast<float>(static_cast<std::int32_t>(phase >> 8)) * (1.0f / 16777216.0f);  // exact, < 1
    switch (m_Shape) {
      case Shape::Sine:
        return SinePhase(phase);
      case Shape::Triangle:
        return t < 0.5f ? 4.0f * t - 1.0f : 3.0f - 4.0f * t;
      case Shape::Saw:
        return 2.0f * t - 1.0f - Blep(t);
      case Shape::Square: {
        float half = t + 0.5f;
        if (half >= 1.0f) half -= 1.0f;
        return (t < 0.5f ? 1.0f : -1.0f) + Blep(t) - Blep(half);
      }
    }
    return 0.0f;
  }

private:
  // The polynomial band-limited step: takes the alias out of a hard edge at phase 0.
  float Blep(float t) const {
    if (t < m_Dt) {
      const float x = t / m_Dt;
      return x + x - x * x - 1.0f;
    }
    if (t > 1.0f - m_Dt) {
      const float x = (t - 1.0f) / m_Dt;
      return x * x + x + x + 1.0f;
    }
    return 0.0f;
  }

  Shape m_Shape;
  float m_Frequency = 0.0f;
  int m_Rate;
  std::uint32_t m_Phase;      // one turn is 2^32
  std::uint32_t m_Increment;  // per sample
  float m_Dt = 0.0f;          // the increment in turns
};

class OnePole {
public:
  static OnePole LowPass(float cutoff, int rate);
  static OnePole HighPass(float cutoff, int rate);
  void SetCutoff(float cutoff, int rate);
  float Process(float x) {
    m_Low += (x - m_Low) * m_A;
    return m_HighPass ? x - m_Low : m_Low;
  }

private:
  bool m_HighPass = false;
  float m_A = 0.0f;
  float m_Low = 0.0f;
};

class Biquad {
public:
  static Biquad LowPass(float cutoff, float q, int rate);
  static Biquad HighPass(float cutoff, float q, int rate);
  static Biquad BandPass(float centre, float q, int rate);  // 0 dB peak gain
  float Process(float x) {
    const float y = m_B0 * x + m_B1 * m_X1 + m_B2 * m_X2 - m_A1 * m_Y1 - m_A2 * m_Y2;
    m_X2 = m_X1;
    m_X1 = x;
    m_Y2 = m_Y1;
    m_Y1 = y;
    return y;
  }

private:
  float m_B0 = 1, m_B1 = 0, m_B2 = 0, m_A1 = 0, m_A2 = 0;
  float m_X1 = 0, m_X2 = 0, m_Y1 = 0, m_Y2 = 0;
};

// A state-variable filter whose cutoff may change every sample (sweeps): low-pass, band-pass
// and high-pass outputs of one input. damping 2 is gentle, small values ring.
class StateVariable {
public:
  StateVariable(float cutoff, float damping, int rate);
  void SetCutoff(float cutoff);
  void Process(float x) {
    m_Low += m_F * m_Band;
    m_High = x - m_Low - m_Damping * m_Band;
    m_Band += m_F * m_High;
  }
  float Low() const { return m_Low; }
  float Band() const { return m_Band; }
  float High() const { return m_High; }

private:
  int m_Rate;
  float m_Damping;
  float m_F = 0.0f;
  float m_Low = 0.0f, m_Band = 0.0f, m_High = 0.0f;
};

// An exponential decay by a factor per sample: Next() returns 1, then falls with time constant tau.
class Decay {
public:
  Decay(float tau, int rate);
  float Next() {
    const float v = m_Value;
    m_Value *= m_Factor;
    return v;
  }

private:
  float m_Value = 1.0f;
  float m_Factor;
};

// Linear attack to 1, decay to the sustain level, and a linear release that starts at releaseAt
// seconds from whatever level the envelope has then.
struct Adsr {
  float Attack = 0.01f;
  float DecayTime = 0.1f;
  float Sustain = 0.7f;
  float Release = 0.2f;
  float ReleaseAt = 1.0f;
  float At(float t) const;
  float Length() const { return ReleaseAt + Release; }

private:
  float Held(float t) const;  // attack, decay, sustain
};

// A plucked string: a delay line of one period filled with noise, averaged as it circulates.
class Pluck {
public:
  Pluck(float frequency, int rate, std::uint32_t seed, float damping = 0.996f, float brightness = 0.5f);
  float Next() {
    const std::size_t next = m_Index + 1 == m_Line.size() ? 0 : m_Index + 1;
    const float out = m_Line[m_Index];
    m_Line[m_Index] = m_Damping * (out * (1.0f - m_Brightness) + m_Line[next] * m_Brightness);
    m_Index = next;
    return out;
  }

private:
  std::vector<float> m_Line;
  std::size_t m_Index = 0;
  float m_Damping;
  float m_Brightness;
};

// Scales so the largest absolute sample is peak (silence stays silence).
void Normalize(std::vector<float>& samples, float peak);
// Linear fades over the first or last frames of a buffer of `channels` interleaved channels.
void FadeIn(std::vector<float>& samples, std::size_t frames, int channels = 1);
void FadeOut(std::vector<float>& samples, std::size_t frames, int channels = 1);
// For a loop of loopFrames rendered with a tail past its end: adds the tail onto the start
// (ringing notes carry over the loop point) and cuts the buffer to the loop.
void WrapTail(std::vector<float>& samples, std::size_t loopFrames, int channels = 1);
// For a steady sound rendered loopFrames + crossfadeFrames long: crossfades the extra frames
// into the start so the loop point does not click, and cuts the buffer to the loop.
void CrossfadeLoop(std::vector<float>& samples, std::size_t loopFrames, int channels = 1);

}  // namespace engine::synth
