#pragma once
// AudioManager: plays the game's event sounds by kind (scene singleton, AudioManager::Inst()).
//   PlaySound(type, isLoop)   one random clip of the kind's group, on a pooled SoundPlayer
//   StopSound(type)           stops the earliest started sound of that kind still held
//   PlaySoundAt(type, point)  does nothing
// The pool grows by one player whenever every player is busy and never shrinks; free players
// are reused in the order they were freed. Every PlaySound also emits a "sound" trace event.
//
// Scene data: the sound groups (the first group of a kind wins) and the player template. A
// manager that got neither when it woke (one made by Inst()) takes the game's synthesised clips
// and a default player on the SFX group (GameSounds).
// Main thread only.

#include <cstddef>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "game/audio/sound_group.h"
#include "game/audio/sound_player.h"
#include "game/audio/sound_type.h"
#include "game/core/scene_singleton.h"

namespace game {

class AudioManager : public SceneSingleton<AudioManager> {
public:
  // Called by game code on the main thread whenever an event sound is due.
  void PlaySound(SoundType soundType, bool isLoop);
  void StopSound(SoundType soundType);
  void PlaySoundAt(SoundType soundType, glm::vec3 point);

  // Scene setup.
  void SetSoundGroups(std::vector<SoundGroup> soundGroups) { m_SoundGroups = std::move(soundGroups); }
  const std::vector<SoundGroup>& SoundGroups() const { return m_SoundGroups; }
  void SetPlayerTemplate(engine::ObjectTemplate playerTemplate) { m_PlayerTemplate = std::move(playerTemplate); }
  // An object with an AudioSource on the SFX group and a SoundPlayer using it.
  static engine::ObjectTemplate DefaultPlayerTemplate();

  // The pool, for the overlay and tests.
  const std::vector<engine::Ref<SoundPlayer>>& FreePlayers() const { return m_FreePlayers; }
  const std::vector<engine::Ref<SoundPlayer>>& ActivePlayers() const { return m_ActivePlayers; }
  // Players created since the manager woke.
  int CreatedPlayers() const { return m_CreatedPlayers; }

  void Awake() override;

private:
  SoundPlayer* TakePlayer();

  std::vector<SoundGroup> m_SoundGroups;
  engine::ObjectTemplate m_PlayerTemplate;
  std::vector<engine::Ref<SoundPlayer>> m_FreePlayers;
  std::vector<engine::Ref<SoundPlayer>> m_ActivePlayers;
  int m_CreatedPlayers = 0;
};

}  // namespace game
