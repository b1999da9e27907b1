#pragma once
// The tween library: animate a value from where it is to a target over a duration, after an
// optional delay, with an ease, then call a completion action. Tweens step after the frame's
// timers, on game time unless set to real time. A tween whose target object is destroyed is
// dropped without completing. Kill(false) stops a tween where it is; Kill(true) jumps it to its
// end and runs its completion.
//
//   Tweens.MoveLocalY(t, 120, 0.3f).SetDelay(2).OnComplete([]{ ... });
//   Tweens.Float(owner, get, set, 1.0f, 0.5f)      any float, e.g. a group's opacity

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutCubic, OutBack };
float ApplyEase(Ease ease, float t);

class TweenService;

// A handle to a running tween; setters do nothing once the tween is gone.
class Tween {
public:
  using Id = std::uint64_t;
  Tween() = default;

  Tween& SetDelay(float seconds);
  Tween& SetEase(Ease ease);
  Tween& SetRealTime(bool realTime = true);
  Tween& OnComplete(std::function<void()> action);
  void Kill(bool complete = false);
  bool IsActive() const;
  Id GetId() const { return m_Id; }

private:
  friend class TweenService;
  Tween(TweenService* service, Id id) : m_Service(service), m_Id(id) {}
  TweenService* m_Service = nullptr;
  Id m_Id = 0;
};

class TweenService final : public EngineSystem {
public:
  explicit TweenService(Engine& engine) : m_Engine(&engine) {}

  // The start value is read from get when the tween begins (after its delay).
  Tween Float(Ref<Object> target, std::function<float()> get, std::function<void(float)> set, float to, float duration);
  Tween Vector(Ref<Object> target, std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 to,
               float duration);
  Tween Move(Transform& transform, glm::vec3 to, float duration);  // world position
  Tween MoveLocal(Transform& transform, glm::vec3 to, float duration);
  Tween MoveLocalX(Transform& transform, float to, float duration);
  Tween MoveLocalY(Transform& transform, float to, float duration);
  Tween MoveLocalZ(Transform& transform, float to, float duration);
  // An empty tween: its completion runs after the delay.
  Tween Delay(float seconds, std::function<void()> action, Ref<Object> target = {});

  // Kills every tween of target; returns how many.
  int KillTarget(const Object* target, bool complete = false);
  std::size_t ActiveCount() const { return m_Tweens.size(); }

  void AfterUpdate() override;

private:
  friend class Tween;
  struct Data {
    Tween::Id TweenId;
    Ref<Object> Target;
    bool HasTarget;
    const Object* TargetKey;
    float Duration;
    float Delay = 0.0f;
    float Elapsed = 0.0f;
    bool Started = false;
    bool RealTime = false;
    Ease Easing = Ease::OutQuad;
    std::function<void()> Begin;       // reads the start value
    std::function<void(float)> Apply;  // eased progress 0..1
    std::function<void()> Complete;
    bool Dead = false;
  };
  Tween Add(Ref<Object> target, float duration, std::function<void()> begin, std::function<void(float)> apply);
  Data* Find(Tween::Id id);
  void Finish(Data& d, bool complete);

  Engine* m_Engine;
  std::vector<std::unique_ptr<Data>> m_Tweens;
  Tween::Id m_NextId = 1;
};

}  // namespace engine
