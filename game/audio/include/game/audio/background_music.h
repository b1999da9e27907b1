#pragma once
// BackgroundMusic: plays the calm music loop on the BGM group for as long as it is enabled.
// EnsureBackgroundMusic() makes one that survives scene loads (the music then runs on from the
// menu into the game) or returns the one that exists. Main thread.

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class BackgroundMusic : public engine::Component {
public:
  // Under everything the player does: a strike sits some 10 dB over it (the mix in sound_recipes.cpp).
  float Volume = 0.22f;

  void Awake() override;
  void OnEnable() override;
  engine::AudioSource* Source() const { return m_Source.Get(); }

private:
  engine::Ref<engine::AudioSource> m_Source;
};

BackgroundMusic& EnsureBackgroundMusic();

}  // namespace game
