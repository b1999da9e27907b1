/*
 * Turns play, stop and setting calls into voice commands, and works out from the unscaled clock
 * what should still be sounding. Nothing is reported back by the mixer: playing state, position
 * and the list of one-shots follow from start times and clip lengths. The main sound has one
 * voice, current while m_PlayingClip is set; each one-shot has its own voice, end time and volume
 * scale. Voice 0 stands for no voice, and Send drops commands for it.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_engine.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

double AudioSource::Now() {
  Engine* engine = Engine::TryGet();
  return engine ? engine->Time().UnscaledTime() : 0.0;
}

VoiceId AudioSource::NewVoice() {
  AudioEngine* audio = AudioEngine::TryGet();
  return audio ? audio->NewVoice() : 0;
}

void AudioSource::Send(VoiceCommand command) {
  if (command.Voice == 0) return;
  if (AudioEngine* audio = AudioEngine::TryGet()) audio->Submit(std::move(command));
}

void AudioSource::StopVoice(VoiceId voice) {
  VoiceCommand command;
  command.Type = VoiceCommand::Kind::Stop;
  command.Voice = voice;
  Send(std::move(command));
}

// Forgets one-shots whose time is up. No stop is sent, since a voice that does not loop ends by
// itself at its clip's end.
void AudioSource::Prune() const {
  const double now = Now();
  std::erase_if(m_OneShots, [now](const OneShot& shot) { return now >= shot.End; });
}

void AudioSource::SetClip(AudioClipRef clip) {
  // Setting the same clip again leaves the sound running; a different one stops it and waits for
  // the next Play.
  if (clip == m_Clip) return;
  if (m_PlayingClip) {
    StopVoice(m_Voice);
    m_PlayingClip.reset();
  }
  m_Clip = std::move(clip);
}

void AudioSource::SetLoop(bool loop) {
  if (loop == m_Loop) return;
  if (m_PlayingClip && !IsPlaying()) m_PlayingClip.reset();  // it ended; looping must not revive it
  if (m_PlayingClip && !loop) {
    // Let the pass in progress finish: the play now counts from that pass's start.
    const double length = static_cast<double>(m_PlayingClip->Length());
    // A 2 s clip started at 10 s and taken out of looping at 15 s has made floor(5 / 2) = 2
    // passes, so the start moves to 14 s and IsPlaying turns false at 16 s.
    const double passes = std::floor((Now() - m_StartTime) / length);
    m_StartTime += passes * length;
  }
  m_Loop = loop;
  VoiceCommand command;
  command.Type = VoiceCommand::Kind::SetLoop;
  // With no main sound there is no voice to tell; the stored flag still applies to the next Play.
  command.Voice = m_PlayingClip ? m_Voice : 0;
  command.Loop = loop;
  Send(std::move(command));
}

void AudioSource::SetVolume(float volume) {
  // NaN is tested first because std::clamp would let it through.
  m_Volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  VoiceCommand command;
  command.Type = VoiceCommand::Kind::SetVolume;
  if (m_PlayingClip) {
    command.Voice = m_Voice;
    command.Volume = m_Volume;
    Send(command);
  }
  Prune();
  for (const OneShot& shot : m_OneShots) {
    command.Voice = shot.Voice;
    // The shot's own scale is applied again: volume 0.5 with scale 0.4 sends 0.2.
    command.Volume = m_Volume * shot.Scale;
    Send(command);
  }
}

void AudioSource::SetOutputGroup(MixerGroup group) {
  m_Group = group;
  VoiceCommand command;
  command.Type = VoiceCommand::Kind::SetGroup;
  command.Group = group;
  if (m_PlayingClip) {
    command.Voice = m_Voice;
    Send(command);
  }
  Prune();
  for (const OneShot& shot : m_OneShots) {
    command.Voice = shot.Voice;
    Send(command);
  }
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    Log::Line("AudioSource on '", GetGameObject().Name(), "': cannot play while disabled");
    return;
  }
  if (m_PlayingClip) StopVoice(m_Voice);
  m_PlayingClip.reset();
  // Tested after the stop above, so Play without a usable clip still ends the old sound. It also
  // keeps a zero length out of the division in SetLoop and the fmod in Time.
  if (!m_Clip || m_Clip->Frames() == 0) return;
  m_PlayingClip = m_Clip;
  m_StartTime = Now();
  m_Voice = NewVoice();
  VoiceCommand command;
  command.Type = VoiceCommand::Kind::Play;
  command.Voice = m_Voice;
  command.Clip = m_Clip;
  command.Volume = m_Volume;
  command.Loop = m_Loop;
  command.Group = m_Group;
  Send(std::move(command));
}

void AudioSource::Stop() {
  if (m_PlayingClip) StopVoice(m_Voice);
  m_PlayingClip.reset();
  for (const OneShot& shot : m_OneShots)
    if (Now() < shot.End) StopVoice(shot.Voice);
  m_OneShots.clear();
}

bool AudioSource::IsPlaying() const {
  if (!m_PlayingClip) return false;
  if (m_Loop) return true;
  return Now() < m_StartTime + static_cast<double>(m_PlayingClip->Length());
}

float AudioSource::Time() const {
  if (!IsPlaying()) return 0.0f;
  const double elapsed = Now() - m_StartTime;
  const double length = static_cast<double>(m_PlayingClip->Length());
  // A looping 2 s clip that started 5 s ago stands at 1 s.
  return static_cast<float>(m_Loop ? std::fmod(elapsed, length) : elapsed);
}

void AudioSource::PlayOneShot(const AudioClipRef& clip, float volumeScale, float pitch) {
  if (!IsActiveAndEnabled()) {
    Log::Line("AudioSource on '", GetGameObject().Name(), "': cannot play while disabled");
    return;
  }
  if (!clip || clip->Frames() == 0) return;
  // Pruning on each new shot keeps the list from growing with finished ones.
  Prune();
  const float scale = std::isnan(volumeScale) ? 0.0f : std::clamp(volumeScale, 0.0f, 1.0f);
  const float speed = std::isnan(pitch) ? 1.0f : std::clamp(pitch, VoiceMixer::MinPitch, VoiceMixer::MaxPitch);
  // The end time allows for the speed: a 3 s clip at pitch 2 is over after 1.5 s. The clamp above
  // keeps the divisor at MinPitch or more.
  OneShot shot{NewVoice(), Now() + static_cast<double>(clip->Length()) / static_cast<double>(speed), scale};
  m_OneShots.push_back(shot);
  VoiceCommand command;
  command.Type = VoiceCommand::Kind::Play;
  command.Voice = shot.Voice;
  command.Clip = clip;
  command.Volume = m_Volume * scale;
  command.Pitch = speed;
  command.Loop = false;
  command.Group = m_Group;
  Send(std::move(command));
}

int AudioSource::OneShotCount() const {
  Prune();
  return static_cast<int>(m_OneShots.size());
}

void AudioSource::OnEnable() {
  if (PlayOnAwake && m_Clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

// If OnDisable ran first, this finds no main sound and an empty list, and sends nothing.
void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
