/*
 * Plays a simulated host's adverts against the reward gate and checks whether, and in which frame,
 * the stored reward runs. Each test first calls Begin, which puts the simulator in the host's
 * place and starts collecting trace events. SetADBuy then opens an advert at once, stepped frames
 * run down its time, and a watched advert's reward comes back through the message dispatcher a
 * little later. Other tests cover links, plain host codes and a second host to which the simulator
 * passes calls on.
 */
#include <thread>

#include "engine/core/trace.h"
#include "game/host/host_settings.h"
#include "game/host/host_simulator.h"
#include "game/host/send_to_android.h"
#include "host_fixture.h"

namespace {

using game::AdsAnswer;
using game::GoogleMobileAdsController2;
using game::HostSimulator;
using game::SimulatedAdvert;

struct Simulator : hosttest::HostFixture {
  std::unique_ptr<HostSimulator> Sim;
  std::vector<nlohmann::json> Events;

  // Drops the events of an earlier run, so Codes and AdvertResults tell of the latest run alone.
  // The simulator reads its settings when it is made, so a test changes HostSettings before this
  // call.
  void Begin(AdsAnswer answer) {
    Events.clear();
    Sim = std::make_unique<HostSimulator>(*Eng, *Messages, answer);
    engine::HostActivity::Install(Sim.get());
    engine::Trace::SetSink([this](const nlohmann::json& e) { Events.push_back(e); });
  }
  // Undoes Begin in reverse: the trace sink captures this and the host slot holds a bare pointer
  // to Sim, so both are cleared before Sim goes. Sim was built on Eng and Messages, so it goes
  // before the base takes those down.
  void TearDown() override {
    engine::Trace::SetSink(nullptr);
    engine::HostActivity::Install(nullptr);
    Sim.reset();
    HostFixture::TearDown();
  }
  // Keeps the traced order, so one comparison checks the outcomes, their sequence and that no
  // further advert was shown.
  std::vector<std::string> AdvertResults() const {
    std::vector<std::string> out;
    for (const auto& e : Events)
      if (e["type"] == "host_advert")
        out.push_back(e["kind"].get<std::string>() + " " + e["result"].get<std::string>());
    return out;
  }
  std::vector<int> Codes() const {
    std::vector<int> out;
    for (const auto& e : Events)
      if (e["type"] == "host") out.push_back(e["code"].get<int>());
    return out;
  }
};

constexpr double Frame = 0.125;  // exact in binary, so the advert's seconds run out on a known frame

TEST_F(Simulator, WatchedAdvertPaysOutOnTheMainThreadInTheSameFrameEveryRun) {
  std::vector<std::uint64_t> payFrames;
  for (int run = 0; run < 2; ++run) {
    // The test framework has already run SetUp, so each run tears that world down and builds a new
    // one; the last is left for the framework's own TearDown.
    TearDown();
    SetUp();
    Begin(AdsAnswer::Watch);
    GoogleMobileAdsController2& gate = MakeGate();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::uint64_t paidAt = 0;
    gate.SetADBuy([&] {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      paidAt = Eng->Time().FrameCount();
    });
    ASSERT_TRUE(Sim->Advert());
    EXPECT_EQ(Sim->Advert()->Type, SimulatedAdvert::Kind::Rewarded);
    EXPECT_EQ(Sim->Advert()->Choices, (std::vector<std::string>{"watch", "close"}));
    // Forty frames are 5 s, well over the 26 frames expected, so a reward that never comes fails
    // the check below instead of hanging the test.
    for (int i = 0; i < 40 && paidAt == 0; ++i) Step(Frame);
    EXPECT_NE(paidAt, 0u);
    EXPECT_FALSE(Sim->Advert());
    EXPECT_EQ(Sim->RewardsReported(), 1);
    payFrames.push_back(paidAt);
  }
  // 3 s of advert at 0.125 s a frame end in frame 24; the reward runs two dispatcher passes later.
  EXPECT_EQ(payFrames[0], 26u);
  EXPECT_EQ(payFrames[1], payFrames[0]);
  // Begin emptied the events for the second run, so one request is expected here, not two.
  EXPECT_EQ(Codes(), (std::vector<int>{16}));
  EXPECT_EQ(AdvertResults(), (std::vector<std::string>{"rewarded shown", "rewarded watched"}));
}

TEST_F(Simulator, DeclinedAdvertNeverPays) {
  Begin(AdsAnswer::Decline);
  GoogleMobileAdsController2& gate = MakeGate();
  int runs = 0;
  gate.SetADBuy([&] { ++runs; });
  // 50 frames are 6.25 s, longer than the 3 s advert and the passes a reward takes, so a payment
  // would have shown by now.
  for (int i = 0; i < 50; ++i) Step(Frame);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(gate.buyAction);  // still stored: a later watched advert pays it
  EXPECT_EQ(AdvertResults(), (std::vector<std::string>{"rewarded shown", "rewarded closed"}));
}

TEST_F(Simulator, AskWaitsForThePlayersChoice) {
  Begin(AdsAnswer::Ask);
  GoogleMobileAdsController2& gate = MakeGate();
  int runs = 0;
  gate.SetADBuy([&] { ++runs; });
  for (int i = 0; i < 50; ++i) Step(Frame);
  ASSERT_TRUE(Sim->Advert());  // time is up, the choice is still open
  EXPECT_EQ(Sim->Advert()->SecondsLeft, 0.0f);
  // An answer outside the advert's choices is turned down and leaves it open, so the close that
  // follows still works.
  EXPECT_FALSE(Sim->Choose("skip"));
  EXPECT_TRUE(Sim->Choose("close"));
  for (int i = 0; i < 5; ++i) Step(Frame);
  EXPECT_EQ(runs, 0);

  gate.SetADBuy([&] { ++runs; });
  Step(Frame);
  EXPECT_TRUE(Sim->Choose("watch"));  // watching: it pays when the time is up
  // One frame before the choice and 20 after it make 21 * 0.125 = 2.625 s, short of the 3 s; the
  // next 20 pass the end and leave room for the dispatcher.
  for (int i = 0; i < 20; ++i) Step(Frame);
  EXPECT_EQ(runs, 0);
  for (int i = 0; i < 20; ++i) Step(Frame);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(Sim->Choose("watch"));
}

TEST_F(Simulator, AskedAdvertCollectsOnlyOnceItsCountdownIsOverAndCarriesItsPurpose) {
  // SetUp writes fresh settings for each test, so this change needs no undoing.
  game::HostSettings::Current().RewardedAdvertSeconds = 1.0f;
  Begin(AdsAnswer::Ask);
  EXPECT_EQ(Sim->RewardedSeconds, 1.0f);  // the setting in force when the simulator was made
  GoogleMobileAdsController2& gate = MakeGate();
  int runs = 0;
  // Noted before SetADBuy, because the advert opens inside that call and takes the purpose with
  // it.
  game::NoteAdvertPurpose("Advert/UnlockUpgrade/Jetpack");
  gate.SetADBuy([&] { ++runs; });
  ASSERT_TRUE(Sim->Advert());
  EXPECT_EQ(Sim->Advert()->Purpose, "Advert/UnlockUpgrade/Jetpack");
  EXPECT_FALSE(Sim->Advert()->Collectable());
  for (int i = 0; i < 8; ++i) Step(Frame);  // exactly the second
  ASSERT_TRUE(Sim->Advert());
  EXPECT_TRUE(Sim->Advert()->Collectable());
  EXPECT_TRUE(Sim->Choose("watch"));  // collected at once
  EXPECT_FALSE(Sim->Advert());
  for (int i = 0; i < 3; ++i) Step(Frame);
  EXPECT_EQ(runs, 1);

  // A purpose belongs to one request: the next advert names none.
  gate.SetADBuy([&] { ++runs; });
  ASSERT_TRUE(Sim->Advert());
  EXPECT_EQ(Sim->Advert()->Purpose, "");
  EXPECT_EQ(Sim->Advert()->Number, 2);
}

TEST_F(Simulator, OpensOnlyWebLinksAndOnlyThroughTheSystemBrowser) {
  Begin(AdsAnswer::Ask);
  EXPECT_FALSE(Sim->OpenLink("https://example.org/app"));  // no browser installed
  std::vector<std::string> opened;
  engine::SystemBrowser::Install([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  for (const char* url : {"https://example.org/app", "HTTP://example.org"}) EXPECT_TRUE(Sim->OpenLink(url)) << url;
  // Refused in turn: two other schemes, an address with no host, a space, a line break, and a
  // character before the scheme.
  for (const char* url :
       {"file:///etc/passwd", "javascript:alert(1)", "https://", "https://a b", "http://x\n-y", "-https://x"})
    EXPECT_FALSE(Sim->OpenLink(url)) << url;
  // The callback refers to the local list, so it is removed before the list goes out of scope.
  engine::SystemBrowser::Install(nullptr);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/app", "HTTP://example.org"}));
}

TEST_F(Simulator, InterstitialShowsBrieflyAndOtherCodesAreLogged) {
  Begin(AdsAnswer::Watch);
  game::SendToAndroid::Instance().SendToAndroidWithItemInfo(4);
  game::SendToAndroid::Instance().SendToAndroidWithItemInfo(17);
  ASSERT_TRUE(Sim->Advert());
  EXPECT_EQ(Sim->Advert()->Type, SimulatedAdvert::Kind::Interstitial);
  EXPECT_EQ(Sim->Advert()->Choices, (std::vector<std::string>{"close"}));
  // 16 frames are 2 s, by which time the interstitial has closed without a choice being made.
  for (int i = 0; i < 16; ++i) Step(Frame);
  EXPECT_FALSE(Sim->Advert());
  game::SendToAndroid::CallHostItemInfo(53);
  EXPECT_TRUE(Logged("Host: code 4"));
  EXPECT_TRUE(Logged("Host: code 53"));
  EXPECT_EQ(Codes(), (std::vector<int>{4, 17, 53}));
  EXPECT_EQ(AdvertResults(), (std::vector<std::string>{"interstitial shown", "interstitial finished"}));
  EXPECT_EQ(Sim->RewardsReported(), 0);
}

// A page's host: it shows no adverts, so the stand-in plays them in front of it, and hands it
// everything else.
struct PageHost final : engine::HostActivity {
  std::vector<std::string> Calls;
  bool ItemInfo(int item) override {
    Calls.push_back("code " + std::to_string(item));
    return true;
  }
  bool StatisticInfo(int a, int b) override {
    Calls.push_back("statistic " + std::to_string(a) + " " + std::to_string(b));
    return true;
  }
  void RequestOrientation(engine::ScreenOrientation o) override {
    Calls.push_back(o == engine::ScreenOrientation::LandscapeLeft ? "landscape" : "portrait");
  }
  // Accepts whatever it is given, so a refused link can only have been stopped by the simulator.
  bool OpenLink(const std::string& url) override {
    Calls.push_back("open " + url);
    return true;
  }
  std::string ApplicationIdentifier() const override { return "burrak.example.org"; }
  bool ShowsAdverts() const override { return false; }
};

TEST_F(Simulator, InFrontOfAPageItPlaysTheAdvertsAndPassesEverythingElseOn) {
  Begin(AdsAnswer::Watch);
  PageHost page;
  Sim->SetForward(&page);
  int paid = 0;
  MakeGate().SetADBuy([&paid] { ++paid; });
  game::SendToAndroid::CallHostItemInfo(52);
  Sim->StatisticInfo(180, 180);
  Sim->RequestOrientation(engine::ScreenOrientation::LandscapeLeft);
  EXPECT_TRUE(Sim->OpenLink("https://example.org/app"));
  EXPECT_FALSE(Sim->OpenLink("javascript:alert(1)"));  // refused before the page sees it
  for (int i = 0; i < 40; ++i) Step(Frame);
  EXPECT_EQ(paid, 1);  // the reward is reachable without an ad network
  // The rewarded request's code 16 is absent: the simulator kept it and played the advert itself.
  EXPECT_EQ(page.Calls,
            (std::vector<std::string>{"code 52", "statistic 180 180", "landscape", "open https://example.org/app"}));
  EXPECT_EQ(Sim->ApplicationIdentifier(), "burrak.example.org");
}

}  // namespace
