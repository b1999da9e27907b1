#pragma once
// HostSimulator: the desktop's stand-in for the Android host activity, so the game is fully
// playable off the phone (--host=sim). It takes the codes the game sends, like the real host:
//   16  shows a rewarded advert: a countdown of RewardedSeconds, then its reward can be
//       collected ("watch"); it can be closed early ("close"), which reports nothing. A
//       collected one is reported by calling the gate's RewardedSuccessAds by name, from the
//       simulator's own thread, as a real host does
//   17  shows an interstitial for InterstitialSeconds; "close" ends it early
//   any other code is logged
// Every code goes to the trace as a "host" event with its "code". The answer is fixed by
// --ads: watch (every advert is watched to the end and collected), decline (closed at once),
// ask (the player chooses on the advert overlay, or a script through Choose). Time runs on the
// engine's real (unscaled) frame time, so the headless runner's manual clock drives it the same
// way every run.
//
// The interface draws Advert() while the answer is ask; the simulator itself draws nothing.
// What an advert is for comes from NoteAdvertPurpose, which the game calls just before it asks
// for a rewarded advert (a phone's host shows its own advert and has no use for it).
//
// OpenLink opens http and https links in the system browser when the program has one
// (engine::SystemBrowser); anything else is refused.
//
// In front of a host that shows no adverts of its own (a web page), the simulator plays the
// adverts and passes everything else on to that host (SetForward): the other codes, the
// statistics, orientation, links and the application identifier.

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
  int Number = 0;  // counts the adverts shown, from 1
  // The phrase of what it is for ("Advert/UnlockUpgrade/Jetpack"); empty when the game named none.
  std::string Purpose;
  float Seconds = 0.0f;  // the whole countdown
  float SecondsLeft = 0.0f;
  std::vector<std::string> Choices;  // rewarded: "watch", "close"; interstitial: "close"
  bool Watching = false;             // "watch" chosen early: it pays out when the time is up
  // The countdown is over and the reward waits to be collected.
  bool Collectable() const { return Type == Kind::Rewarded && SecondsLeft <= 0.0f; }
};

// Main thread: what the next rewarded advert is for, as a phrase of the localisation tables.
void NoteAdvertPurpose(std::string phrase);

class HostSimulator final : public engine::HostActivity, public engine::EngineSystem {
public:
  // From data/tuning/host.json (HostSettings) when the simulator is made.
  float RewardedSeconds;
  float InterstitialSeconds;

  // Hooks into the engine's frame loop until destroyed. messages is where watched adverts are
  // reported; both must outlive the simulator.
  HostSimulator(engine::Engine& engine, engine::HostMessages& messages, AdsAnswer answer);
  ~HostSimulator() override;
  HostSimulator(const HostSimulator&) = delete;
  HostSimulator& operator=(const HostSimulator&) = delete;

  bool ItemInfo(int item) override;
  bool StatisticInfo(int first, int second) override;
  void RequestOrientation(engine::ScreenOrientation orientation) override;
  bool OpenLink(const std::string& url) override;
  std::string ApplicationIdentifier() const override;

  // The host behind the simulator; not owned, null for none. Main thread.
  void SetForward(engine::HostActivity* host) { m_Forward = host; }

  const std::optional<SimulatedAdvert>& Advert() const { return m_Advert; }
  // The player's choice for the advert showing: "close" ends it without a reward; "watch"
  // collects the reward once the countdown is over, or before, commits to collecting it when
  // the countdown ends. False when no advert shows or it offers no such choice.
  bool Choose(std::string_view choice);
  AdsAnswer Answer() const { return m_Answer; }
  int RewardsReported() const { return m_RewardsReported; }
  engine::ScreenOrientation Orientation() const { return m_Orientation; }

  // The scene object the reports go to.
  std::string GateObject = "GoogleMobileAdsController2";

  void EndFrame() override;

private:
  friend void NoteAdvertPurpose(std::string phrase);
  static inline std::string s_NextPurpose;

  void Close(const char* result);
  // Calls the gate from the simulator's thread and waits until the call has returned, so the
  // report lands in the same frame every run.
  void ReportWatched();
  void ThreadMain();

  engine::Engine& m_Engine;
  engine::HostMessages& m_Messages;
  engine::HostActivity* m_Forward = nullptr;
  AdsAnswer m_Answer;
  std::optional<SimulatedAdvert> m_Advert;
  int m_RewardsReported = 0;
  int m_AdvertsShown = 0;
  engine::ScreenOrientation m_Orientation = engine::ScreenOrientation::Portrait;

  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::function<void()> m_Job;
  bool m_JobDone = false;
  bool m_Stop = false;
  std::thread m_Thread;
};

}  // namespace game
