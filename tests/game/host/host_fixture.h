#pragma once
// An engine with its services, a web service, the table of host operations and a recording host
// in a temp data folder: the smallest world the host side runs in. The log is collected.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/services/host_activity.h"
#include "engine/services/web_request.h"
#include "engine_services.h"
#include "game/host/example_vi.h"
#include "game/host/google_mobile_ads_controller2.h"
#include "game/host/host_settings.h"
#include "game/host/load_image_mgr.h"

namespace hosttest {

// Remembers every call the game makes to the host.
struct RecordingHost : engine::HostActivity {
  std::vector<int> Items;
  std::vector<std::pair<int, int>> Statistics;
  std::vector<engine::ScreenOrientation> Orientations;
  std::string AppId;

  bool ItemInfo(int item) override {
    Items.push_back(item);
    return true;
  }
  bool StatisticInfo(int first, int second) override {
    Statistics.emplace_back(first, second);
    return true;
  }
  void RequestOrientation(engine::ScreenOrientation orientation) override { Orientations.push_back(orientation); }
  std::string ApplicationIdentifier() const override { return AppId; }
};

// Short limits for requests to misbehaving servers.
inline engine::WebRequestOptions QuickWebOptions() {
  engine::WebRequestOptions o;
  o.ConnectTimeout = std::chrono::seconds(5);
  o.TotalTimeout = std::chrono::seconds(20);
  o.LowSpeedBytesPerSecond = 1;
  o.LowSpeedTime = std::chrono::seconds(2);
  return o;
}

class HostFixture : public testsupport::EngineServicesTest {
protected:
  std::unique_ptr<engine::WebRequestService> Web;
  std::unique_ptr<engine::HostMessages> Messages;
  RecordingHost Host;
  std::vector<std::string> LogLines;
  int m_Sink = 0;

  void SetUp() override {
    game::HostSettings settings;
    settings.DebugBuild = true;  // keep the log for the tests that read it
    game::HostSettings::Current() = settings;
    game::LoadImageMgr::instance().ResetForRestart();
    game::LoadImageMgr::instance().SetQuotaBytes(settings.PictureCacheQuotaBytes);
    engine::Log::SetEnabled(true);
    m_Sink = engine::Log::AddSink([this](std::string_view line) {
      if (std::this_thread::get_id() == m_MainThread) LogLines.emplace_back(line);
    });
    EngineServicesTest::SetUp();
    Web = std::make_unique<engine::WebRequestService>(Svc->Dispatcher());
    Web->Defaults() = QuickWebOptions();
    Messages = std::make_unique<engine::HostMessages>(Svc->Dispatcher());
    engine::HostActivity::Install(&Host);
  }

  void TearDown() override {
    engine::HostActivity::Install(nullptr);
    Messages.reset();
    Web.reset();
    EngineServicesTest::TearDown();
    engine::Log::RemoveSink(m_Sink);
    engine::Log::SetEnabled(true);
  }

  // Steps frames (sleeping a little between them) until done() holds or a minute has passed.
  template <class Done>
  bool StepUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Steps until no request is in flight.
  bool SettleWeb() {
    return StepUntil([this] { return Web->InFlight() == 0; });
  }

  // The gate on an object of its usual name.
  game::GoogleMobileAdsController2& MakeGate() {
    return *Eng->CreateObject(game::GoogleMobileAdsController2::ObjectName)
                ->AddComponent<game::GoogleMobileAdsController2>();
  }
  // The settings holder; its lookups go to the given addresses (empty: switched off).
  game::ExampleVi& MakeSettings(const std::string& geo1 = "", const std::string& geo2 = "",
                                const std::string& text = "") {
    game::HostSettings::Current().GeoJson1Address = geo1;
    game::HostSettings::Current().GeoJson2Address = geo2;
    game::HostSettings::Current().GeoTextAddress = text;
    return *Eng->CreateObject(game::ExampleVi::ObjectName)->AddComponent<game::ExampleVi>();
  }

  bool Logged(std::string_view line) const {
    for (const std::string& l : LogLines)
      if (l == line) return true;
    return false;
  }
  bool LoggedContaining(std::string_view part) const {
    for (const std::string& l : LogLines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

private:
  std::thread::id m_MainThread = std::this_thread::get_id();
};

}  // namespace hosttest
