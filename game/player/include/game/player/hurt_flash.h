#pragma once
// HurtFlash: the full-screen overlay that flashes when the player is hurt by a fall or by magma
// (scene singleton, HurtFlash::Inst()). A flash fades the overlay in over 0.2 s, holds it 0.3 s
// and fades it out over 0.2 s; a flash during a flash starts its own fades beside the running
// ones. The overlay is a red veil over the whole picture, drawn under the HUD's widgets as strong
// as OverlayAlpha() says (0 invisible, 1 fully shown); OnAlphaChanged hears every change. Main
// thread only.

#include <functional>

#include "game/core/scene_singleton.h"

namespace game {

class HurtFlash : public SceneSingleton<HurtFlash> {
public:
  static constexpr float FadeInTime = 0.2f;
  static constexpr float HoldTime = 0.3f;
  static constexpr float FadeOutTime = 0.2f;

  // Called by the movement controller's landing and by the magma detector.
  void Flash();
  // Draws the veil while it shows, where there is a renderer.
  void LateUpdate() override;

  float OverlayAlpha() const { return m_Alpha; }
  void SetOverlayAlpha(float alpha);
  int FlashCount() const { return m_FlashCount; }
  std::function<void(float alpha)> OnAlphaChanged;

private:
  float m_Alpha = 0.0f;
  int m_FlashCount = 0;
};

}  // namespace game
