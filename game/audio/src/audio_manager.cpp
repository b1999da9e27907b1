/*
 * Plays event sounds on pooled players. PlaySound finds the type's group, takes a free player or
 * builds one from the template, lists it as active and hands it a callback. When the clip's timer
 * fires or StopSound picks that player, the player runs the callback, which moves it back to the
 * free list. Awake fills in the groups and the template only where none were set.
 */
#include "game/audio/audio_manager.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "game/audio/game_sounds.h"

namespace game {

engine::ObjectTemplate AudioManager::DefaultPlayerTemplate() {
  return {"SoundPlayer", [](engine::GameObject& object) {
            auto* source = object.AddComponent<engine::AudioSource>();
            source->SetOutputGroup(engine::MixerGroup::SFX);
            object.AddComponent<SoundPlayer>(source);
          }};
}

void AudioManager::Awake() {
  if (m_SoundGroups.empty()) m_SoundGroups = GameSounds::DefaultSoundGroups();
  if (!m_PlayerTemplate.Build) m_PlayerTemplate = DefaultPlayerTemplate();
}

// Reuses the player that has been free longest, and wakes its object, which was deactivated when
// its last sound ended.
SoundPlayer* AudioManager::TakePlayer() {
  // Players whose object was destroyed from outside are dropped from the pool.
  while (!m_FreePlayers.empty()) {
    engine::Ref<SoundPlayer> player = m_FreePlayers.front();
    m_FreePlayers.erase(m_FreePlayers.begin());
    if (!player) continue;
    player->GetGameObject().SetActive(true);
    return player.Get();
  }
  engine::GameObject* object = engine::Engine::Get().Instantiate(m_PlayerTemplate, &GetTransform());
  SoundPlayer* player = object->GetComponent<SoundPlayer>();
  if (!player) player = object->AddComponent<SoundPlayer>();  // a template without a player
  ++m_CreatedPlayers;
  return player;
}

void AudioManager::PlaySound(SoundType soundType, bool isLoop) {
  BURRAK_TRACE("sound", {{"name", SoundTypeName(soundType)}, {"loop", isLoop}});
  auto group = std::find_if(m_SoundGroups.begin(), m_SoundGroups.end(),
                            [soundType](const SoundGroup& g) { return g.Type == soundType; });
  if (group == m_SoundGroups.end()) {
    engine::Log::Line("AudioManager: no sound group for ", SoundTypeName(soundType));
    return;
  }
  SoundPlayer* player = TakePlayer();
  m_ActivePlayers.emplace_back(player);
  engine::Ref<SoundPlayer> self(player);
  engine::Ref<AudioManager> manager(this);
  // Set before PlayClip so the player can return itself once this play ends. The manager is
  // checked because a player may finish after the manager is gone.
  player->Setup(soundType, [manager, self]() {
    if (!manager) return;
    manager->m_FreePlayers.push_back(self);
    std::erase(manager->m_ActivePlayers, self);
  });
  player->PlayClip(group->RandomClip(), isLoop);
}

void AudioManager::StopSound(SoundType soundType) {
  // New players join the end of the list, so of several with this type only the earliest started
  // is stopped.
  auto player =
      std::find_if(m_ActivePlayers.begin(), m_ActivePlayers.end(),
                   [soundType](const engine::Ref<SoundPlayer>& p) { return p && p->CurrentType() == soundType; });
  if (player == m_ActivePlayers.end()) {
    engine::Log::Line("AudioManager: no ", SoundTypeName(soundType), " sound is playing");
    return;
  }
  engine::Ref<SoundPlayer> stopped = *player;  // Stop edits the list
  stopped->Stop();
}

void AudioManager::PlaySoundAt(SoundType /*soundType*/, glm::vec3 /*point*/) {}

}  // namespace game
