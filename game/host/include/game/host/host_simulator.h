#pragma once
// HostSimulator: the desktop's stand-in for the Android host activity, so the game is fully
// playable off the phone (--host=sim). It takes the codes the game sends, like the real host:
//   16  shows a stand-in rewarded advert for RewardedSeconds with the choices "watch" and
//       "close"; a watched one is reported by calling the gate's RewardedSuccessAds by name,
//       from the simulator's own thread, as a real host does
//   17  shows a stand-in interstitial for InterstitialSeconds, with "close"
//   any other code is logged
// Every code goes to the trace as a "host" event with its "code". The answer is fixed by
// --ads: watch (every advert is watched to the end), decline (closed at once), ask (the player
// chooses, through Choose). Time runs on the engine's real (unscaled) frame time, so the
// headless runner's manual clock drives it the same way every run.
//
// The renderer draws Advert() when it has one; the simulator itself draws nothing.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/services/host_activity.h"

namespace game {

enum class AdsAnswer { Watch, Decline, Ask };

// What is on the screen while a stand-in advert shows.
struct SimulatedAdvert {
  enum class Kind { Rewarded, Interstitial };
  Kind Type = Kind::Rewarded;
  float SecondsLeft = 0.0f;
  std::vector<std::string> Choices;  // "watch", "close"
  bool Watching = false;             // "watch" chosen: it pays out when the time is up
};

class HostSimulator final : public engine::HostActivity, public engine::EngineSystem {
public:
  static constexpr float RewardedSeconds = 3.0f;
  static constexpr float InterstitialSeconds = 1.5f;

  // Hooks into the engine's frame loop until destroyed. messages is where watched adverts are
  // reported; both must outlive the simulator.
  HostSimulator(engine::Engine& engine, engine::HostMessages& messages, AdsAnswer answer);
  ~HostSimulator() override;
  HostSimulator(const HostSimulator&) = delete;
  HostSimulator& operator=(const HostSimulator&) = delete;

  bool ItemInfo(int item) override;
  bool StatisticInfo(int first, int second) override;
  void RequestOrientation(engine::ScreenOrientation orientation) override;

  const std::optional<SimulatedAdvert>& Advert() const { return m_Advert; }
  // The player's choice for the advert showing: "watch" or "close". False when no advert shows
  // or it offers no such choice.
  bool Choose(std::string_view choice);
  AdsAnswer Answer() const { return m_Answer; }
  int RewardsReported() const { return m_RewardsReported; }
  engine::ScreenOrientation Orientation() const { return m_Orientation; }

  // The scene object the reports go to.
  std::string GateObject = "GoogleMobileAdsController2";

  void EndFrame() override;

private:
  void Close(const char* result);
  // Calls the gate from the simulator's thread and waits until the call has returned, so the
  // report lands in the same frame every run.
  void ReportWatched();
  void ThreadMain();

  engine::Engine& m_Engine;
  engine::HostMessages& m_Messages;
  AdsAnswer m_Answer;
  std::optional<SimulatedAdvert> m_Advert;
  int m_RewardsReported = 0;
  engine::ScreenOrientation m_Orientation = engine::ScreenOrientation::Portrait;

  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::function<void()> m_Job;
  bool m_JobDone = false;
  bool m_Stop = false;
  std::thread m_Thread;
};

}  // namespace game
