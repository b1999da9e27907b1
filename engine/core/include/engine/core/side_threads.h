#pragma once
// SideThreads: short-lived helper threads for the parts of one job (the sounds' synthesis, the
// terrain palette's layers, a save's files), joined before the job returns.
//
//   engine::SideThreads helpers;
//   for (...) helpers.Start([&] { part(i); });
//   myOwnPart();
//   helpers.JoinAll();  // also on destruction
//
// In the browser a thread started now only runs once its worker is free, and a worker that
// finished a thread only becomes free again when the main thread hands control back to the page,
// which a job that waits for its parts never does: there each part runs at once on the calling
// thread, so nothing waits for a thread that may never start.

#include <thread>
#include <utility>
#include <vector>

namespace engine {

class SideThreads {
public:
#ifdef __EMSCRIPTEN__
  static constexpr bool Real = false;
#else
  static constexpr bool Real = true;
#endif

  SideThreads() = default;
  SideThreads(const SideThreads&) = delete;
  SideThreads& operator=(const SideThreads&) = delete;
  ~SideThreads() { JoinAll(); }

  template <class F, class... Args>
  void Start(F&& f, Args&&... args) {
    if constexpr (Real)
      m_Threads.emplace_back(std::forward<F>(f), std::forward<Args>(args)...);
    else
      std::forward<F>(f)(std::forward<Args>(args)...);
  }

  void JoinAll() {
    for (std::thread& t : m_Threads)
      if (t.joinable()) t.join();
    m_Threads.clear();
  }

private:
  std::vector<std::thread> m_Threads;
};

}  // namespace engine
