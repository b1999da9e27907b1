#pragma once
// Building blocks for synthesising sounds at start-up. Everything here is deterministic: the
// same calls give the same samples on every run (integer noise, a sine table built once, no
// clock, no global generator), and cheap enough to make a game's worth of clips in milliseconds.
//   Noise           white noise from a seed (xorshift32)
//   Oscillator      sine / triangle / saw / square from a table or with band-limited edges
//   OnePole, Biquad, StateVariable   filters (low-pass, high-pass, band-pass; swept)
//   Decay, Adsr     envelopes
//   Pluck           a plucked string (Karplus-Strong)
//   buffer helpers  frames for seconds, normalising, fades, loop folding
// Frequencies in Hz, times in seconds, rates in samples per second.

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
  std::uint32_t NextU32();
  float Next();       // uniform in [-1, 1)
  float Next01();     // uniform in [0, 1)
  float Range(float min, float max) { return min + (max - min) * Next01(); }

private:
  std::uint32_t m_State;
};

// sin(2 pi x) for x in turns, from a 4096-entry table with linear interpolation.
float SineTurns(float turns);

class Oscillator {
public:
  enum class Shape { Sine, Triangle, Saw, Square };
  Oscillator(Shape shape, float frequency, int rate, float startPhase = 0.0f);
  void SetFrequency(float frequency);
  float Frequency() const { return m_Frequency; }
  float Next();

private:
  Shape m_Shape;
  float m_Frequency = 0.0f;
  int m_Rate;
  double m_Phase;      // turns, [0, 1)
  double m_Increment;  // turns per sample
};

class OnePole {
public:
  static OnePole LowPass(float cutoff, int rate);
  static OnePole HighPass(float cutoff, int rate);
  void SetCutoff(float cutoff, int rate);
  float Process(float x);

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
  float Process(float x);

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
  void Process(float x);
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
  float Next();

private:
  float m_Value = 1.0f;
  float m_Factor;
};

// Linear attack, decay, sustain level, release that starts at releaseAt seconds.
struct Adsr {
  float Attack = 0.01f;
  float DecayTime = 0.1f;
  float Sustain = 0.7f;
  float Release = 0.2f;
  float ReleaseAt = 1.0f;
  float At(float t) const;
  float Length() const { return ReleaseAt + Release; }
};

// A plucked string: a delay line of one period filled with noise, averaged as it circulates.
class Pluck {
public:
  Pluck(float frequency, int rate, std::uint32_t seed, float damping = 0.996f, float brightness = 0.5f);
  float Next();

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
