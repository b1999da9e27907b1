#pragma once
// A steady clock that can stand still: while paused (the window lost focus with pausing on),
// no time passes for the engine, so neither game nor real time jumps on return.

#include "engine/core/time.h"

namespace engine {

class PausableClock final : public Clock {
public:
  double Now() const override;
  void SetPaused(bool paused);
  bool IsPaused() const { return m_Paused; }

private:
  SteadyClock m_Steady;
  bool m_Paused = false;
  double m_PausedAt = 0.0;
  double m_Skipped = 0.0;  // seconds spent paused so far
};

}  // namespace engine
