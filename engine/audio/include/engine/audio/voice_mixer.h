#pragma once
// VoiceMixer: turns the playing voices into an interleaved stereo float stream. It runs where
// the samples are needed (the device's audio thread, a bench, a test) and is driven only by
// VoiceCommands, so it never touches a scene object.
//   VoiceCommand   what the main thread asks of one voice: play, stop, set volume, loop or group
//   Apply          applies one command (the thread that renders)
//   Render         writes frames of output, advancing every voice; a non-looping voice ends by
//                  itself at its clip's end, a stopped one fades out over FadeSeconds
// Clips at other rates than the output are resampled (linear interpolation); mono clips play
// on both channels. The sum is left as it is: the master bus (MixerStream's PeakLimiter) keeps
// what is heard under full scale.

#include <array>
#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"

namespace engine {

using VoiceId = std::uint32_t;

struct VoiceCommand {
  enum class Kind : std::uint8_t { Play, Stop, SetVolume, SetLoop, SetGroup };
  Kind Type = Kind::Play;
  VoiceId Voice = 0;
  AudioClipRef Clip;                      // Play
  float Volume = 1.0f;                    // Play, SetVolume: linear 0..1
  float Pitch = 1.0f;                     // Play: playback speed, 0.25..4 (2: an octave up, half as long)
  bool Loop = false;                      // Play, SetLoop
  MixerGroup Group = MixerGroup::Master;  // Play, SetGroup
};

class VoiceMixer {
public:
  static constexpr int MaxVoices = 128;
  static constexpr int OutputChannels = 2;
  // Length of the fade applied when a voice is stopped, and of gain changes, so neither clicks.
  static constexpr float FadeSeconds = 0.005f;
  static constexpr float MinPitch = 0.25f;
  static constexpr float MaxPitch = 4.0f;

  explicit VoiceMixer(int outputFrequency);

  int OutputFrequency() const { return m_OutputFrequency; }
  // A Play beyond MaxVoices is dropped (and counted); a command for an unknown voice does nothing.
  void Apply(const VoiceCommand& command);
  // Overwrites out[0 .. frames * 2) with the mix.
  void Render(float* out, int frames, const AudioMixer& mixer);
  int ActiveVoices() const { return m_Count; }
  std::uint64_t DroppedVoices() const { return m_Dropped; }
  void Clear();

private:
  struct Voice {
    VoiceId Id = 0;
    AudioClipRef Clip;
    double Position = 0.0;  // in clip frames
    double Step = 1.0;      // clip frames per output frame
    float Volume = 1.0f;
    float Gain = -1.0f;  // the gain reached at the end of the last block; -1 before the first
    bool Loop = false;
    bool Stopping = false;
    MixerGroup Group = MixerGroup::Master;
  };
  Voice* Find(VoiceId id);
  // Mixes one voice into out; returns false when it has ended.
  bool MixVoice(Voice& voice, float* out, int frames, float targetGain);

  int m_OutputFrequency;
  int m_FadeFrames;
  std::array<Voice, MaxVoices> m_Voices;
  int m_Count = 0;
  std::uint64_t m_Dropped = 0;
};

}  // namespace engine
