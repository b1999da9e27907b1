/*
 * Passes advert requests to the host and runs the action a caller stored for the moment a rewarded
 * advert has been watched. SetADBuy stores the action and sends the request; the host's answer
 * arrives through the operations registered in Awake and is queued on the dispatcher, where
 * RunStoredAction takes the action out and runs it. ShowAd handles interstitials and first checks
 * the settings held by ExampleVi and a timer. Queued work finds the component through the static
 * instance, so it does nothing once that is gone.
 */
#include "game/host/google_mobile_ads_controller2.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/services/services.h"
#include "game/host/example_vi.h"
#include "game/host/host_settings.h"
#include "game/host/send_to_android.h"

namespace game {

engine::Ref<GoogleMobileAdsController2> GoogleMobileAdsController2::_instance;

namespace {

// An empty part is found in every text, so ShowAd also returns while a region name it looks for is
// empty.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

void GoogleMobileAdsController2::Awake() {
  _instance = this;
  if (!HostSettings::Current().DebugBuild) engine::Log::SetEnabled(false);
  engine::Engine::Get().DontDestroyOnLoad(&GetGameObject());
  if (engine::Services* services = engine::Services::TryGet()) m_Dispatcher = &services->Dispatcher();

  engine::HostMessages* messages = engine::HostMessages::TryGet();
  if (!messages || !m_Dispatcher) return;
  const std::string& name = GetGameObject().Name();
  // The handlers capture the dispatcher and not the component: CallingThread delivery runs them on
  // the sender's thread, where touching the component would race with the main thread.
  engine::MainThreadDispatcher* dispatcher = m_Dispatcher;
  m_HostOperations.push_back(messages->Register(
      name, "RewardedSuccessAds", [dispatcher](const engine::HostArgument&) { ScheduleReward(*dispatcher); },
      engine::HostMessages::Delivery::CallingThread));
  m_HostOperations.push_back(messages->Register(
      name, "ADSuccessCallBack",
      [dispatcher](const engine::HostArgument&) { dispatcher->Enqueue([] { RunStoredAction(false); }); },
      engine::HostMessages::Delivery::CallingThread));
}

void GoogleMobileAdsController2::Update() { Timer += engine::Engine::Get().Time().DeltaTime(); }

void GoogleMobileAdsController2::OnDestroy() {
  m_HostOperations.clear();
  if (_instance == this) _instance.Reset();
}

void GoogleMobileAdsController2::ShowAd() {
  if (Contains(ApplicationIdentifier(), "meta")) return;
  ExampleVi* settings = ExampleVi::_instance.Get();
  if (!settings) return;  // no settings holder: nothing allows an interstitial
  if (!Contains(settings->adCounttype, "true")) return;
  if (Contains(settings->totalcityname, settings->selfcityregionname0)) return;
  if (Contains(settings->totalcityname, settings->selfcityregionname1)) return;
  // An exact match is still too early: with time_interval 60, a Timer of 60.0 returns and 60.5
  // goes on.
  if (!(Timer > static_cast<float>(settings->time_interval))) return;
  Timer = 0.0f;
  SendToAndroid::Instance().SendToAndroidWithItemInfo(SendToAndroid::Instance().Buy2);
}

void GoogleMobileAdsController2::SetADBuy(std::function<void()> action) {
  buyAction = std::move(action);
  ShowRewardedAd(0);
}

void GoogleMobileAdsController2::ShowRewardedAd(int /*strint*/) {
  SendToAndroid::Instance().SendToAndroidWithItemInfo(SendToAndroid::Instance().Buy1);
}

void GoogleMobileAdsController2::ADSuccessCallBack(const std::string& /*str*/) {
  if (m_Dispatcher) m_Dispatcher->Enqueue([] { RunStoredAction(false); });
}

void GoogleMobileAdsController2::RewardedSuccessAds(const std::string& /*str*/) {
  if (m_Dispatcher) ScheduleReward(*m_Dispatcher);
}

void GoogleMobileAdsController2::ScheduleReward(engine::MainThreadDispatcher& dispatcher) {
  engine::MainThreadDispatcher* d = &dispatcher;
  // The outer task just queues the inner one, so a reward takes two trips through the dispatcher
  // where ADSuccessCallBack takes one.
  d->Enqueue([d] { d->Enqueue([] { RunStoredAction(true); }); });
}

void GoogleMobileAdsController2::RunStoredAction(bool slotTest) {
  GoogleMobileAdsController2* gate = _instance.Get();
  if (!gate) return;
  if (slotTest && gate->rewardedIndexAD != RewardedSlot) return;  // the action stays stored
  // Taken out before it runs, so an action that makes a new request keeps that request's action.
  std::function<void()> action = std::move(gate->buyAction);
  // A moved-from std::function has an unspecified value; the explicit null makes a second callback
  // find nothing to run.
  gate->buyAction = nullptr;
  if (action) action();
}

}  // namespace game
