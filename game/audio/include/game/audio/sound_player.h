#pragma once
// SoundPlayer: one pooled player of the AudioManager, on its own object with an AudioSource.
//   Setup(type, recycle)   the manager tells it what it plays and how to give itself back
//   PlayClip(clip, loop)   plays, and arms a one-shot timer of the clip's length (game time);
//                          when it fires the player recycles itself and deactivates its object
//   Stop()                 stops at once, recycles and deactivates
// A looped clip also ends when one clip length has passed: the timer is what returns a player.
// Main thread only.

#include <functional>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/services/timers.h"
#include "game/audio/sound_type.h"

namespace game {

class SoundPlayer : public engine::Component {
public:
  SoundPlayer() = default;
  explicit SoundPlayer(engine::AudioSource* audioSource) : m_AudioSource(audioSource) {}

  void PlayClip(const engine::AudioClipRef& audioClip, bool isLoop);
  void Stop();
  void Setup(SoundType soundType, std::function<void()> recycle);
  SoundType CurrentType() const { return m_SoundType; }

  engine::AudioSource* Source() const { return m_AudioSource.Get(); }

  // Takes the object's AudioSource when the template set none (and adds one on SFX if there is none).
  void Awake() override;

private:
  void Finish();

  SoundType m_SoundType = SoundType::PickUp;
  engine::Ref<engine::AudioSource> m_AudioSource;
  std::function<void()> m_Recycle;
  engine::TimerService::Id m_EndTimer = 0;
};

}  // namespace game
