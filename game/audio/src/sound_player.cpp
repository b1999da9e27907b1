#include "game/audio/sound_player.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/services/services.h"

namespace game {

void SoundPlayer::Awake() {
  if (m_AudioSource) return;
  engine::AudioSource* source = GetGameObject().GetComponent<engine::AudioSource>();
  if (!source) {
    source = GetGameObject().AddComponent<engine::AudioSource>();
    source->SetOutputGroup(engine::MixerGroup::SFX);
  }
  m_AudioSource = source;
}

void SoundPlayer::Setup(SoundType soundType, std::function<void()> recycle) {
  m_SoundType = soundType;
  m_Recycle = std::move(recycle);
}

void SoundPlayer::PlayClip(const engine::AudioClipRef& audioClip, bool isLoop) {
  if (engine::AudioSource* source = m_AudioSource.Get()) {
    source->SetClip(audioClip);
    source->SetLoop(isLoop);
    source->Play();
  }
  engine::TimerService& timers = engine::Services::Get().Timers();
  // A timer left from an earlier play must not end this one.
  if (m_EndTimer != 0) timers.Cancel(m_EndTimer);
  const float length = audioClip ? audioClip->Length() : 0.0f;
  m_EndTimer = timers.Register(
      length,
      [this]() {
        m_EndTimer = 0;
        Finish();
      },
      engine::TimerService::Clock::Game, engine::Ref<engine::Object>(this));
}

void SoundPlayer::Stop() {
  if (engine::AudioSource* source = m_AudioSource.Get()) source->Stop();
  // The end-of-clip timer of the stopped play would otherwise fire later and end whatever the
  // player is playing by then.
  if (m_EndTimer != 0) {
    if (engine::Services* services = engine::Services::TryGet()) services->Timers().Cancel(m_EndTimer);
    m_EndTimer = 0;
  }
  Finish();
}

void SoundPlayer::Finish() {
  std::function<void()> recycle = std::move(m_Recycle);
  m_Recycle = nullptr;
  if (recycle) recycle();
  GetGameObject().SetActive(false);
}

}  // namespace game
