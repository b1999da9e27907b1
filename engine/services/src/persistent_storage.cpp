#include "engine/services/persistent_storage.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// Changes are counted; a push that starts takes the count it covers, and a successful one
// raises Pushed to it. A waiter waits for Pushed to reach the count of its own changes.
struct State {
  std::mutex Mutex;
  std::condition_variable Wake;
  PersistentStorage::Push Push;
  std::uint64_t Changes = 0;
  std::uint64_t Pushed = 0;
  std::uint64_t Covering = 0;  // what the running push covers
  int Writers = 0;
  bool Pushing = false;
  std::uint64_t Generation = 0;  // bumped by Install, so a done from an older push is ignored
  Clock::time_point RetryAt{};
};

State& Shared() {
  static State state;
  return state;
}

}  // namespace

void PersistentStorage::Install(Push push) {
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.Mutex);
  s.Push = std::move(push);
  s.Pushed = s.Changes;
  s.Pushing = false;
  s.RetryAt = {};
  ++s.Generation;
  s.Wake.notify_all();
}

bool PersistentStorage::Installed() {
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.Mutex);
  return static_cast<bool>(s.Push);
}

void PersistentStorage::Changed() {
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.Mutex);
  ++s.Changes;
}

void PersistentStorage::Pump() {
  State& s = Shared();
  Push push;
  std::uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> lock(s.Mutex);
    if (!s.Push || s.Pushing || s.Writers > 0 || s.Pushed == s.Changes) return;
    if (Clock::now() < s.RetryAt) return;  // a push failed a moment ago
    s.Pushing = true;
    s.Covering = s.Changes;
    push = s.Push;
    generation = s.Generation;
  }
  push([generation](bool ok) {
    State& st = Shared();
    std::lock_guard<std::mutex> lock(st.Mutex);
    if (generation != st.Generation || !st.Pushing) return;
    st.Pushing = false;
    if (ok) {
      if (st.Covering > st.Pushed) st.Pushed = st.Covering;
    } else {
      st.RetryAt = Clock::now() + RetryAfter;
    }
    st.Wake.notify_all();
  });
}

PersistentStorage::WriteScope::WriteScope() {
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.Mutex);
  ++s.Writers;
}

PersistentStorage::WriteScope::~WriteScope() {
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.Mutex);
  --s.Writers;
  ++s.Changes;
  s.Wake.notify_all();
}

bool PersistentStorage::WaitPushed(std::chrono::milliseconds timeout) {
  State& s = Shared();
  std::unique_lock<std::mutex> lock(s.Mutex);
  if (!s.Push) return true;
  const std::uint64_t target = s.Changes;
  const std::uint64_t generation = s.Generation;
  // A failed push is tried again (Pump, after RetryAfter) until the time runs out.
  s.Wake.wait_for(lock, timeout, [&] { return s.Pushed >= target || generation != s.Generation; });
  return s.Pushed >= target;
}

}  // namespace engine
