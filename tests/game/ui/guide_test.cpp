// The first-run guide through a whole first game: each step comes in its turn and says what to
// do with the input in use, the first save ends it, and it never shows again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_kit.h"
#include "engine/services/services.h"
#include "game/ui/guide_panel.h"
#include "ui_fixture.h"

namespace {

using game::GuidePanel;
using Step = GuidePanel::Step;

class Guide : public testsupport::UiFixture {
protected:
  GuidePanel& Panel() { return GuidePanel::Inst(); }
  void Frames(int n = 2) {
    for (int i = 0; i < n; ++i) Step();
  }
  std::vector<std::string> Steps() const {
    std::vector<std::string> out;
    for (const nlohmann::json& e : Of("guide")) out.push_back(e.value("step", ""));
    return out;
  }
};

TEST_F(Guide, WalksThroughTheFirstGameAndEndsAtTheFirstSaveForGood) {
  ASSERT_TRUE(BeginGame());
  Game->Input().SetTouchControlsShown(false);  // a desktop with mouse and keys
  Frames();
  EXPECT_TRUE(Panel().IsShown());
  EXPECT_TRUE(Panel().MarkerShown());
  EXPECT_EQ(Panel().CurrentStep(), Step::DigHere);
  EXPECT_EQ(Panel().LinePhrase(), "Guide/DigHere/Keys");
  // An ore laid bare in front of the eye: pick it up.
  ASSERT_TRUE(Run("drop Coal 1.5").Ok);
  Frames();
  EXPECT_EQ(Panel().CurrentStep(), Step::PickUp);
  ASSERT_TRUE(Run("pickup Coal").Ok);
  Frames();
  EXPECT_EQ(Panel().CurrentStep(), Step::SellDesk);
  EXPECT_EQ(Panel().TargetPoint().x, Game->Engine().ActiveScene()->FindObject("SellDesk")->GetTransform().Position().x);
  // Behind the sell panel the guide steps aside.
  ASSERT_TRUE(Run("panel Sell open").Ok);
  Frames();
  EXPECT_FALSE(Panel().IsShown());
  ASSERT_TRUE(Run("sell").Ok);
  ASSERT_TRUE(Run("panel Sell close").Ok);
  Frames();
  EXPECT_TRUE(Panel().IsShown());
  EXPECT_EQ(Panel().CurrentStep(), Step::Workbench);
  ASSERT_TRUE(Run("panel Workbench open").Ok);
  Frames();
  ASSERT_TRUE(Run("panel Workbench close").Ok);
  Frames();
  EXPECT_EQ(Panel().CurrentStep(), Step::SaveStation);
  // The line speaks to the pad once the pad is in use, and to the touch controls while they show.
  Game->Input().FeedPadButton(engine::PadButton::DPadUp, true);
  Frames();
  EXPECT_EQ(Panel().LinePhrase(), "Guide/SaveStation/Pad");
  Game->Input().FeedPadButton(engine::PadButton::DPadUp, false);
  Game->Input().SetTouchControlsShown(true);
  Frames();
  EXPECT_EQ(Panel().LinePhrase(), "Guide/SaveStation/Touch");
  Game->Input().SetTouchControlsShown(false);

  ASSERT_TRUE(Run("save wait").Ok);
  Frames();
  EXPECT_EQ(Panel().CurrentStep(), Step::Done);
  EXPECT_FALSE(Panel().IsShown());
  EXPECT_EQ(Steps(), (std::vector<std::string>{"PickUp", "SellDesk", "Workbench", "SaveStation", "Done"}));
  EXPECT_EQ(engine::Services::Get().Prefs().GetInt(GuidePanel::DonePreference, 0), 1);

  // A new game on the same installation: no guide.
  ASSERT_TRUE(BeginGame());
  Frames();
  EXPECT_EQ(Panel().CurrentStep(), Step::Done);
  EXPECT_FALSE(Panel().IsShown());
  EXPECT_TRUE(Steps().empty());
}

TEST_F(Guide, ASaveAtAnyStepOrTheSkipButtonEndsIt) {
  ASSERT_TRUE(BeginGame());
  Frames();
  ASSERT_EQ(Panel().CurrentStep(), Step::DigHere);
  ASSERT_TRUE(Run("save wait").Ok);
  Frames();
  EXPECT_EQ(Panel().CurrentStep(), Step::Done);

  engine::Services::Get().Prefs().SetInt(GuidePanel::DonePreference, 0);
  ASSERT_TRUE(BeginGame());
  Frames();
  ASSERT_TRUE(Panel().IsShown());
  ASSERT_TRUE(Click("GuidePanel/m_SkipBtn").Ok);
  EXPECT_EQ(Panel().CurrentStep(), Step::Done);
  EXPECT_FALSE(Panel().IsShown());
  EXPECT_EQ(engine::Services::Get().Prefs().GetInt(GuidePanel::DonePreference, 0), 1);

  // F1 skips it too; and a continued game was saved before, so it never shows there.
  engine::Services::Get().Prefs().SetInt(GuidePanel::DonePreference, 0);
  ASSERT_TRUE(BeginGame());
  Frames();
  Game->Input().FeedKey(engine::Key::F1, true);
  Frames();
  Game->Input().FeedKey(engine::Key::F1, false);
  EXPECT_EQ(Panel().CurrentStep(), Step::Done);
  ASSERT_TRUE(Run("save wait").Ok);
  engine::Services::Get().Prefs().SetInt(GuidePanel::DonePreference, 0);
  ASSERT_TRUE(BeginGame(true));
  Frames();
  EXPECT_EQ(Panel().CurrentStep(), Step::Done);
  EXPECT_FALSE(Panel().IsShown());
}

}  // namespace
