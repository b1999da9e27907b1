#pragma once
// GoogleMobileAdsController2: the ad gate. Every advert is shown by the host; the gate decides
// which interstitial requests reach it, keeps the one pending reward action and runs it when the
// host reports a watched rewarded advert. Its object survives scene loads.
//
// Called by the game (main thread), always on GoogleMobileAdsController2::_instance:
//   ShowAd()          an interstitial request; passes the gate or does nothing
//   SetADBuy(action)  a rewarded-advert request: stores action, sends code 16
// Called by the host by name on the gate's object (any thread):
//   RewardedSuccessAds(str)  a rewarded advert was watched: the stored action runs, two
//                            dispatcher passes later, on the main thread
//   ADSuccessCallBack(str)   the stored action runs at the next dispatcher pass, without the
//                            reward-slot test; it too only queues work for the main thread, so
//                            a host thread never runs game code
// Both touch nothing but the main-thread dispatcher on the calling thread.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/services/host_activity.h"

namespace engine {
class MainThreadDispatcher;
}

namespace game {

class GoogleMobileAdsController2 : public engine::Component {
public:
  // The name the scene object carries, by which the host addresses the gate.
  static constexpr const char* ObjectName = "GoogleMobileAdsController2";
  // The reward slot value the reward step runs the action for.
  static constexpr int RewardedSlot = 16;

  // The gate, set when it wakes; empty until then and after it is destroyed.
  static engine::Ref<GoogleMobileAdsController2> _instance;

  float Timer = 22.0f;  // seconds of game time since the last interstitial request
  int rewardedIndexAD = RewardedSlot;
  std::function<void()> buyAction;  // the pending reward action, at most one

  // Configuration that no operation reads: the ad units the host's two networks are set up
  // with, and a second interval.
  std::string FirstNetworkInterstitialUnit;
  std::string FirstNetworkRewardedUnit;
  std::string SecondNetworkInterstitialUnit;
  std::string SecondNetworkRewardedUnit;
  float SecondInterval = 120.0f;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void ShowAd();
  void SetADBuy(std::function<void()> action);
  // Sends code 16; strint is not used.
  void ShowRewardedAd(int strint);

  void ADSuccessCallBack(const std::string& str);
  void RewardedSuccessAds(const std::string& str);

  // The reward path of RewardedSuccessAds, for a caller that holds only the dispatcher (a host
  // thread): queues the reward step two dispatcher passes ahead. Any thread.
  static void ScheduleReward(engine::MainThreadDispatcher& dispatcher);

private:
  // Main thread: runs and empties the stored action of the gate, if it has one.
  static void RunStoredAction(bool slotTest);

  engine::MainThreadDispatcher* m_Dispatcher = nullptr;
  std::vector<engine::HostMessages::Registration> m_HostOperations;
};

}  // namespace game
