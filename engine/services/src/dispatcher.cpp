/*
 * Collects actions from any thread under a mutex and runs them in queue order on Drain.
 */
#include "engine/services/dispatcher.h"

namespace engine {

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Queue.push_back(std::move(action));
}

std::size_t MainThreadDispatcher::Pending() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Queue.size();
}

void MainThreadDispatcher::Drain() {
  std::vector<std::function<void()>> run;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Actions run unlocked, so one may call Enqueue; its addition waits for the next Drain.
    run.swap(m_Queue);
  }
  for (auto& action : run)
    if (action) action();
}

}  // namespace engine
