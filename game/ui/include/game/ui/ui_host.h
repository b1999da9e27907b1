#pragma once
// What the panels ask of the host and the ad gate, in one place.
//   ReportPanelOpened()     a panel opened in front of the game: host code 4, then an
//                           interstitial request through the gate
//   RequestInterstitial()   the interstitial request alone (the menu, after its own code)
//   RequestRewardedAd(a, p) a rewarded advert: the gate keeps a as its one pending reward and
//                           runs it on the main thread when the host reports the advert watched;
//                           without a gate nothing is offered and nothing granted. p is the
//                           phrase of what it is for, which the desktop's advert shows
//   TracePanel(name, show)  the "panel" trace event of a panel shown or hidden
// Main thread only.

#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/object.h"

namespace engine::ui {
class CanvasGroup;
}

namespace game {

void ReportPanelOpened();
void RequestInterstitial();
void RequestRewardedAd(std::function<void()> reward, std::string_view purpose = {});

void TracePanel(std::string_view name, bool show, nlohmann::json extra = nlohmann::json::object());
// Shows (opacity 1, blocking) or hides (opacity 0, letting touches through) a panel's group and
// traces it.
void ShowPanel(engine::ui::CanvasGroup& group, std::string_view name, bool show);

// A reward action that does nothing once target is gone (the scene it belonged to was left
// before the advert was reported watched).
template <class T, class F>
std::function<void()> WhileAlive(T* target, F action) {
  engine::Ref<T> ref(target);
  return [ref, action]() {
    if (T* t = ref.Get()) action(*t);
  };
}

}  // namespace game
