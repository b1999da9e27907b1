// Reward reports from a host thread while frames run: every stored action runs exactly once,
// on the main thread. Run it under ThreadSanitizer (BURRAK_TSAN) to check the hand-over too.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "host_fixture.h"

namespace {

using game::GoogleMobileAdsController2;

// A host that answers every rewarded request from its own thread, as soon as it can, while the
// game keeps running frames.
class ThreadedHost : public engine::HostActivity {
public:
  explicit ThreadedHost(engine::HostMessages& messages) : m_Messages(messages) {
    m_Thread = std::thread([this] { Run(); });
  }
  ~ThreadedHost() override {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Stop = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
  }
  bool ItemInfo(int item) override {
    if (item != 16) return true;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      ++m_Requests;
    }
    m_Wake.notify_all();
    return true;
  }
  bool StatisticInfo(int, int) override { return true; }
  int Reports() const { return m_Reports.load(); }

private:
  void Run() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
      m_Wake.wait(lock, [this] { return m_Stop || m_Requests > 0; });
      if (m_Stop) return;
      --m_Requests;
      lock.unlock();
      m_Messages.Send(GoogleMobileAdsController2::ObjectName, "RewardedSuccessAds", std::string("ok"));
      ++m_Reports;
      lock.lock();
    }
  }

  engine::HostMessages& m_Messages;
  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  int m_Requests = 0;
  bool m_Stop = false;
  std::atomic<int> m_Reports{0};
  std::thread m_Thread;
};

struct RewardStress : hosttest::HostFixture {};

TEST_F(RewardStress, TenThousandReportsFromAHostThreadWhileFramesRun) {
  constexpr int Rewards = 10000;
  ThreadedHost host(*Messages);
  engine::HostActivity::Install(&host);
  GoogleMobileAdsController2& gate = MakeGate();
  const std::thread::id mainThread = std::this_thread::get_id();

  std::vector<int> runs(Rewards, 0);
  int offMainThread = 0;
  int next = 0;
  auto request = [&] {
    const int index = next++;
    gate.SetADBuy([&runs, &offMainThread, mainThread, index] {
      if (std::this_thread::get_id() != mainThread) ++offMainThread;
      ++runs[static_cast<std::size_t>(index)];
    });
  };

  request();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (std::chrono::steady_clock::now() < deadline) {
    Step();
    const int index = next - 1;
    if (runs[static_cast<std::size_t>(index)] > 0) {  // paid: the next request
      if (next == Rewards) break;
      request();
    }
  }
  for (int i = 0; i < 5; ++i) Step();  // anything still queued would run now

  engine::HostActivity::Install(&Host);
  EXPECT_EQ(next, Rewards);
  EXPECT_EQ(host.Reports(), Rewards);
  EXPECT_EQ(offMainThread, 0);
  int wrong = 0;
  for (int r : runs) wrong += r != 1;
  EXPECT_EQ(wrong, 0) << "actions that did not run exactly once";
}

}  // namespace
