/*
 * Tests the holder of the ad settings: its defaults, the interval it derives from them, the
 * orientation text, and calls made by name. UpdateAdsFrequency reads the ad text, the banned text
 * and the two region names, then writes time_interval and sends the host one pair of statistics,
 * so the fields must be filled before the call. Calls through Messages are accepted at once but
 * take effect in the next Step.
 */
#include "host_fixture.h"

namespace {

using game::ExampleVi;

struct SettingsHolder : hosttest::HostFixture {};

TEST_F(SettingsHolder, FreshHolderHasTheCodeDefaults) {
  ExampleVi& vi = MakeSettings();
  EXPECT_EQ(vi.adCounttype, "6");
  EXPECT_EQ(vi.time_interval, 15);
  EXPECT_EQ(vi.totalcityname, "BeijingXiamenChengdu");
  EXPECT_EQ(vi.selfcityregionname0, "xxx");
  EXPECT_EQ(vi.selfcityregionname1, "xxx");
  EXPECT_EQ(vi.urlJsonString, "xdsd");
  EXPECT_EQ(vi.BanCityList, (std::vector<std::string>{"北京", "厦门", "成都"}));
  EXPECT_EQ(ExampleVi::_instance.Get(), &vi);
}

struct FrequencyCase {
  std::string AdCount;
  std::string Banned;
  std::string Region0;
  std::string Region1;
  int Interval;
  int Statistic;  // sent twice
};

TEST_F(SettingsHolder, AdsFrequencyFollowsTheFirstTestThatHolds) {
  // A "6" in the ad text or a region found in the banned text gives 360. After that the digits are
  // tried from 5 down to 0, and without a digit the result is 120. "true54" with regions "a" and
  // "b" has no "6" and no banned region, so its "5" gives 300. Those with "5" as the deciding
  // digit send 120 twice, the others 180.
  const std::vector<FrequencyCase> cases = {
      {"true6", "BeijingXiamen", "Shenzhen", "深圳市", 360, 180},
      {"true5", "BeijingXiamen", "Xiamen", "深圳市", 360, 180},  // banned region wins over the digit
      {"true5", "BeijingXiamen", "Shenzhen", "Beijing", 360, 180},
      {"true5", "BeijingXiamen", "Shenzhen", "深圳市", 300, 120},
      {"56", "", "a", "b", 360, 180},  // an empty banned text contains no name but "6" is there
      {"true4", "", "a", "b", 240, 180},
      {"true3", "", "a", "b", 180, 180},
      {"true2", "", "a", "b", 120, 180},
      {"true1", "", "a", "b", 90, 180},
      {"true0", "", "a", "b", 60, 180},
      {"true54", "", "a", "b", 300, 120},  // "5" is tested before "4"
      {"true", "", "a", "b", 120, 180},
      {"true", "BeijingXiamen", "", "b", 360, 180},  // an empty region name is in every text
  };
  ExampleVi& vi = MakeSettings();
  for (const FrequencyCase& c : cases) {
    Host.Statistics.clear();
    vi.adCounttype = c.AdCount;
    vi.totalcityname = c.Banned;
    vi.selfcityregionname0 = c.Region0;
    vi.selfcityregionname1 = c.Region1;
    vi.UpdateAdsFrequency();
    EXPECT_EQ(vi.time_interval, c.Interval) << c.AdCount << " / " << c.Region0;
    // The list was cleared for this row, so the comparison also shows that one call sends exactly
    // one pair.
    EXPECT_EQ(Host.Statistics, (std::vector<std::pair<int, int>>{{c.Statistic, c.Statistic}})) << c.AdCount;
  }
  EXPECT_TRUE(Logged("Call Android : 120120"));
  EXPECT_TRUE(Logged("Call Android : 180180"));
}

TEST_F(SettingsHolder, OrientationIsLandscapeOnlyForTextWithLandscape) {
  ExampleVi& vi = MakeSettings();
  // The word may stand anywhere in the text. Landscape and portrait rows alternate at first, so a
  // portrait result must really undo the landscape before it.
  const std::vector<std::pair<std::string, engine::ScreenOrientation>> cases = {
      {"landscape", engine::ScreenOrientation::LandscapeLeft},
      {"sensorLandscapeLeft", engine::ScreenOrientation::Portrait},  // case-sensitive
      {"set landscape please", engine::ScreenOrientation::LandscapeLeft},
      {"portrait", engine::ScreenOrientation::Portrait},
      {"", engine::ScreenOrientation::Portrait},
  };
  for (const auto& [text, expected] : cases) {
    vi.setOrienTation(text);
    EXPECT_EQ(vi.Orientation, expected) << text;
    EXPECT_EQ(Host.Orientations.back(), expected) << text;
  }
}

TEST_F(SettingsHolder, HostCallsByNameRunOnTheMainThreadAtTheNextFrame) {
  ExampleVi& vi = MakeSettings();
  EXPECT_TRUE(Messages->Send("ExampleVi", "setOrienTation", std::string("landscape")));
  // Send returned true because the call was accepted; nothing has run yet.
  EXPECT_EQ(vi.Orientation, engine::ScreenOrientation::Portrait);
  Step();
  EXPECT_EQ(vi.Orientation, engine::ScreenOrientation::LandscapeLeft);

  // The calls that change nothing are accepted.
  const std::string before = vi.adCounttype + vi.selfcityregionname0 + vi.selfcityregionname1;
  EXPECT_TRUE(Messages->Send("ExampleVi", "set233GameEnv", std::string("x")));
  EXPECT_TRUE(Messages->Send("ExampleVi", "showControlRewardedAds", 3));
  EXPECT_TRUE(Messages->Send("ExampleVi", "sendToAndroid", 4));
  EXPECT_TRUE(Messages->Send("ExampleVi", "showRewaredSuccess"));
  Step();
  // The calls carried a text, a number or nothing, and none of them altered the settings or, as
  // the next check shows, sent an item to the host.
  EXPECT_EQ(vi.adCounttype + vi.selfcityregionname0 + vi.selfcityregionname1, before);
  EXPECT_TRUE(Host.Items.empty());
  // The name must match exactly. The method is spelled setOrienTation, so this one is refused at
  // once.
  EXPECT_FALSE(Messages->Send("ExampleVi", "SetOrientation"));
}

}  // namespace
