#pragma once
// SoundGroup: the clips one kind of event sound picks from (scene data of the AudioManager).

#include <vector>

#include "engine/audio/audio_clip.h"
#include "game/audio/sound_type.h"

namespace game {

struct SoundGroup {
  SoundType Type = SoundType::PickUp;
  std::vector<engine::AudioClipRef> Clips;  // at least one

  // One of Clips, each with the same chance (GameConfig::RandomItem, the engine's generator).
  // An empty group is a setup mistake: it asserts in debug builds and gives no clip.
  engine::AudioClipRef RandomClip() const;
};

}  // namespace game
