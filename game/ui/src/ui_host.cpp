/*
 * Connects the panels with the host's adverts and with the trace. Showing a panel sets its canvas
 * group and then traces the change, while reporting an opened one sends the item info to the
 * Android side and then asks for an interstitial.
 */
#include "game/ui/ui_host.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/ui/canvas_group.h"
#include "game/host/google_mobile_ads_controller2.h"
#include "game/host/host_simulator.h"
#include "game/host/send_to_android.h"

namespace game {

void RequestInterstitial() {
  if (GoogleMobileAdsController2* gate = GoogleMobileAdsController2::_instance.Get()) gate->ShowAd();
}

void ReportPanelOpened() {
  SendToAndroid::Instance().SendToAndroidWithItemInfo(SendToAndroid::Instance().SelectLevelScene);
  RequestInterstitial();
}

void RequestRewardedAd(std::function<void()> reward, std::string_view purpose) {
  GoogleMobileAdsController2* gate = GoogleMobileAdsController2::_instance.Get();
  // Without a controller the reward is dropped uncalled and no purpose is noted.
  if (!gate) {
    engine::Log::Line("No ad gate: a rewarded advert cannot be offered");
    return;
  }
  NoteAdvertPurpose(std::string(purpose));
  gate->SetADBuy(std::move(reward));
}

void TracePanel(std::string_view name, bool show, nlohmann::json extra) {
  // Leaves before the JSON is filled in; otherwise name and show replace entries of the same keys
  // in extra.
  if (!engine::Trace::Enabled()) return;
  extra["name"] = name;
  extra["show"] = show;
  BURRAK_TRACE("panel", std::move(extra));
}

void ShowPanel(engine::ui::CanvasGroup& group, std::string_view name, bool show) {
  group.SetShown(show);
  TracePanel(name, show);
}

}  // namespace game
