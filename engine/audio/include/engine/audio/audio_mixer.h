#pragma once
// AudioMixer: the game's mixer. Three groups, each a volume in decibels; BGM and SFX are routed
// into Master, so what a source on SFX is heard at is its own volume x SFX x Master.
//
//   group    exposed parameter   routed into
//   Master   "MasterVolume"      the output
//   BGM      "BGMVolume"         Master
//   SFX      "SFXVolume"         Master
//
// Volumes run from MinDecibels (-144 dB, silence: the gain is exactly 0) to MaxDecibels (+20 dB);
// 0 dB is unity gain and every group starts there. The main thread sets volumes; the audio
// thread reads EffectiveGain at any time (the values are atomics).

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class MixerGroup : std::uint8_t { Master = 0, BGM = 1, SFX = 2 };
inline constexpr int MixerGroupCount = 3;

class AudioMixer {
public:
  static constexpr float MinDecibels = -144.0f;
  static constexpr float MaxDecibels = 20.0f;

  // 10^(dB/20); exactly 0 at or below MinDecibels.
  static float DecibelToLinear(float decibels);
  // 20 log10(gain); MinDecibels for a gain of 0 or less.
  static float LinearToDecibel(float gain);

  static const char* GroupName(MixerGroup group);      // "Master", "BGM", "SFX"
  static const char* ParameterName(MixerGroup group);  // "MasterVolume", ...
  static std::optional<MixerGroup> FindGroup(std::string_view name);
  static std::optional<MixerGroup> FindParameter(std::string_view name);
  // The group a group is routed into; none for Master.
  static std::optional<MixerGroup> Parent(MixerGroup group);

  AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Exposed parameters, by name, in decibels (main thread). Unknown names and NaN are refused
  // (false); values outside the range are clamped.
  bool SetFloat(std::string_view name, float decibels);
  bool GetFloat(std::string_view name, float& decibels) const;
  // Puts a parameter back to its start value (0 dB).
  bool ClearFloat(std::string_view name);

  void SetGroupVolume(MixerGroup group, float decibels);
  float GroupVolume(MixerGroup group) const;
  // The linear gain a sound on this group gets: the product of its group's gain and the gains of
  // the groups it is routed through. Safe from any thread.
  float EffectiveGain(MixerGroup group) const;

private:
  static std::size_t Index(MixerGroup group) { return static_cast<std::size_t>(group); }
  void Recompute();

  std::array<std::atomic<float>, MixerGroupCount> m_Decibels;
  std::array<std::atomic<float>, MixerGroupCount> m_Effective;  // linear, routing applied
};

}  // namespace engine
