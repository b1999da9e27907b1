/*
 * Keeps a decibel level for each mixer group and derives the linear gain it is heard at, with the
 * levels of its parents multiplied in. Setting a level clamps and stores it, then Recompute
 * rebuilds the gains, so reading one while rendering costs a single atomic load and no power
 * function. Parameter names are resolved to groups first and then take the same path.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.h"

namespace engine {
namespace {
// Both tables are indexed by the group's enum value, so their order must follow the enum's.
constexpr std::array<const char*, MixerGroupCount> GroupNames{"Master", "BGM", "SFX"};
constexpr std::array<const char*, MixerGroupCount> ParameterNames{"MasterVolume", "BGMVolume", "SFXVolume"};
}  // namespace

float AudioMixer::DecibelToLinear(float decibels) {
  // At the floor or below the gain is exactly zero, so the group is silent and not just very
  // quiet.
  if (!(decibels > MinDecibels)) return 0.0f;  // also catches NaN
  return DetMath::Pow(10.0f, std::min(decibels, MaxDecibels) / 20.0f);
}

float AudioMixer::LinearToDecibel(float gain) {
  if (!(gain > 0.0f)) return MinDecibels;
  return std::max(MinDecibels, 20.0f * DetMath::Log10(gain));
}

const char* AudioMixer::GroupName(MixerGroup group) { return GroupNames[Index(group)]; }
const char* AudioMixer::ParameterName(MixerGroup group) { return ParameterNames[Index(group)]; }

std::optional<MixerGroup> AudioMixer::FindGroup(std::string_view name) {
  for (std::size_t i = 0; i < GroupNames.size(); ++i)
    if (name == GroupNames[i]) return static_cast<MixerGroup>(i);
  return std::nullopt;
}

std::optional<MixerGroup> AudioMixer::FindParameter(std::string_view name) {
  for (std::size_t i = 0; i < ParameterNames.size(); ++i)
    if (name == ParameterNames[i]) return static_cast<MixerGroup>(i);
  return std::nullopt;
}

std::optional<MixerGroup> AudioMixer::Parent(MixerGroup group) {
  if (group == MixerGroup::Master) return std::nullopt;
  return MixerGroup::Master;
}

AudioMixer::AudioMixer() {
  // 0 dB is a factor of 1, so levels and gains agree from the start without a Recompute.
  for (auto& d : m_Decibels) d.store(0.0f, std::memory_order_relaxed);
  for (auto& e : m_Effective) e.store(1.0f, std::memory_order_relaxed);
}

bool AudioMixer::SetFloat(std::string_view name, float decibels) {
  const std::optional<MixerGroup> group = FindParameter(name);
  // NaN is refused here so that the caller gets false; SetGroupVolume would drop it without a
  // word.
  if (!group || std::isnan(decibels)) return false;
  SetGroupVolume(*group, decibels);
  return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& decibels) const {
  const std::optional<MixerGroup> group = FindParameter(name);
  if (!group) return false;
  decibels = GroupVolume(*group);
  return true;
}

bool AudioMixer::ClearFloat(std::string_view name) { return SetFloat(name, 0.0f); }

void AudioMixer::SetGroupVolume(MixerGroup group, float decibels) {
  if (std::isnan(decibels)) return;
  m_Decibels[Index(group)].store(std::clamp(decibels, MinDecibels, MaxDecibels), std::memory_order_relaxed);
  Recompute();
}

float AudioMixer::GroupVolume(MixerGroup group) const {
  return m_Decibels[Index(group)].load(std::memory_order_relaxed);
}

float AudioMixer::EffectiveGain(MixerGroup group) const {
  return m_Effective[Index(group)].load(std::memory_order_relaxed);
}

void AudioMixer::Recompute() {
  for (std::size_t i = 0; i < m_Effective.size(); ++i) {
    auto group = static_cast<MixerGroup>(i);
    float gain = DecibelToLinear(GroupVolume(group));
    // Decibels add where gains multiply: a group at -20 dB under a Master at -20 dB gets 0.1 * 0.1
    // = 0.01, which is -40 dB.
    for (std::optional<MixerGroup> up = Parent(group); up; up = Parent(*up)) gain *= DecibelToLinear(GroupVolume(*up));
    // Each gain is stored on its own, so another thread may for a moment read one group's new gain
    // beside another's old one.
    m_Effective[i].store(gain, std::memory_order_relaxed);
  }
}

}  // namespace engine
