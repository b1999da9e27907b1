// Device tiers, quality level and render resolution: the classification by name fragments, the
// first-run choice, the design size and the one-pixel width step, with the examples worked out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_names.h"
#include "game/device/device_command.h"
#include "game/device/device_tiers.h"

namespace {

// One row holds the arguments of ClassifyDevice and the flags it should set. The three flags are
// judged separately, so a row may expect two of them at once, or none.
struct TierCase {
  const char* Model;
  const char* Gpu;
  bool Instancing;
  bool Android;
  bool High, Mid, Old;
};

// The tests of this class run once per row of the list instantiated under Names.
class ClassifyDeviceTest : public ::testing::TestWithParam<TierCase> {};

// Each check prints the model and GPU, because the three comparisons are non-fatal and a failing
// flag has to be traced back to its row.
TEST_P(ClassifyDeviceTest, SetsTheFlagsOfItsLists) {
  const TierCase& c = GetParam();
  const game::DeviceTiers t = game::ClassifyDevice(c.Model, c.Gpu, c.Instancing, c.Android);
  EXPECT_EQ(t.HighEndModels, c.High) << c.Model << " / " << c.Gpu;
  EXPECT_EQ(t.MidEndModels, c.Mid) << c.Model << " / " << c.Gpu;
  EXPECT_EQ(t.isOldAndCheapDevice, c.Old) << c.Model << " / " << c.Gpu;
}

// The rows pin down which fragment decides when several could match. "Mali-G710 MP7" and
// "Mali-G715" both contain "G71", yet the first is high-end and the second mid-range, so the
// longer name must win over the shorter fragment. Missing instancing sets the old flag without
// clearing the others: the Adreno 650 stays high-end and becomes old as well, and plain llvmpipe
// becomes old through it alone.
INSTANTIATE_TEST_SUITE_P(
    Names, ClassifyDeviceTest,
    ::testing::Values(
        TierCase{"SM-G975F", "Adreno (TM) 640", true, true, true, false, false},
        TierCase{"SM-A125F", "Mali-G52 MC2", true, true, false, false, true},  // any unlisted Mali
        TierCase{"SM-G973F", "Mali-G76 MP12", true, true, false, true, false},
        TierCase{"Pixel 7", "Mali-G710 MP7", true, true, true, false, false},
        TierCase{"Pixel 8", "Mali-G715", true, true, false, true, false},  // contains "G71"
        TierCase{"X", "Mali-G720 MC7", true, true, false, true, false},    // contains "G72"
        TierCase{"X", "Mali-G78 MP20", true, true, true, false, false},
        TierCase{"X", "Adreno (TM) 506", true, true, false, false, true},
        TierCase{"X", "Adreno (TM) 650", false, true, true, false, true},  // both flags: no instancing
        TierCase{"iPhone14,2", "Apple A15 GPU", true, false, true, false, false},
        TierCase{"iPad8,1", "Apple A12X GPU", true, false, true, false, false},
        TierCase{"iPhone5,2", "PowerVR SGX 543", true, false, false, false, true},  // the model, not PowerVR
        TierCase{"X", "PowerVR Rogue GE8320", true, true, false, false, true},      // every PowerVR on Android
        TierCase{"X", "PowerVR Rogue GE8320", true, false, false, false, false},    // but not elsewhere
        TierCase{"SM-S901B", "Samsung Xclipse 920", true, true, true, false, false},
        TierCase{"PC", "llvmpipe (LLVM 15.0.6, 256 bits)", true, false, false, false, false},
        TierCase{"PC", "llvmpipe", false, false, false, false, true},
        TierCase{"X", "adreno (tm) 640", true, true, false, false, false}),  // the tests are case-sensitive
    [](const ::testing::TestParamInfo<TierCase>& c) {
      // GoogleTest wants unique names made of letters, digits and underscores, so the free text
      // goes through CaseIdentifier. Instancing and platform have to be part of the name: the two
      // "PowerVR Rogue GE8320" rows share model and GPU and differ in the Android flag alone.
      return testsupport::CaseIdentifier(std::string(c.param.Model) + " " + c.param.Gpu + " " +
                                         (c.param.Instancing ? "instancing" : "no instancing") +
                                         (c.param.Android ? " Android" : ""));
    });

// The braces give the flags in the order high, mid, old. With no stored level, {true, false, true}
// gives 2, because high-end is asked before old. A mid-range device and one without flags both end
// at 1. The last two lines use a stored level that contradicts the tiers, which shows that the
// tiers are then ignored.
TEST(ChooseQualityLevelTest, HighEndWinsThenOldAndCheapThenOneAndAStoredLevelDecidesAlone) {
  EXPECT_EQ(game::ChooseQualityLevel(std::nullopt, {true, false, true}), 2);
  EXPECT_EQ(game::ChooseQualityLevel(std::nullopt, {false, false, true}), 0);
  EXPECT_EQ(game::ChooseQualityLevel(std::nullopt, {false, true, false}), 1);
  EXPECT_EQ(game::ChooseQualityLevel(std::nullopt, {}), 1);
  EXPECT_EQ(game::ChooseQualityLevel(0, {true, false, false}), 0);
  EXPECT_EQ(game::ChooseQualityLevel(2, {false, false, true}), 2);
}

// The high tier is bounded by 1920x1080, and each side is the smaller of its bound and the screen
// width. At width 1500 the result is 1500x1080; at width 1000 the height drops to 1000 too. Other
// devices have a height bound of 720, so width 1000 leaves 720 and width 700 gives 700.
TEST(DesignSizeTest, BothBoundsCompareAgainstTheScreenWidth) {
  const game::DeviceTiers high{true, false, false}, other{};
  EXPECT_EQ(game::DesignSize(high, 2400).Width, 1920);
  EXPECT_EQ(game::DesignSize(high, 2400).Height, 1080);
  EXPECT_EQ(game::DesignSize(high, 1500).Width, 1500);
  EXPECT_EQ(game::DesignSize(high, 1500).Height, 1080);
  EXPECT_EQ(game::DesignSize(high, 1000).Height, 1000);  // the width, not 1080
  EXPECT_EQ(game::DesignSize(other, 1000).Width, 1000);
  EXPECT_EQ(game::DesignSize(other, 1000).Height, 720);
  EXPECT_EQ(game::DesignSize(other, 700).Height, 700);
}

// ScaleW and ScaleH are what the state holds after one call on an empty state; they stay 0 where
// Applied is false.
struct ScaleCase {
  int DesignW, DesignH, DisplayW, DisplayH;
  bool Applied;
  int ScaleW, ScaleH;
};

class DesignContentScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// The state starts empty for each row, so this covers the first calculation and not the one-pixel
// step of later calls.
TEST_P(DesignContentScaleTest, ChoosesTheResolution) {
  const ScaleCase& c = GetParam();
  game::ContentScale state;
  EXPECT_EQ(game::DesignContentScale(state, c.DesignW, c.DesignH, c.DisplayW, c.DisplayH), c.Applied);
  EXPECT_EQ(state.ScaleWidth, c.ScaleW);
  EXPECT_EQ(state.ScaleHeight, c.ScaleH);
}

// A display wider than the design keeps the design height: 720 * 2400 / 1080 = 1600, then one
// pixel is added. A taller one keeps the design width: 1280 * 1440 / 1920 = 960 for the height,
// and the width becomes 1281. The result is dropped when it isn't smaller than the display:
// 1920x1080 on 2400x1080 works out at a width of 2400, which is the display's own.
INSTANTIATE_TEST_SUITE_P(Examples, DesignContentScaleTest,
                         ::testing::Values(ScaleCase{1280, 720, 2400, 1080, true, 1601, 720},  // 1600 widened, +1
                                           ScaleCase{1280, 720, 1600, 720, false, 0, 0},       // not below the display
                                           ScaleCase{1920, 1080, 2560, 1440, true, 1921, 1080},  // equal ratios
                                           ScaleCase{1920, 1080, 2400, 1080, false, 0, 0},
                                           ScaleCase{1280, 720, 1920, 1440, true, 1281, 960},  // taller display
                                           ScaleCase{1280, 720, 0, 0, false, 0, 0}));          // no display yet

// The state remembers the size, so a repeated call changes the width by one pixel instead of
// calculating again, and still returns true. Code that compares widths has to accept both 1600 and
// 1601 here.
TEST(DesignContentScaleTest, EveryLaterCallMovesTheWidthByOnePixel) {
  game::ContentScale state;
  ASSERT_TRUE(game::DesignContentScale(state, 1280, 720, 2400, 1080));
  EXPECT_EQ(state.ScaleWidth, 1601);
  ASSERT_TRUE(game::DesignContentScale(state, 1280, 720, 2400, 1080));
  EXPECT_EQ(state.ScaleWidth, 1600);  // odd goes down
  ASSERT_TRUE(game::DesignContentScale(state, 1280, 720, 2400, 1080));
  EXPECT_EQ(state.ScaleWidth, 1601);  // even goes up
  // A state with a height but no width counts as already calculated. The call returns false and
  // leaves the width at 0, although an empty state would get 1601 from the same arguments.
  game::ContentScale heightOnly{0, 500};
  EXPECT_FALSE(game::DesignContentScale(heightOnly, 1280, 720, 2400, 1080));
  EXPECT_EQ(heightOnly.ScaleWidth, 0);
}

// One query runs through the whole chain: tiers, level, design size, then content scale. 2560x1440
// on a high-end GPU gives the design 1920x1080, the ratios are equal, and the extra pixel makes
// 1921x1080.
TEST(EvaluateDeviceTest, ReportsTheTiersTheLevelAndTheResolutionRenderedAt) {
  game::DeviceQuery q;
  q.Model = "SM-G975F";
  q.Gpu = "Adreno (TM) 640";
  q.Android = true;
  q.ScreenWidth = 2560;
  q.ScreenHeight = 1440;
  nlohmann::json j = game::EvaluateDevice(q);
  EXPECT_TRUE(j["HighEndModels"]);
  EXPECT_EQ(j["QualityLevel"], 2);
  EXPECT_EQ(j["scaleWidth"], 1921);
  EXPECT_EQ(j["RenderWidth"], 1921);
  EXPECT_EQ(j["RenderHeight"], 1080);

  // The query is reused, so model and platform stay as they were. The scaled width would be 720 *
  // 1600 / 720 = 1600, equal to the screen, so no scale is set and the render size comes from the
  // screen: 1600 * 3 / 4 = 1200 and 720 * 3 / 4 = 540.
  q.Gpu = "Mali-G52";
  q.ScreenWidth = 1600;
  q.ScreenHeight = 720;
  j = game::EvaluateDevice(q);
  EXPECT_EQ(j["QualityLevel"], 0);
  EXPECT_EQ(j["scaleWidth"], 0);
  // Level 0 renders at three quarters of the screen.
  EXPECT_EQ(j["RenderWidth"], 1200);
  EXPECT_EQ(j["RenderHeight"], 540);

  // The GPU is still the Mali-G52 that gave level 0 above, so the 2 comes from the stored 9, cut
  // to the last index of the list.
  q.StoredLevel = 9;  // the engine's list has three levels: what it takes is what is reported
  EXPECT_EQ(game::EvaluateDevice(q)["QualityLevel"], 2);
}

// Runs the command as main would and returns its exit code, with standard output in out. The
// arguments are taken by value because argv points into their characters, which must stay writable
// and alive during the call. The array has no closing null pointer, so the count is its one bound.
// Standard error is captured and dropped to keep expected complaints out of the test log.
int RunCommand(std::vector<std::string> args, std::string& out) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int rc = game::RunDeviceCommand(static_cast<int>(argv.size()), argv.data());
  out = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  return rc;
}

