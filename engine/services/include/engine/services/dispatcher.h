#pragma once
// The main-thread dispatcher: any thread enqueues an action; the main thread runs every queued
// action at the start of the next frame, in the order they were queued.

#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

class MainThreadDispatcher final : public EngineSystem {
public:
  // Safe from any thread.
  void Enqueue(std::function<void()> action);
  std::size_t Pending() const;
  // Main thread: runs what is queued now; actions queued while it runs wait for the next drain.
  void Drain();

  void BeginFrame() override { Drain(); }

private:
  mutable std::mutex m_Mutex;
  std::vector<std::function<void()>> m_Queue;
};

}  // namespace engine
