/*
 * Tests when an interstitial request reaches the host, seen as item code 17, and when a stored
 * reward action runs. MakeGate and MakeSettings build the two objects; ShowAd reads the settings
 * and its own timer, and the fake host lists the codes it receives. Success is reported by name
 * from another thread, but the action runs on the main thread in a later Step, so the tests
 * advance frames between the report and the check.
 */
#include <algorithm>
#include <atomic>
#include <thread>

#include "game/host/send_to_android.h"
#include "host_fixture.h"

namespace {

using game::ExampleVi;
using game::GoogleMobileAdsController2;

struct AdGate : hosttest::HostFixture {
  int Count(int code) const { return static_cast<int>(std::count(Host.Items.begin(), Host.Items.end(), code)); }
};

// One set of inputs for ShowAd. The rows refused for a text use a timer of 100, far past the
// interval, so time cannot be what stopped them.
struct GateCase {
  const char* Name;
  std::string AppId;
  std::string AdCount;
  std::string Region0;
  std::string Region1;
  float Timer;
  bool Passes;
};

TEST_F(AdGate, InterstitialGateStopsAtTheFirstNo) {
  // The rows rely on the holder's defaults for the banned text, "BeijingXiamenChengdu", and for
  // the interval, 15. The ad text must contain "true" in lower case, so "true5" passes while "6"
  // and "True" do not. The interval test is strict: 15.0 is refused and 15.001 passes.
  const std::vector<GateCase> cases = {
      {"free region, after the interval", "org.burrak.game", "true", "Shenzhen", "深圳市", 16.0f, true},
      {"lookups not finished: xxx is in no banned text", "org.burrak.game", "true5", "xxx", "xxx", 22.0f, true},
      {"application identifier with meta", "com.meta.burrak", "true", "Shenzhen", "深圳市", 100.0f, false},
      {"the code default 6", "org.burrak.game", "6", "Shenzhen", "深圳市", 100.0f, false},
      {"switch is case-sensitive", "org.burrak.game", "True", "Shenzhen", "深圳市", 100.0f, false},
      {"first region banned", "org.burrak.game", "true", "Xiamen", "深圳市", 100.0f, false},
      {"second region banned", "org.burrak.game", "true", "Shenzhen", "Chengdu", 100.0f, false},
      {"an empty region name is in every text", "org.burrak.game", "true", "", "深圳市", 100.0f, false},
      {"exactly at the interval", "org.burrak.game", "true", "Shenzhen", "深圳市", 15.0f, false},
      {"just past the interval", "org.burrak.game", "true", "Shenzhen", "深圳市", 15.001f, true},
  };
  GoogleMobileAdsController2& gate = MakeGate();
  ExampleVi& settings = MakeSettings();
  for (const GateCase& c : cases) {
    // One gate and one holder serve the whole table, so a row sets each of its inputs anew and
    // starts with an empty list.
    Host.Items.clear();
    Host.AppId = c.AppId;
    settings.adCounttype = c.AdCount;
    settings.selfcityregionname0 = c.Region0;
    settings.selfcityregionname1 = c.Region1;
    gate.Timer = c.Timer;
    gate.ShowAd();
    EXPECT_EQ(Count(17), c.Passes ? 1 : 0) << c.Name;
    // A request that passes restarts the timer at 0. A refused one leaves it untouched and so does
    // not delay the next ad.
    EXPECT_EQ(gate.Timer, c.Passes ? 0.0f : c.Timer) << c.Name;
  }
}

TEST_F(AdGate, SecondRequestWithinTheIntervalSendsNothing) {
  GoogleMobileAdsController2& gate = MakeGate();
  ExampleVi& settings = MakeSettings();
  settings.adCounttype = "true";
  EXPECT_EQ(gate.Timer, 22.0f);
  gate.ShowAd();  // the first request after start passes at once with the default 15 s
  EXPECT_EQ(Count(17), 1);
  EXPECT_TRUE(Logged("Call Android : 17"));
  for (int i = 0; i < 14 * 10; ++i) Step(0.1);  // 14 s of game time
  gate.ShowAd();
  EXPECT_EQ(Count(17), 1);
  // 14 s and 2 s make 16 s, past the interval of 15. A second of margin on either side keeps the
  // rounding of the 0.1 steps from deciding the result.
  for (int i = 0; i < 2 * 10; ++i) Step(0.1);
  gate.ShowAd();
  EXPECT_EQ(Count(17), 2);
}

TEST_F(AdGate, TimerRunsOnGameTime) {
  GoogleMobileAdsController2& gate = MakeGate();
  Step(0.0);
  gate.Timer = 0.0f;
  Eng->Time().SetTimeScale(0.0f);
  for (int i = 0; i < 10; ++i) Step(0.1);
  EXPECT_EQ(gate.Timer, 0.0f);
  Eng->Time().SetTimeScale(2.0f);
  for (int i = 0; i < 10; ++i) Step(0.1);
  // Ten steps of 0.1 at double speed add 2 s of game time; the tolerance covers the summed float
  // error.
  EXPECT_NEAR(gate.Timer, 2.0f, 1e-4);
}

TEST_F(AdGate, NoSettingsHolderMeansNoInterstitial) {
  GoogleMobileAdsController2& gate = MakeGate();
  // The timer is well past the interval, so the absent holder is what stops the request.
  gate.Timer = 100.0f;
  gate.ShowAd();
  EXPECT_EQ(Count(17), 0);
}

// The host reports success by name, from a thread of its own.
void ReportFromHostThread(engine::HostMessages& messages, const char* operation) {
  std::thread host([&messages, operation] {
    EXPECT_TRUE(messages.Send(GoogleMobileAdsController2::ObjectName, operation, std::string("ok")));
  });
  // Joining makes sure the message is already queued when the test goes on, and that the captured
  // references outlive the thread.
  host.join();
}

TEST_F(AdGate, TwoRequestsAndOneSuccessRunOnlyTheSecondActionOnce) {
  GoogleMobileAdsController2& gate = MakeGate();
  const std::thread::id mainThread = std::this_thread::get_id();
  std::vector<std::string> ran;
  gate.SetADBuy([&] { ran.push_back("first"); });
  gate.SetADBuy([&] {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    ran.push_back("second");
  });
  // Both requests go to the host, although the second action replaces the first in the single
  // slot.
  EXPECT_EQ(Count(16), 2);
  EXPECT_TRUE(Logged("Call Android : 16"));

  ReportFromHostThread(*Messages, "RewardedSuccessAds");
  EXPECT_TRUE(ran.empty());
  Step();  // first dispatcher pass: the reward is queued again
  EXPECT_TRUE(ran.empty());
  Step();  // second pass: it runs
  EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
  // The slot is emptied when the action runs, so the further steps cannot run it again.
  EXPECT_FALSE(gate.buyAction);
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(ran.size(), 1u);
}

TEST_F(AdGate, SuccessWithoutAStoredActionDoesNothing) {
  MakeGate();
  ReportFromHostThread(*Messages, "RewardedSuccessAds");
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_TRUE(Host.Items.empty());
}

TEST_F(AdGate, OtherSlotKeepsTheActionStored) {
  GoogleMobileAdsController2& gate = MakeGate();
  int runs = 0;
  gate.SetADBuy([&] { ++runs; });
  // RewardedSuccessAds runs the action only for index 16. With another index the report is used
  // up, but the action stays for a later one.
  gate.rewardedIndexAD = 17;
  ReportFromHostThread(*Messages, "RewardedSuccessAds");
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(gate.buyAction);
  gate.rewardedIndexAD = 16;
  ReportFromHostThread(*Messages, "RewardedSuccessAds");
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(runs, 1);
}

TEST_F(AdGate, ImmediateVariantRunsAtTheNextPassOnTheMainThreadWithoutTheSlotTest) {
  GoogleMobileAdsController2& gate = MakeGate();
  // Atomic, because a call on the wrong thread would otherwise race with the reads below.
  std::atomic<int> runs{0};
  const std::thread::id mainThread = std::this_thread::get_id();
  gate.SetADBuy([&] {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    ++runs;
  });
  // An index that RewardedSuccessAds would not accept. ADSuccessCallBack ignores it and needs one
  // Step instead of two.
  gate.rewardedIndexAD = 0;
  ReportFromHostThread(*Messages, "ADSuccessCallBack");
  EXPECT_EQ(runs, 0);  // nothing on the host's thread
  Step();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(gate.buyAction);
}

TEST_F(AdGate, ActionThatRequestsAgainKeepsTheNewAction) {
  GoogleMobileAdsController2& gate = MakeGate();
  std::vector<int> ran;
  gate.SetADBuy([&] {
    ran.push_back(1);
    // The action stores its successor while it is running itself. The slot therefore has to be
    // emptied before the call; emptied afterwards, it would lose the new action.
    GoogleMobileAdsController2::_instance->SetADBuy([&] { ran.push_back(2); });
  });
  gate.RewardedSuccessAds("");
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(ran, (std::vector<int>{1}));
  EXPECT_TRUE(gate.buyAction);
  gate.RewardedSuccessAds("");
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(AdGate, RewardReportedAfterTheGateIsGoneIsDropped) {
  GoogleMobileAdsController2& gate = MakeGate();
  int runs = 0;
  gate.SetADBuy([&] { ++runs; });
  ReportFromHostThread(*Messages, "RewardedSuccessAds");
  // The gate goes while its reward is still queued, so the queued work must notice that its target
  // no longer exists.
  Eng->Destroy(&gate.GetGameObject());
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(GoogleMobileAdsController2::_instance);
  EXPECT_FALSE(Messages->Send(GoogleMobileAdsController2::ObjectName, "RewardedSuccessAds"));
}

TEST_F(AdGate, WakingOutsideADebugBuildSwitchesTheLogOff) {
  // Has to be set before MakeGate, since the gate reads it on waking.
  game::HostSettings::Current().DebugBuild = false;
  MakeGate();
  EXPECT_FALSE(engine::Log::IsEnabled());
  game::SendToAndroid::Instance().SendToAndroidWithItemInfo(4);
  EXPECT_FALSE(LoggedContaining("Call Android"));
  EXPECT_EQ(Host.Items, (std::vector<int>{4}));  // the host still hears it
}

TEST_F(AdGate, GateAndSettingsSurviveSceneLoads) {
  Eng->RegisterScene("A", [](engine::Scene&) {});
  Eng->RegisterScene("B", [](engine::Scene&) {});
  // The objects are made while scene A is loaded, so loading B would take them away if they
  // belonged to it.
  ASSERT_TRUE(Eng->LoadScene("A"));
  MakeGate();
  MakeSettings();
  ASSERT_TRUE(Eng->LoadScene("B"));
  Step();
  EXPECT_TRUE(GoogleMobileAdsController2::_instance);
  EXPECT_TRUE(ExampleVi::_instance);
}

TEST_F(AdGate, LogLinesOfTheBridge) {
  game::SendToAndroid::Instance().SendToAndroidWithStatisticInfo(180, 120);
  // The two numbers are written one after the other without a separator.
  EXPECT_TRUE(Logged("Call Android : 180120"));
  EXPECT_EQ(Host.Statistics, (std::vector<std::pair<int, int>>{{180, 120}}));
  EXPECT_TRUE(game::SendToAndroid::CallHostItemInfo(53));
  // The static call reaches the host but writes no line, unlike SendToAndroidWithItemInfo.
  EXPECT_FALSE(LoggedContaining("Call Android : 53"));
  EXPECT_EQ(Host.Items, (std::vector<int>{53}));
  engine::HostActivity::Install(nullptr);  // off the phone, only the line is written
  EXPECT_TRUE(game::SendToAndroid::Instance().SendToAndroidWithItemInfo(0));
  EXPECT_TRUE(Logged("Call Android : 0"));
}

}  // namespace
