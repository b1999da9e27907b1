#pragma once
// AudioSource: the component that plays sounds for its object.
//   Clip, Loop, Volume, OutputGroup   what Play plays, and how (a new clip stops what plays)
//   Play / Stop / IsPlaying / Time    the source's own clip, from its start; IsPlaying turns
//                                     false once the clip's length has passed unless it loops
//   PlayOneShot                       an extra sound over the source's own (footsteps, a throw);
//                                     it does not touch Clip or IsPlaying; Stop ends it too
//   PlayOnAwake                       plays the clip each time the source is enabled
// Playback time is the frame's real time, so a sound ends at the same frame with every backend
// and whatever the time scale. A disabled source (or one on an inactive object) stops and
// refuses to play. Works without an AudioEngine too (nothing is heard, the timing is the same).
// Main thread only.

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/voice_mixer.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource final : public Component {
public:
  bool PlayOnAwake = false;

  const AudioClipRef& Clip() const { return m_Clip; }
  void SetClip(AudioClipRef clip);
  bool Loop() const { return m_Loop; }
  // Turning looping off while playing lets the current pass finish.
  void SetLoop(bool loop);
  float Volume() const { return m_Volume; }
  void SetVolume(float volume);  // linear, clamped to 0..1
  MixerGroup OutputGroup() const { return m_Group; }
  void SetOutputGroup(MixerGroup group);

  // Starts Clip from its beginning (again, if it was playing).
  void Play();
  // Stops the source's clip and its one-shots.
  void Stop();
  bool IsPlaying() const;
  // Seconds into the clip (wrapped when looping); 0 when not playing.
  float Time() const;
  // pitch: the playback speed (1: as made; 0.9 a little lower and 1/0.9 times as long), 0.25..4.
  void PlayOneShot(const AudioClipRef& clip, float volumeScale = 1.0f, float pitch = 1.0f);
  // One-shots still sounding.
  int OneShotCount() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  struct OneShot {
    VoiceId Voice;
    double End;
    float Scale;
  };
  static double Now();
  static VoiceId NewVoice();
  static void Send(VoiceCommand command);
  void StopVoice(VoiceId voice);
  void Prune() const;

  AudioClipRef m_Clip;
  bool m_Loop = false;
  float m_Volume = 1.0f;
  MixerGroup m_Group = MixerGroup::Master;

  AudioClipRef m_PlayingClip;  // the clip of the running play, null when stopped
  VoiceId m_Voice = 0;
  double m_StartTime = 0.0;
  mutable std::vector<OneShot> m_OneShots;
};

}  // namespace engine
