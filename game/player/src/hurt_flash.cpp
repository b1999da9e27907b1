/*
 * A flash is two chained tweens on one alpha value, up to 1 and, after a hold, back to 0, while
 * LateUpdate paints that alpha as a red rectangle over the whole screen.
 */
#include "game/player/hurt_flash.h"

#include <algorithm>

#include "engine/core/trace.h"
#include "engine/render/renderer.h"
#include "engine/services/services.h"

namespace game {

void HurtFlash::SetOverlayAlpha(float alpha) {
  m_Alpha = alpha;
  if (OnAlphaChanged) OnAlphaChanged(alpha);
}

void HurtFlash::LateUpdate() {
  engine::Renderer* renderer = engine::Renderer::TryGet();
  const float alpha = std::clamp(m_Alpha, 0.0f, 1.0f);
  if (!renderer || alpha <= 0.0f) return;
  const glm::vec2 screen = renderer->Ui().ScreenSize();
  // A full flash is only 0.45 opaque, so the game stays visible behind it; at alpha 0.5 the tint
  // is 0.225.
  renderer->Ui().Rect({0.0f, 0.0f, screen.x, screen.y}, {0.75f, 0.05f, 0.02f, 0.45f * alpha});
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
