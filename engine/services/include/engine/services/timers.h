#pragma once
// One-shot timers: register a duration and an action, cancel by id. Timers run on game time
// (scaled, stops at time scale 0) or on real time. Due timers fire after the frame's Update,
// earliest first, ties in registration order. A timer tied to an owner is dropped, unfired,
// once the owner is destroyed.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace engine {

class TimerService final : public EngineSystem {
public:
  using Id = std::uint64_t;
  enum class Clock { Game, Real };

  explicit TimerService(Engine& engine) : m_Engine(&engine) {}

  // Called by game code on the main thread; duration in seconds. Returns a non-zero id.
  Id Register(float duration, std::function<void()> action, Clock clock = Clock::Game, Ref<Object> owner = {});
  // Cancelling an unknown or fired id does nothing. Returns whether a timer was cancelled.
  bool Cancel(Id id);
  bool IsPending(Id id) const;
  std::size_t PendingCount() const { return m_Timers.size(); }

  void AfterUpdate() override;

private:
  struct Timer {
    Id TimerId;
    double Due;
    Clock On;
    std::function<void()> Action;
    Ref<Object> Owner;
    bool HasOwner;
  };
  double Now(Clock clock) const;

  Engine* m_Engine;
  std::vector<Timer> m_Timers;
  Id m_NextId = 1;
};

}  // namespace engine
