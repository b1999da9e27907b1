/*
 * Plays a named UI state as a scale tween and, where the target has a canvas group, an alpha
 * tween. Each call stops the pair left by the previous one, jumps the target to the state's
 * starting values and tweens to its end values over the state's own duration; the transition time
 * passed in is ignored.
 */
#include "game/ui/ui_animator.h"

#include "engine/core/game_object.h"
#include "engine/core/trace.h"
#include "engine/services/services.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"

namespace game {

void UiAnimator::CrossFadeInFixedTime(std::string_view state, float /*transitionSeconds*/) {
  m_State = std::string(state);
  m_Scale.Kill(false);
  m_Alpha.Kill(false);
  BURRAK_TRACE("animation", {{"name", GetGameObject().Name()}, {"state", m_State}});
  auto it = States.find(state);
  // An unknown state is still recorded and traced, and the old tweens are already stopped, but no
  // new ones start.
  if (it == States.end()) return;
  const UiAnimationState& s = it->second;
  engine::GameObject* target =
      s.Target.empty() ? &GetGameObject() : engine::ui::FindDescendant(GetGameObject(), s.Target);
  if (!target) return;
  engine::Transform& t = target->GetTransform();
  t.SetLocalScale({s.ScaleFrom.x, s.ScaleFrom.y, 1.0f});
  engine::TweenService& tweens = engine::Services::Get().Tweens();
  m_Scale = tweens.Vector(
      &t, [&t] { return t.LocalScale(); }, [&t](glm::vec3 v) { t.SetLocalScale(v); }, {s.ScaleTo.x, s.ScaleTo.y, 1.0f},
      s.Duration);
  if (engine::ui::CanvasGroup* group = target->GetComponent<engine::ui::CanvasGroup>()) {
    group->Alpha = s.AlphaFrom;
    m_Alpha = tweens.Float(
        group, [group] { return group->Alpha; }, [group](float a) { group->Alpha = a; }, s.AlphaTo, s.Duration);
  }
}

}  // namespace game
