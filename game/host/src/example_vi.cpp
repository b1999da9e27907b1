/*
 * Holds the region and advert settings, answers calls the host makes by name, and turns the
 * settings into an advert interval. Waking publishes the instance, registers the host operations
 * and starts both geolocation requests. UpdateAdsFrequency works from whatever texts the fields
 * hold when it is called, so it has to be called again after they change, as the feed does.
 */
#include "game/host/example_vi.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/host/host_settings.h"
#include "game/host/send_to_android.h"

namespace game {

engine::Ref<ExampleVi> ExampleVi::_instance;

namespace {

// An empty part counts as found, because find then matches at position 0.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// The addresses are copied at construction, so later changes to the settings do not reach an
// existing object.
ExampleVi::ExampleVi()
    : GeoJson1Address(HostSettings::Current().GeoJson1Address),
      GeoJson2Address(HostSettings::Current().GeoJson2Address),
      GeoTextAddress(HostSettings::Current().GeoTextAddress) {}

void ExampleVi::Awake() {
  _instance = this;
  if (!HostSettings::Current().DebugBuild) engine::Log::SetEnabled(false);
  engine::Engine::Get().DontDestroyOnLoad(&GetGameObject());

  // Without a message table no operation can be called by name, but the requests below still
  // start.
  if (engine::HostMessages* messages = engine::HostMessages::TryGet()) {
    // Main-thread delivery: each runs at the start of a frame, and only while this object lives.
    const std::string& name = GetGameObject().Name();
    auto text = [this](void (ExampleVi::*op)(const std::string&)) {
      return [this, op](const engine::HostArgument& a) { (this->*op)(engine::HostArgumentText(a)); };
    };
    auto number = [this](void (ExampleVi::*op)(int)) {
      return [this, op](const engine::HostArgument& a) { (this->*op)(engine::HostArgumentInt(a)); };
    };
    auto none = [this](void (ExampleVi::*op)()) { return [this, op](const engine::HostArgument&) { (this->*op)(); }; };
    m_HostOperations.push_back(messages->Register(name, "setOrienTation", text(&ExampleVi::setOrienTation)));
    m_HostOperations.push_back(messages->Register(name, "set233GameEnv", text(&ExampleVi::set233GameEnv)));
    m_HostOperations.push_back(
        messages->Register(name, "showControlRewardedAds", number(&ExampleVi::showControlRewardedAds)));
    m_HostOperations.push_back(messages->Register(name, "sendToAndroid", number(&ExampleVi::sendToAndroid)));
    m_HostOperations.push_back(messages->Register(name, "showRewaredSuccess", none(&ExampleVi::showRewaredSuccess)));
    m_HostOperations.push_back(messages->Register(name, "GetIP0", none(&ExampleVi::GetIP0)));
    m_HostOperations.push_back(messages->Register(name, "GetIP1", none(&ExampleVi::GetIP1)));
  }

  GetIpInfo();
  GetIpInfo1();
}

void ExampleVi::OnDestroy() {
  // The registered handlers hold a bare this, so they are dropped before the object goes.
  m_HostOperations.clear();
  // Leaves the reference alone if another instance has taken it over since.
  if (_instance == this) _instance.Reset();
}

void ExampleVi::setOrienTation(const std::string& str) {
  // The match is case-sensitive; any other text, even an empty one, means portrait. The value is
  // kept even when no host is installed.
  Orientation =
      Contains(str, "landscape") ? engine::ScreenOrientation::LandscapeLeft : engine::ScreenOrientation::Portrait;
  if (engine::HostActivity* host = engine::HostActivity::Current()) host->RequestOrientation(Orientation);
}

void ExampleVi::set233GameEnv(const std::string& /*str*/) {}
void ExampleVi::showControlRewardedAds(int /*strint*/) {}
void ExampleVi::sendToAndroid(int /*itemint*/) {}
void ExampleVi::showRewaredSuccess() {}

void ExampleVi::GetIP0() { GetIpInfo(); }
void ExampleVi::GetIP1() { GetIpInfo1(); }

void ExampleVi::UpdateAdsFrequency() {
  struct Step {
    const char* Digit;
    int Interval;
  };
  // Searched from the highest digit down and the first hit wins: "15" contains "5" and gives 300,
  // not 90.
  static constexpr Step Steps[] = {{"5", 300}, {"4", 240}, {"3", 180}, {"2", 120}, {"1", 90}, {"0", 60}};
  int interval = 120;
  int statistic = 180;
  // This test comes before the digits, so "61" or a matching region gives 360, with the statistic
  // still 180. With no match and no digit from 0 to 6, the defaults 120 and 180 stand.
  if (Contains(adCounttype, "6") || Contains(totalcityname, selfcityregionname0) ||
      Contains(totalcityname, selfcityregionname1)) {
    interval = 360;
  } else {
    for (const Step& step : Steps) {
      if (Contains(adCounttype, step.Digit)) {
        interval = step.Interval;
        if (step.Interval == 300) statistic = 120;
        break;
      }
    }
  }
  time_interval = interval;
  SendToAndroid::Instance().SendToAndroidWithStatisticInfo(statistic, statistic);
}

}  // namespace game
