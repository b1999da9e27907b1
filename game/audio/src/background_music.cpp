#include "game/audio/background_music.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/audio/game_sounds.h"

namespace game {

void BackgroundMusic::Awake() {
  engine::AudioSource* source = GetGameObject().GetComponent<engine::AudioSource>();
  if (!source) source = GetGameObject().AddComponent<engine::AudioSource>();
  m_Source = source;
  source->SetOutputGroup(engine::MixerGroup::BGM);
  source->SetLoop(true);
  source->SetVolume(Volume);
  source->SetClip(GameSounds::Clip(GameSounds::MusicCalm));
  source->PlayOnAwake = true;  // from now on the source starts the music whenever it is enabled
}

void BackgroundMusic::OnEnable() {
  // The first time, the source woke before it had a clip; later enables start it on their own.
  if (engine::AudioSource* source = m_Source.Get(); source && source->IsActiveAndEnabled() && !source->IsPlaying())
    source->Play();
}

BackgroundMusic& EnsureBackgroundMusic() {
  engine::Engine& engine = engine::Engine::Get();
  if (BackgroundMusic* music = engine.FindObjectOfType<BackgroundMusic>()) return *music;
  engine::GameObject* object = engine.CreateObject("BackgroundMusic");
  engine.DontDestroyOnLoad(object);
  return *object->AddComponent<BackgroundMusic>();
}

}  // namespace game
