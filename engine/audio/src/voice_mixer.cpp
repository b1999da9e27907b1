/*
 * Plays clips as voices, resampled and summed into one stereo buffer. Apply changes a voice's
 * settings, and Render then mixes the voices, easing each gain towards its target so that changes
 * don't click. Live voices fill the first m_Count slots without gaps; adding, finding and removing
 * all depend on that.
 */
#include "engine/audio/voice_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.h"

namespace engine {
namespace {

// Gains below this count as silent when a stopped voice fades out.
constexpr float SilentGain = 1e-4f;

}  // namespace

// At least one fade frame, since MixVoice divides by it.
VoiceMixer::VoiceMixer(int outputFrequency)
    : m_OutputFrequency(std::max(1, outputFrequency)),
      m_FadeFrames(std::max(1, static_cast<int>(std::lround(FadeSeconds * static_cast<float>(m_OutputFrequency))))) {}

// The pointer is good only until a voice is removed, as removal moves another into its slot.
VoiceMixer::Voice* VoiceMixer::Find(VoiceId id) {
  for (int i = 0; i < m_Count; ++i)
    if (m_Voices[static_cast<std::size_t>(i)].Id == id) return &m_Voices[static_cast<std::size_t>(i)];
  return nullptr;
}

void VoiceMixer::Clear() {
  for (int i = 0; i < m_Count; ++i) m_Voices[static_cast<std::size_t>(i)] = Voice{};
  m_Count = 0;
}

void VoiceMixer::Apply(const VoiceCommand& command) {
  if (command.Type == VoiceCommand::Kind::Play) {
    // MixVoice reads frame 0 and wraps by the length, so an empty clip must not get in.
    if (!command.Clip || command.Clip->Frames() == 0) return;
    // Playing an id that is already live restarts it in its own slot, even when the mixer is full;
    // only a new id can be dropped.
    Voice* voice = Find(command.Voice);
    if (!voice) {
      if (m_Count == MaxVoices) {
        ++m_Dropped;
        return;
      }
      voice = &m_Voices[static_cast<std::size_t>(m_Count++)];
    }
    voice->Id = command.Voice;
    voice->Clip = command.Clip;
    voice->Position = 0.0;
    // std::clamp would let NaN through, and the position with it.
    const float pitch = std::isnan(command.Pitch) ? 1.0f : std::clamp(command.Pitch, MinPitch, MaxPitch);
    // Clip frames per output frame: a 22050 Hz clip at pitch 1 into 44100 moves 0.5.
    voice->Step = static_cast<double>(command.Clip->Frequency()) * static_cast<double>(pitch) / m_OutputFrequency;
    voice->Volume = std::clamp(command.Volume, 0.0f, 1.0f);
    // Negative means not mixed yet; MixVoice then takes the target at once instead of fading up to
    // it.
    voice->Gain = -1.0f;
    voice->Loop = command.Loop;
    voice->Stopping = false;
    voice->Group = command.Group;
    return;
  }
  Voice* voice = Find(command.Voice);
  if (!voice) return;
  switch (command.Type) {
    case VoiceCommand::Kind::Stop:
      // Only marks the voice: Render aims it at zero, and it leaves once the fade is silent or the
      // clip runs out.
      voice->Stopping = true;
      break;
    case VoiceCommand::Kind::SetVolume:
      voice->Volume = std::clamp(command.Volume, 0.0f, 1.0f);
      break;
    case VoiceCommand::Kind::SetLoop:
      voice->Loop = command.Loop;
      break;
    case VoiceCommand::Kind::SetGroup:
      voice->Group = command.Group;
      break;
    case VoiceCommand::Kind::Play:
      break;
  }
}

// Returns false when the voice has ended, without storing gain or position, as Render then
// discards it.
bool VoiceMixer::MixVoice(Voice& voice, float* out, int frames, float targetGain) {
  const AudioClip& clip = *voice.Clip;
  const std::size_t count = clip.Frames();
  const double end = static_cast<double>(count);
  const bool stereo = clip.Channels() == 2;
  if (voice.Gain < 0.0f) voice.Gain = targetGain;  // a new voice starts at its gain; clips begin at zero
  // One-pole smoothing towards the target: about 99 % of a change within FadeSeconds.
  const float smoothing = 1.0f - DetMath::Exp(-5.0f / static_cast<float>(m_FadeFrames));
  float gain = voice.Gain;
  double position = voice.Position;
  const double step = voice.Step;
  const auto total = static_cast<std::size_t>(frames);
  for (std::size_t i = 0; i < total; ++i) {
    if (gain != targetGain) {
      gain += (targetGain - gain) * smoothing;
      // The easing only creeps closer, so the last bit is snapped and later frames skip the work.
      if (std::fabs(targetGain - gain) < 1e-6f) gain = targetGain;
    }
    const auto index = static_cast<std::size_t>(position);
    const auto frac = static_cast<float>(position - static_cast<double>(index));
    // A next of count stands for silence after the end. At position 3.25 of 4 frames, a loop
    // blends a quarter of frame 0 into frame 3, while a single play blends towards zero.
    const std::size_t next = index + 1 < count ? index + 1 : (voice.Loop ? 0 : count);
    float left = clip.SampleNoCheck(index, 0);
    float right = stereo ? clip.SampleNoCheck(index, 1) : left;
    if (frac > 0.0f) {
      const float nextLeft = next < count ? clip.SampleNoCheck(next, 0) : 0.0f;
      const float nextRight = next < count ? (stereo ? clip.SampleNoCheck(next, 1) : nextLeft) : 0.0f;
      left += (nextLeft - left) * frac;
      right += (nextRight - right) * frac;
    }
    out[2 * i] += left * gain;
    out[2 * i + 1] += right * gain;
    position += step;
    if (position >= end) {
      if (!voice.Loop) return false;
      // One step may pass the end more than once, so a single subtraction isn't enough: 10.5 with
      // 4 frames becomes 2.5.
      position = std::fmod(position, end);
    }
    // From a gain of 1 this takes about 1.84 times m_FadeFrames. It also ends a looping voice,
    // which never reaches the return above.
    if (voice.Stopping && gain < SilentGain) return false;
  }
  voice.Gain = gain;
  voice.Position = position;
  return true;
}

void VoiceMixer::Render(float* out, int frames, const AudioMixer& mixer) {
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * OutputChannels, 0.0f);
  for (int i = 0; i < m_Count;) {
    Voice& voice = m_Voices[static_cast<std::size_t>(i)];
    // Worked out once per call; a volume or group change is spread over frames by MixVoice.
    const float target = voice.Stopping ? 0.0f : voice.Volume * mixer.EffectiveGain(voice.Group);
    if (MixVoice(voice, out, frames, target)) {
      ++i;
      continue;
    }
    // Ended: the last voice takes its slot.
    Voice& last = m_Voices[static_cast<std::size_t>(m_Count - 1)];
    // The index stays put after a removal, so the voice moved here is still mixed in this call.
    // With three voices and the first ended, the order becomes third, second. The check avoids
    // moving a voice onto itself.
    if (&voice != &last) voice = std::move(last);
    last = Voice{};
    --m_Count;
  }
}

}  // namespace engine
