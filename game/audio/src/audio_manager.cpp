#include "game/audio/audio_manager.h"

#include "engine/core/trace.h"

namespace game {

void AudioManager::PlaySound(SoundType soundType, bool isLoop) {
  engine::Trace::Emit("sound", {{"name", SoundTypeName(soundType)}, {"loop", isLoop}});
}

}  // namespace game