TEST(DeviceCommandTest, ReadsUnderscoresAsSpacesAndEndsWithOneJsonLine) {
  std::string out;
  ASSERT_EQ(RunCommand({"device", "--model", "SM-G973F", "--gpu", "Mali-G76_MP12", "--android", "--screen", "2400x1080",
                        "--first-run"},
                       out),
            0);
  // The search starts at size - 2 to skip the newline that ends the output, and so finds the one
  // before the last line. For "a\n{}\n", of size 5, it starts at index 3, finds index 1 and cuts
  // from 2. If there is a single line, npos + 1 wraps to 0 and the whole text is taken.
  const std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
  const nlohmann::json j = nlohmann::json::parse(last);
  EXPECT_TRUE(j["MidEndModels"]);
  EXPECT_EQ(j["QualityLevel"], 1);
  EXPECT_EQ(j["scaleWidth"], 1601);
  EXPECT_EQ(j["scaleHeight"], 720);
  EXPECT_EQ(j["RenderWidth"], 1601);
  EXPECT_NE(out.find("gpu: Mali-G76 MP12"), std::string::npos);

  // Without instancing the iPhone carries both the high and the old flag, which would choose level
  // 2 on a first run; the stored level 1 overrides that.
  ASSERT_EQ(
      RunCommand({"device", "--model", "iPhone12,1", "--gpu", "Apple", "--no-instancing", "--stored-level", "1"}, out),
      0);
  const nlohmann::json k = nlohmann::json::parse(out.substr(out.rfind('\n', out.size() - 2) + 1));
  EXPECT_TRUE(k["HighEndModels"]);
  EXPECT_TRUE(k["isOldAndCheapDevice"]);
  EXPECT_EQ(k["QualityLevel"], 1);
}

// Exit code 2 stands for unusable arguments: a missing model, a screen that isn't width x height,
// and an unknown option.
TEST(DeviceCommandTest, RejectsWhatItCannotRead) {
  std::string out;
  EXPECT_EQ(RunCommand({"device", "--gpu", "Mali"}, out), 2);  // no model
  EXPECT_EQ(RunCommand({"device", "--model", "M", "--gpu", "G", "--screen", "wide"}, out), 2);
  // Both options are accepted on their own in the test above; together they contradict each other,
  // since a first run has no stored level.
  EXPECT_EQ(RunCommand({"device", "--model", "M", "--gpu", "G", "--first-run", "--stored-level", "1"}, out), 2);
  EXPECT_EQ(RunCommand({"device", "--model", "M", "--gpu", "G", "--frobnicate"}, out), 2);
}

}  // namespace
