/*
 * Steps tweens once a frame and feeds eased progress to closures that write the value. The makers
 * all go through Add, which stores one closure that reads the start value and one that applies
 * progress; AfterUpdate counts down the delay, runs the first once, then the second each frame,
 * then the completion. A tween that ends is only marked Dead and is freed by the sweep that closes
 * AfterUpdate, so indices and references hold while callbacks add or kill tweens. Handles keep an
 * id and look it up on every use.
 */
#include "engine/services/tweens.h"

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.h"
#include "engine/core/game_object.h"

namespace engine {

// Progress is clamped first, and each curve runs from 0 to 1. At t = 0.5 InQuad gives 0.25 and
// OutQuad 0.75.
float ApplyEase(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad:
      // Two halves that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
      return t < 0.5f ? 2.0f * t * t : 1.0f - DetMath::Pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::OutCubic:
      return 1.0f - DetMath::Pow(1.0f - t, 3.0f);
    case Ease::OutBack: {
      const float c1 = 1.70158f;
      const float c3 = c1 + 1.0f;
      // Overshoots before settling: t = 0.5 gives about 1.088, so the value passes its target and
      // comes back.
      return 1.0f + c3 * DetMath::Pow(t - 1.0f, 3.0f) + c1 * DetMath::Pow(t - 1.0f, 2.0f);
    }
  }
  return t;
}

// Replaces what is left of the delay. On a tween already under way it acts as a pause, since
// AfterUpdate tests the delay first; the start value is not read again.
Tween& Tween::SetDelay(float seconds) {
  if (m_Service)
    if (auto* d = m_Service->Find(m_Id)) d->Delay = std::max(0.0f, seconds);
  return *this;
}
Tween& Tween::SetEase(Ease ease) {
  if (m_Service)
    if (auto* d = m_Service->Find(m_Id)) d->Easing = ease;
  return *this;
}
Tween& Tween::SetRealTime(bool realTime) {
  if (m_Service)
    if (auto* d = m_Service->Find(m_Id)) d->RealTime = realTime;
  return *this;
}
// Holds one action; a second call replaces the first.
Tween& Tween::OnComplete(std::function<void()> action) {
  if (m_Service)
    if (auto* d = m_Service->Find(m_Id)) d->Complete = std::move(action);
  return *this;
}
void Tween::Kill(bool complete) {
  if (!m_Service) return;
  if (auto* d = m_Service->Find(m_Id)) m_Service->Finish(*d, complete);
}
bool Tween::IsActive() const { return m_Service && m_Service->Find(m_Id) != nullptr; }

// A Dead tween counts as gone although it is still stored, so a handle used inside its own
// completion finds nothing.
TweenService::Data* TweenService::Find(Tween::Id id) {
  for (auto& d : m_Tweens)
    if (d->TweenId == id && !d->Dead) return d.get();
  return nullptr;
}

Tween TweenService::Add(Ref<Object> target, float duration, std::function<void()> begin,
                        std::function<void(float)> apply) {
  auto d = std::make_unique<Data>();
  d->TweenId = m_NextId++;
  // Remembered apart from Target, which tests false once the object is destroyed; the pair tells
  // "never had a target" from "target gone". This and the key must be read before target is moved.
  d->HasTarget = static_cast<bool>(target);
  d->TargetKey = target.Get();
  d->Target = std::move(target);
  d->Duration = std::max(0.0f, duration);
  d->Begin = std::move(begin);
  d->Apply = std::move(apply);
  Tween handle(this, d->TweenId);
  m_Tweens.push_back(std::move(d));
  return handle;
}

Tween TweenService::Float(Ref<Object> target, std::function<float()> get, std::function<void(float)> set, float to,
                          float duration) {
  // Shared by both closures, so the start that begin stores is the one apply reads. From 10 to 30,
  // k = 0.25 sets 15.
  auto from = std::make_shared<float>(0.0f);
  return Add(
      std::move(target), duration, [from, get]() { *from = get(); },
      [from, set, to](float k) { set(*from + (to - *from) * k); });
}

Tween TweenService::Vector(Ref<Object> target, std::function<glm::vec3()> get, std::function<void(glm::vec3)> set,
                           glm::vec3 to, float duration) {
  auto from = std::make_shared<glm::vec3>(0.0f);
  return Add(
      std::move(target), duration, [from, get]() { *from = get(); },
      [from, set, to](float k) { set(*from + (to - *from) * k); });
}

Tween TweenService::Move(Transform& t, glm::vec3 to, float duration) {
  // The closures hold a plain pointer. That works because AfterUpdate and Finish check the target
  // before they call them.
  Transform* p = &t;
  return Vector(
      Ref<Object>(p), [p] { return p->Position(); }, [p](glm::vec3 v) { p->SetPosition(v); }, to, duration);
}

