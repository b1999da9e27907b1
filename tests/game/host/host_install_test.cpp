/*
 * Takes the host side from option text to a running world and back down. ParseHostOption fills a
 * HostOptions, InstallHost turns that into a HostRuntime over the fixture's engine and services,
 * and frames are then stepped until the web requests settle. Results are read through
 * AddHostState, the simulator and the collected trace events. The runtime is built over the engine
 * and services, so it has to go before them. The settings file is tested apart from all this, with
 * no engine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine_services.h"
#include "game/core/debug_console.h"
#include "game/host/cross_promotion_feed.h"
#include "game/host/example_vi.h"
#include "game/host/google_mobile_ads_controller2.h"
#include "game/host/host_install.h"
#include "game/host/host_settings.h"
#include "test_http_server.h"

namespace {

using game::HostOptions;

// The result counts the arguments used: 1 for the option alone, 2 when the following argument
// served as its value, 0 for an option that is not the host's, -1 for a mistake. One HostOptions
// is carried through, so later checks see the values set earlier.
TEST(HostOptionsParsing, EachOptionAndItsMistakes) {
  HostOptions o;
  std::string error;
  EXPECT_EQ(game::ParseHostOption("--host=none", nullptr, o, &error), 1);
  EXPECT_EQ(o.Host, game::HostKind::None);
  EXPECT_EQ(game::ParseHostOption("--host=sim", nullptr, o, &error), 1);
  EXPECT_EQ(o.Host, game::HostKind::Sim);
  EXPECT_EQ(game::ParseHostOption("--ads=decline", nullptr, o, &error), 1);
  EXPECT_EQ(o.Ads, game::AdsAnswer::Decline);
  EXPECT_EQ(game::ParseHostOption("--geo-json1", "http://127.0.0.1:1", o, &error), 2);
  EXPECT_EQ(o.GeoJson1, "http://127.0.0.1:1");
  // A value after the equals sign is enough, so the following "--seed" is left for another parser
  // and the result is 1, not 2.
  EXPECT_EQ(game::ParseHostOption("--geo-text=http://t", "--seed", o, &error), 1);
  EXPECT_EQ(o.GeoText, "http://t");
  EXPECT_EQ(game::ParseHostOption("--feed", "http://f/feed.json", o, &error), 2);
  EXPECT_EQ(o.Feed, "http://f/feed.json");
  EXPECT_FALSE(o.GeoJson2);

  EXPECT_EQ(game::ParseHostOption("--seed", "3", o, &error), 0);
  // Names must match whole: one letter too many makes it somebody else's option (0), not a mistake
  // (-1).
  EXPECT_EQ(game::ParseHostOption("--geo-json2x", "u", o, &error), 0);
  for (const char* wrong : {"--host=phone", "--ads=maybe", "--host="}) {
    // Cleared on each pass, so a message left by the previous wrong value cannot satisfy the check
    // below.
    error.clear();
    EXPECT_EQ(game::ParseHostOption(wrong, nullptr, o, &error), -1) << wrong;
    EXPECT_FALSE(error.empty()) << wrong;
  }
  // This option needs a value, and a null next argument means there is none to take.
  EXPECT_EQ(game::ParseHostOption("--geo-json2", nullptr, o, &error), -1);
}

// Holds the runtime as a pointer, so that a test can pick its options first and can also end the
// runtime early to look at what remains.
struct Install : testsupport::EngineServicesTest {
  std::unique_ptr<game::HostRuntime> Runtime;
  std::vector<nlohmann::json> Events;

  void SetUp() override {
    EngineServicesTest::SetUp();
    engine::Trace::SetSink([this](const nlohmann::json& e) { Events.push_back(e); });
  }
  // The runtime ends while the trace sink, engine and services still stand. The sink captures this
  // fixture, so it is removed before the fixture goes.
  void TearDown() override {
    Runtime.reset();
    engine::Trace::SetSink(nullptr);
    EngineServicesTest::TearDown();
    engine::Log::SetEnabled(true);
  }
  // Takes the options by value: turning the log on here leaves the caller's copy alone.
  void Start(HostOptions options) {
    options.KeepLog = true;
    Runtime = game::InstallHost(options, *Eng, *Svc);
    Runtime->Web().Defaults().LowSpeedTime = std::chrono::seconds(2);
  }
  // Steps once before looking at the count, since a frame may be what starts a request. After a
  // minute it gives up without failing, and the test's own expectations then show what is absent.
  void StepUntilQuiet() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (Runtime->Web().InFlight() > 0 && std::chrono::steady_clock::now() < deadline);
  }
};

TEST_F(Install, LookupsAndFeedEndToEndAgainstALocalServer) {
  testsupport::TestHttpServer server;
  // The configured addresses are only the front part: "/one" is asked as "/one/json/", and "/two"
  // as "/two/json" without the last slash.
  server.Serve("/one/json/", 200, "application/json", R"({"regionName":"Fujian","city":"Xiamen"})");
  server.Serve("/two/json", 200, "application/json", R"({"province":"四川省","city":"成都市"})");
  server.Serve("/feed", 200, "application/json", R"([{"type":"true2"},{},{},{"desc":"BeijingShanghai"}])");
  HostOptions options;
  options.Host = game::HostKind::None;
  options.GeoJson1 = server.Url("/one");
  options.GeoJson2 = server.Url("/two");
  options.GeoText = server.Url("/text");
  options.Feed = server.Url("/feed");
  Start(options);
  // With no host there is no activity to call, yet the gate, the settings holder and the feed are
  // still created.
  EXPECT_EQ(engine::HostActivity::Current(), nullptr);
  ASSERT_TRUE(game::GoogleMobileAdsController2::_instance);
  ASSERT_TRUE(game::ExampleVi::_instance);
  ASSERT_TRUE(game::CrossPromotionFeed::Find());
  StepUntilQuiet();
  StepUntilQuiet();  // the feed starts on the first frame

  nlohmann::json state = nlohmann::json::object();
  game::AddHostState(state);
  // Despite the key's name the city is stored, not the region: the reply's "Fujian" is passed over
  // for "Xiamen".
  EXPECT_EQ(state["selfcityregionname0"], "Xiamen");
  EXPECT_EQ(state["selfcityregionname1"], "成都市");
  // Feed values are picked by position: the type comes from the first entry and the city names
  // from the desc of the fourth, hence the two empty entries between them.
  EXPECT_EQ(state["adCounttype"], "true2");
  EXPECT_EQ(state["totalcityname"], "BeijingShanghai");
  EXPECT_EQ(state["time_interval"], 120);
  // The JSON library throws on text that is not valid UTF-8, so this shows that the Chinese city
  // name arrived whole.
  EXPECT_NO_THROW(state.dump());
}

TEST_F(Install, SimulatorIsTheHostAndTheConsoleDrivesIt) {
  HostOptions options;
  options.Ads = game::AdsAnswer::Ask;
  Start(options);
  ASSERT_NE(Runtime->Simulator(), nullptr);
  EXPECT_EQ(engine::HostActivity::Current(), Runtime->Simulator());
  game::DebugConsole console;
  Runtime->RegisterCommands(console);

  int runs = 0;
  game::GoogleMobileAdsController2::_instance->SetADBuy([&] { ++runs; });
  // A refused word leaves the advert open, so "watch" still works on the next line.
  EXPECT_FALSE(console.Execute("advert skip").Ok);
  EXPECT_TRUE(console.Execute("advert watch").Ok);
  // 240 frames of 1/60 s make four seconds of game time, enough for the countdown and the reward
  // that follows it.
  for (int i = 0; i < 240; ++i) {
    Clock.Advance(1.0 / 60.0);
    Eng->Frame();
  }
  EXPECT_EQ(runs, 1);

  EXPECT_TRUE(console.Execute("host ExampleVi setOrienTation landscape").Ok);
  EXPECT_FALSE(console.Execute("host ExampleVi nothing").Ok);
  // The effect is looked at after a frame, because messages from the host pass through the
  // dispatcher.
  Eng->Frame();
  EXPECT_EQ(game::ExampleVi::_instance->Orientation, engine::ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(Runtime->Simulator()->Orientation(), engine::ScreenOrientation::LandscapeLeft);

  bool sawCode16 = false;
  for (const auto& e : Events) sawCode16 = sawCode16 || (e["type"] == "host" && e["code"] == 16);
  EXPECT_TRUE(sawCode16);

  // Ending the runtime must clear both global pointers, or later code would reach a destroyed
  // simulator or message service.
  Runtime.reset();
  EXPECT_EQ(engine::HostActivity::Current(), nullptr);
  EXPECT_EQ(engine::HostMessages::TryGet(), nullptr);
}

TEST(HostSettingsFile, ReadsOverTheDefaultsAndRefusesWrongTypes) {
  testsupport::TempDir dir;
  const auto file = dir.Path() / "host.json";
  std::FILE* f = std::fopen(file.c_str(), "w");
  std::fputs(R"({"FeedAddress":"http://feed","PictureCacheQuotaBytes":1000})", f);
  std::fclose(f);
  game::HostSettings s;
  ASSERT_TRUE(game::HostSettings::Load(file, s));
  EXPECT_EQ(s.FeedAddress, "http://feed");
  EXPECT_EQ(s.PictureCacheQuotaBytes, 1000u);
  EXPECT_EQ(s.ApplicationIdentifier, "org.burrak.game");

  // Loads into the same object again: a refused file must leave the address from the first load in
  // place.
  f = std::fopen(file.c_str(), "w");
  std::fputs(R"({"FeedAddress":3})", f);
  std::fclose(f);
  std::string error;
  EXPECT_FALSE(game::HostSettings::Load(file, s, &error));
  EXPECT_EQ(s.FeedAddress, "http://feed");
  EXPECT_FALSE(error.empty());

  // The advert's seconds: a number of seconds, within an hour.
  struct Case {
    const char* Text;
    bool Ok;
  };
  // The refused cases are a number written as text, a negative time and a time far beyond 3600
  // seconds.
  for (Case c : {Case{R"({"RewardedAdvertSeconds":5,"InterstitialSeconds":0.5})", true},
                 Case{R"({"RewardedAdvertSeconds":"5"})", false}, Case{R"({"RewardedAdvertSeconds":-1})", false},
                 Case{R"({"InterstitialSeconds":1e9})", false}}) {
    f = std::fopen(file.c_str(), "w");
    std::fputs(c.Text, f);
    std::fclose(f);
    // Fresh settings for each case, so a value read by an earlier one cannot hide a failure.
    game::HostSettings read;
    EXPECT_EQ(game::HostSettings::Load(file, read), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(read.RewardedAdvertSeconds, 5.0f);
      EXPECT_EQ(read.InterstitialSeconds, 0.5f);
    } else {
      EXPECT_EQ(read.RewardedAdvertSeconds, game::HostSettings().RewardedAdvertSeconds) << c.Text;
    }
  }

  // The shipped file reads.
  game::HostSettings shipped;
  EXPECT_TRUE(game::HostSettings::Load(engine::Paths::Asset("tuning/host.json"), shipped, &error)) << error;
}

}  // namespace
