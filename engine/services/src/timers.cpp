/*
 * Runs actions once their due time on a chosen clock has come. Register stores an absolute time,
 * and AfterUpdate moves what is due out of the list before running any of it, so an action can
 * register timers without disturbing the scan. A timer fires once and is no longer pending when
 * its action runs.
 */
#include "engine/services/timers.h"

#include <algorithm>

namespace engine {

double TimerService::Now(Clock clock) const {
  return clock == Clock::Game ? m_Engine->Time().Time() : m_Engine->Time().UnscaledTime();
}

TimerService::Id TimerService::Register(float duration, std::function<void()> action, Clock clock, Ref<Object> owner) {
  Id id = m_NextId++;
  // Taken before owner is moved away; it later tells a destroyed owner from none given.
  bool hasOwner = static_cast<bool>(owner);
  // Registered at 10 s, a duration of 2.5 is due at 12.5; a negative one counts as 0.
  m_Timers.push_back({id, Now(clock) + std::max(0.0f, duration), clock, std::move(action), std::move(owner), hasOwner});
  return id;
}

bool TimerService::Cancel(Id id) {
  return std::erase_if(m_Timers, [id](const Timer& t) { return t.TimerId == id; }) > 0;
}

bool TimerService::IsPending(Id id) const {
  return std::any_of(m_Timers.begin(), m_Timers.end(), [id](const Timer& t) { return t.TimerId == id; });
}

void TimerService::AfterUpdate() {
  if (m_Timers.empty()) return;
  const double game = Now(Clock::Game);
  const double real = Now(Clock::Real);
  std::vector<Timer> due;
  std::erase_if(m_Timers, [&](Timer& t) {
    if (t.HasOwner && !t.Owner) return true;  // its owner is gone
    if (t.Due > (t.On == Clock::Game ? game : real)) return false;
    due.push_back(std::move(t));
    return true;
  });
  // Actions run in due order after a long frame, and equal times run in order of registration.
  std::stable_sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) {
    return a.Due != b.Due ? a.Due < b.Due : a.TimerId < b.TimerId;
  });
  for (Timer& t : due) {
    if (t.HasOwner && !t.Owner) continue;  // an earlier action destroyed it
    if (t.Action) t.Action();
  }
}

}  // namespace engine
