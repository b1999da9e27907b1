#pragma once
// AudioManager: plays the game's event sounds by kind.

#include "game/audio/sound_type.h"
#include "game/core/scene_singleton.h"

namespace game {

class AudioManager : public SceneSingleton<AudioManager> {
public:
  // Called by game code on the main thread whenever an event sound is due.
  void PlaySound(SoundType soundType, bool isLoop);
};

}  // namespace game
