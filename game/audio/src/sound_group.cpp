/*
 * Draws a group's clip; the check after the assert covers builds where NDEBUG removes the assert.
 */
#include "game/audio/sound_group.h"

#include <cassert>

#include "game/core/game_config.h"

namespace game {

engine::AudioClipRef SoundGroup::RandomClip() const {
  assert(!Clips.empty() && "a sound group needs at least one clip");
  if (Clips.empty()) return nullptr;
  return GameConfig::RandomItem(Clips);
}

}  // namespace game
