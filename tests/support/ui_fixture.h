#pragma once
// The interface's fixtures: UiFixture, the headless game at the menu or in the game scene, and
// UiRules, the small rule scene with the interface. Both press widgets by path as the runner's
// script does, watch rewarded adverts, and read the host codes the game sent. The ad gate lives
// in the persistent scene, as in the running game.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/services/host_activity.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/core/game_config.h"
#include "game/host/google_mobile_ads_controller2.h"
#include "game/host/host_settings.h"
#include "game_fixture.h"
#include "rule_scene.h"

namespace testsupport {

// Records every code the game sends to the host.
class RecordingHost final : public engine::HostActivity {
public:
  std::vector<int> Items;
  bool ItemInfo(int item) override {
    Items.push_back(item);
    return true;
  }
  bool StatisticInfo(int, int) override { return true; }
  std::vector<std::string> Links;
  bool OpenLink(const std::string& url) override {
    Links.push_back(url);
    return true;
  }
  int Count(int code) const { return static_cast<int>(std::count(Items.begin(), Items.end(), code)); }
};

// The interface's helpers over a fixture that gives Engine(), Step(), Console() and Events: press
// widgets by path as the runner's script does, watch rewarded adverts, read the host codes the
// game sent.
template <class Fixture>
class UiHelpers : public Fixture {
protected:
  RecordingHost Host;

  // The recorder stands in for whatever host the program installed, so no advert is ever
  // watched unless the test says so.
  void TakeOverHost() {
    engine::HostActivity::Install(&Host);
    Host.Items.clear();
  }

  void AddGate() {
    if (game::GoogleMobileAdsController2::_instance) return;
    engine::GameObject* gate =
        this->Engine().PersistentScene().CreateObject(game::GoogleMobileAdsController2::ObjectName);
    gate->AddComponent<game::GoogleMobileAdsController2>();
  }
  // The host reports the pending rewarded advert as watched; the reward runs two dispatcher
  // passes later, on the main thread.
  void WatchAd() {
    game::GoogleMobileAdsController2::_instance->RewardedSuccessAds("");
    for (int i = 0; i < 3; ++i) this->Step();
  }
  bool AdPending() const {
    auto* gate = game::GoogleMobileAdsController2::_instance.Get();
    return gate && static_cast<bool>(gate->buyAction);
  }

  // The runner's commands.
  game::ConsoleResult Click(const std::string& path) { return this->Console().Execute("click " + path); }
  game::ConsoleResult Run(const std::string& line) { return this->Console().Execute(line); }

  engine::GameObject* Object(const std::string& path) { return engine::ui::FindWidgetObject(this->Engine(), path); }
  template <class T>
  T& Widget(const std::string& path) {
    engine::GameObject* o = Object(path);
    T* w = o ? o->GetComponent<T>() : nullptr;
    if (!w) ADD_FAILURE() << "no widget " << path;
    return *w;
  }
  std::string TextOf(const std::string& path) { return Widget<engine::ui::Text>(path).Value(); }
  bool Shown(const std::string& path) {
    engine::GameObject* o = Object(path);
    return o && o->ActiveInHierarchy() && engine::ui::CanvasGroup::EffectiveAlpha(*o) > 0.0f;
  }
  bool Interactable(const std::string& path) { return Widget<engine::ui::Selectable>(path).IsInteractable(); }

  // The events of one type, in order.
  std::vector<nlohmann::json> Of(const std::string& type) const {
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& e : this->Events)
      if (e.value("type", "") == type) out.push_back(e);
    return out;
  }
  std::string Localised(const std::string& phrase) const { return game::GameConfig::GetLean(phrase); }
};

// The whole game, at the menu or in the game scene.
class UiFixture : public UiHelpers<GameFixture> {
protected:
  void SetUp() override {
    UiHelpers::SetUp();
    game::GameConfig::IsContinue = false;
    game::GameConfig::IsInGame = false;
    game::GameManager::ClearLoadFailure();
    game::HostSettings::Current().DebugBuild = true;  // the gate leaves the log on
  }
  void TearDown() override {
    UiHelpers::TearDown();
    engine::HostActivity::Install(nullptr);
  }

  // A new game (or a continue) in the game scene, with the ad gate.
  bool BeginGame(bool isContinue = false) {
    bool started = Begin(isContinue);
    TakeOverHost();
    AddGate();
    Host.Items.clear();
    Events.clear();
    return started;
  }

  // The program as it starts: the menu scene, with the ad gate.
  bool BeginAtMenu() {
    Stop();
    game::HeadlessOptions options;
    options.DataDir = Dir.Path();
    Game = std::make_unique<game::HeadlessGame>(std::move(options));
    engine::Trace::SetSink([this](const nlohmann::json& e) { Events.push_back(e); });
    TakeOverHost();
    AddGate();
    Game->Engine().LoadSceneAsync("MenuUI");
    return StepUntilScene("MenuUI");
  }
  void RunFor(double seconds) { Game->RunFor(seconds); }

  // Steps until the named scene runs (its components started); false after 60 frames.
  bool StepUntilScene(const std::string& name) {
    for (int i = 0; i < 60; ++i) {
      Game->Step();
      engine::Scene* scene = Game->Engine().ActiveScene();
      if (scene && scene->Name() == name && !Game->Engine().IsLoading()) {
        Game->Step();
        return true;
      }
    }
    return false;
  }
  std::string SceneName() const {
    engine::Scene* scene = Game->Engine().ActiveScene();
    return scene ? scene->Name() : std::string();
  }
};

// The interface's rules in a small scene: the player and the interface by default (a test adds
// the parts its rule needs in SceneParts), with the ad gate.
class UiRules : public UiHelpers<RuleScene> {
protected:
  void SetUp() override {
    game::HostSettings::Current().DebugBuild = true;  // the gate leaves the log on
    TakeOverHost();
    AddGate();
    Build(SceneParts());
    Host.Items.clear();
    Events.clear();
  }
  void TearDown() override { engine::HostActivity::Install(nullptr); }
  virtual Parts SceneParts() { return {.Interface = true}; }
};

}  // namespace testsupport
