#include "game/player/hurt_flash.h"

#include "engine/core/trace.h"
#include "engine/services/services.h"

namespace game {

void HurtFlash::SetOverlayAlpha(float alpha) {
  m_Alpha = alpha;
  if (OnAlphaChanged) OnAlphaChanged(alpha);
}

void HurtFlash::Flash() {
  ++m_FlashCount;
  BURRAK_TRACE("flash", {{"name", "HurtFlash"}});
  engine::TweenService& tweens = engine::Services::Get().Tweens();
  auto get = [this] { return m_Alpha; };
  auto set = [this](float a) { SetOverlayAlpha(a); };
  tweens.Float(this, get, set, 1.0f, FadeInTime).OnComplete([this, get, set] {
    engine::Services::Get().Tweens().Float(this, get, set, 0.0f, FadeOutTime).SetDelay(HoldTime);
  });
}

}  // namespace game