Tween TweenService::MoveLocal(Transform& t, glm::vec3 to, float duration) {
  Transform* p = &t;
  return Vector(
      Ref<Object>(p), [p] { return p->LocalPosition(); }, [p](glm::vec3 v) { p->SetLocalPosition(v); }, to, duration);
}

Tween TweenService::MoveLocalX(Transform& t, float to, float duration) {
  Transform* p = &t;
  return Float(
      Ref<Object>(p), [p] { return p->LocalPosition().x; },
      [p](float v) {
        // The position is read afresh and one axis replaced, so tweens on the other axes can run
        // at the same time without undoing each other.
        glm::vec3 l = p->LocalPosition();
        l.x = v;
        p->SetLocalPosition(l);
      },
      to, duration);
}

Tween TweenService::MoveLocalY(Transform& t, float to, float duration) {
  Transform* p = &t;
  return Float(
      Ref<Object>(p), [p] { return p->LocalPosition().y; },
      [p](float v) {
        glm::vec3 l = p->LocalPosition();
        l.y = v;
        p->SetLocalPosition(l);
      },
      to, duration);
}

Tween TweenService::MoveLocalZ(Transform& t, float to, float duration) {
  Transform* p = &t;
  return Float(
      Ref<Object>(p), [p] { return p->LocalPosition().z; },
      [p](float v) {
        glm::vec3 l = p->LocalPosition();
        l.z = v;
        p->SetLocalPosition(l);
      },
      to, duration);
}

Tween TweenService::Delay(float seconds, std::function<void()> action, Ref<Object> target) {
  // With no closures and zero duration, the tween completes in the step where its delay runs out.
  Tween t = Add(std::move(target), 0.0f, nullptr, nullptr);
  t.SetDelay(seconds).OnComplete(std::move(action));
  return t;
}

int TweenService::KillTarget(const Object* target, bool complete) {
  int n = 0;
  // The size is read again on each pass, so a tween of the same target started by a completion
  // here is killed too.
  for (std::size_t i = 0; i < m_Tweens.size(); ++i) {
    Data& d = *m_Tweens[i];
    if (!d.Dead && d.TargetKey == target) {
      Finish(d, complete);
      ++n;
    }
  }
  return n;
}

void TweenService::Finish(Data& d, bool complete) {
  if (d.Dead) return;
  // Marked before any callback runs, so a Kill from inside one does nothing.
  d.Dead = true;
  if (!complete) return;
  if (d.HasTarget && !d.Target) return;
  // A tween killed during its delay has not read its start value yet.
  if (!d.Started && d.Begin) d.Begin();
  if (d.Apply) d.Apply(1.0f);
  if (d.Complete) {
    std::function<void()> action = std::move(d.Complete);
    action();
  }
}

void TweenService::AfterUpdate() {
  const float game = m_Engine->Time().DeltaTime();
  const float real = m_Engine->Time().UnscaledDeltaTime();
  // Index loop: a completion may start new tweens, which first step next frame.
  const std::size_t n = m_Tweens.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The Data lives on the heap, so this reference survives a callback that makes the vector
    // grow.
    Data& d = *m_Tweens[i];
    if (d.Dead) continue;
    if (d.HasTarget && !d.Target) {
      d.Dead = true;
      continue;
    }
    float dt = d.RealTime ? real : game;
    if (d.Delay > 0.0f) {
      d.Delay -= dt;
      if (d.Delay > 0.0f) continue;
      // With 0.05 s of delay left and a 0.08 s frame, the tween starts with 0.03 s already
      // elapsed.
      dt = -d.Delay;  // the part of the frame past the delay
      d.Delay = 0.0f;
    }
    if (!d.Started) {
      d.Started = true;
      if (d.Begin) d.Begin();
    }
    d.Elapsed += dt;
    // Zero duration ends here, so the division below never sees it. The end applies exactly 1,
    // whatever the ease.
    if (d.Elapsed >= d.Duration) {
      if (d.Apply) d.Apply(1.0f);
      d.Dead = true;
      if (d.Complete) {
        // Moved out, so what the action captured is released when it returns instead of at the
        // sweep.
        std::function<void()> action = std::move(d.Complete);
        action();
      }
    } else if (d.Apply) {
      d.Apply(ApplyEase(d.Easing, d.Elapsed / d.Duration));
    }
  }
  std::erase_if(m_Tweens, [](const std::unique_ptr<Data>& d) { return d->Dead; });
}

}  // namespace engine
