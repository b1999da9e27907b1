#include <gtest/gtest.h>

#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/action_bar.h"
#include "game/ui/money_label.h"
#include "game/ui/tips_panel.h"
#include "ui_fixture.h"

namespace {

using game::OreType;
using game::TipsPanel;

class Tips : public testsupport::UiRules {
protected:
  TipsPanel& Panel() { return TipsPanel::Inst(); }
  // Game time of the first "notice" event of that name and state after from.
  double NoticeTime(const std::string& name, bool show, double from) {
    for (const nlohmann::json& e : Of("notice"))
      if (e["name"] == name && e["show"] == show && e["t"].get<double>() >= from) return e["t"].get<double>();
    // No event time is negative, so -1 marks a missing event and makes a comparison with a real
    // time fail.
    return -1.0;
  }
  double Now() { return Engine().Time().Time(); }
};

// The banner starts at y = -500, rests at -350 and leaves towards -150, where it is fully
// transparent.
TEST_F(Tips, QuickPickUpsRestartOneBannerThatHidesTwoSecondsAfterTheLast) {
  Panel().SetPickUpOre(OreType::Coal);
  RunFor(0.2);
  Panel().SetPickUpOre(OreType::Iron);
  RunFor(0.2);
  const double last = Now();
  Panel().SetPickUpOre(OreType::Gold);
  // Each call jumps the banner back to its begin position.
  EXPECT_EQ(Panel().PickUpOreRect().AnchoredPosition, glm::vec2(0, -500));
  EXPECT_EQ(TextOf("TipsPanel/m_OreNameText"), "+ " + Localised("Ore/Gold"));
  RunFor(0.6);
  EXPECT_FLOAT_EQ(Panel().PickUpOreGroup().Alpha, 1.0f);
  EXPECT_FLOAT_EQ(Panel().PickUpOreRect().AnchoredPosition.y, -350.0f);
  RunFor(2.5);
  // The search starts at time 0 to catch a leftover timer. The calls came about 0.4 and 0.2 s
  // before the last one, so their timers would hide the banner 1.6 or 1.8 s after it, outside the
  // tolerance.
  const double hidden = NoticeTime("PickUp", false, 0.0);
  EXPECT_NEAR(hidden - last, 2.0, 0.05);  // only the last call's timer ran out
  EXPECT_EQ(Of("notice").size(), 4u);     // three shown, one hidden
  EXPECT_FLOAT_EQ(Panel().PickUpOreGroup().Alpha, 0.0f);
  EXPECT_FLOAT_EQ(Panel().PickUpOreRect().AnchoredPosition.y, -150.0f);
}

TEST_F(Tips, ANewKindDuringTheFadeOutSlidesInAgainFromTheStart) {
  Panel().SetFindNewOreCG();
  RunFor(2.7);  // 2.5 s shown, then fading out
  // Both bounds are strict: 0.2 s into the fade the banner must be neither fully shown nor gone,
  // or the second call would not interrupt anything.
  EXPECT_LT(Panel().FindNewOreGroup().Alpha, 1.0f);
  EXPECT_GT(Panel().FindNewOreGroup().Alpha, 0.0f);
  Panel().SetFindNewOreCG();
  EXPECT_EQ(Panel().FindNewOreRect().AnchoredPosition, glm::vec2(0, -250));
  RunFor(0.6);  // the old fade-out is gone: the banner is in again
  EXPECT_FLOAT_EQ(Panel().FindNewOreGroup().Alpha, 1.0f);
  EXPECT_FLOAT_EQ(Panel().FindNewOreRect().AnchoredPosition.y, -90.0f);
}

// The first loss alone would end the notice at 1.0 s. The second, at 0.7 s, moves that to 1.7 s,
// so it is still up at 1.4 s and gone at 1.8 s.
TEST_F(Tips, TheOreDestroyedNoticeStaysUpOneSecondAfterTheLastLoss) {
  Panel().SetOreDestroyed();
  RunFor(0.7);
  Panel().SetOreDestroyed();
  RunFor(0.7);
  EXPECT_TRUE(Panel().OreDestroyedShown());
  RunFor(0.4);
  EXPECT_FALSE(Panel().OreDestroyedShown());
}

TEST_F(Tips, SteadyNoticesFollowTheRoleState) {
  Role().SetBattery(Role().MaxBattery() * 0.2f);
  EXPECT_TRUE(Shown("TipsPanel/m_BatteryLow"));
  EXPECT_FALSE(Shown("TipsPanel/m_BatteryCritical"));
  // The two battery notices exclude each other: at 4 % the critical one replaces the low one shown
  // at 20 %.
  Role().SetBattery(Role().MaxBattery() * 0.04f);
  EXPECT_FALSE(Shown("TipsPanel/m_BatteryLow"));
  EXPECT_TRUE(Shown("TipsPanel/m_BatteryCritical"));
  Panel().SetInventoryFull(true);
  EXPECT_TRUE(Shown("TipsPanel/m_InventoryFull"));
}

TEST_F(Tips, ShownNoticesLeaveTheDepthReadoutAndEachOtherReadable) {
  // The most that can be up at once: both banners, the bag-full notice and a battery notice.
  Panel().SetInventoryFull(true);
  // Set on the panel itself, so the notice appears without draining the role's battery.
  Panel().SetBatteryLow(true);
  Panel().SetFindNewOreCG();
  Panel().SetPickUpOre(OreType::Gold);
  RunFor(0.6);  // both banners slid in
  const std::vector<std::string> shown = {"HudPanel/Depth", "TipsPanel/m_FindNewOreCG", "TipsPanel/m_InventoryFull",
                                          "TipsPanel/m_BatteryLow", "TipsPanel/m_PickUpOreCG"};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // A hidden widget covers nothing on screen, so each one must be up for its rectangle to count.
    ASSERT_TRUE(Shown(shown[i])) << shown[i];
    const engine::ui::Rect a = Widget<engine::ui::RectTransform>(shown[i]).CanvasRect();
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const engine::ui::Rect b = Widget<engine::ui::RectTransform>(shown[j]).CanvasRect();
      // Two rectangles are apart once one ends before the other begins on either axis. Touching
      // edges pass: one ending at x = 10 and another starting at 10 do not overlap.
      const bool apart = a.Max().x <= b.Min.x || b.Max().x <= a.Min.x || a.Max().y <= b.Min.y || b.Max().y <= a.Min.y;
      EXPECT_TRUE(apart) << shown[i] << " covers " << shown[j];
    }
  }
}

class ActionBarTest : public testsupport::UiRules {};

TEST_F(ActionBarTest, ButtonsFollowTheCountsAndTheJetpackItsLevel) {
  game::ActionBar& bar = game::ActionBar::Inst();
  EXPECT_FALSE(bar.DynamiteButtonShown());  // a new game has none
  Role().SetDynamiteCount(1);
  EXPECT_TRUE(Shown("ActionBar/m_DynamiteBtn"));
  EXPECT_EQ(TextOf("ActionBar/m_DynamiteCountTxt"), "1");
  Role().SetDynamiteCount(0);
  EXPECT_FALSE(Shown("ActionBar/m_DynamiteBtn"));
  Role().SetLampCount(3);
  EXPECT_EQ(TextOf("ActionBar/m_LampCountTxt"), "3");
  // Level 1 means no jetpack yet, so its button is hidden there and shown from 2 to 7.
  for (int level = 1; level <= 7; ++level) {
    bar.SetJetpackLevel(level);
    EXPECT_EQ(bar.JetpackShown(), level > 1) << level;
  }
  // Sprint and fly are independent: both marks can be up together.
  bar.SetSprint(true);
  bar.SetFly(true);
  EXPECT_TRUE(Shown("ActionBar/m_SprintObj"));
  EXPECT_TRUE(Shown("ActionBar/m_FlyObj"));
}

TEST_F(ActionBarTest, EveryMoneyLabelShowsTheLatestMoneyEvent) {
  EXPECT_EQ(TextOf("HudPanel/Money/Amount"), "5$");  // the new game's money event, at once
  Role().SetMoney(0);
  RunFor(game::MoneyLabel::CountTime(5) + 0.05);
  EXPECT_EQ(TextOf("HudPanel/Money/Amount"), "0$");
  EXPECT_EQ(TextOf("SellPanel/Money"), "0$");  // a hidden panel's label jumps there
  Role().SetMoney(125);
  EXPECT_EQ(TextOf("WorkbenchPanel/Money"), "125$");
}

// A change counts up over its time and ends on the exact amount, whatever the frames; the trace
// hears only that amount; the moment (the drifting change) comes and goes; a purchase counts down.
TEST_F(ActionBarTest, TheHudMoneyCountsToTheExactAmountAndHasItsMoment) {
  auto& label = *engine::ui::FindWidgetObject(*Eng, "HudPanel/Money/Amount")->GetComponent<game::MoneyLabel>();
  Events.clear();
  Role().SetMoney(1234);
  EXPECT_EQ(TextOf("HudPanel/Money/Amount"), "5$");
  ASSERT_TRUE(label.ChangeText()->GetGameObject().ActiveSelf());
  EXPECT_EQ(label.ChangeText()->Value(), "+1229$");
  int previous = label.ShownMoney();
  for (int i = 0; i < 8; ++i) {
    Step();
    EXPECT_GE(label.ShownMoney(), previous);
    EXPECT_LE(label.ShownMoney(), 1234);
    previous = label.ShownMoney();
  }
  EXPECT_LT(label.ShownMoney(), 1234);  // still on the way after 8 frames
  RunFor(game::MoneyLabel::CountTime(1229));
  EXPECT_EQ(TextOf("HudPanel/Money/Amount"), "1234$");
  EXPECT_FALSE(label.Counting());
  int texts = 0;
  for (const nlohmann::json& e : Events)
    if (e.value("type", "") == "text" && e.value("name", "") == "HudPanel/Money/Amount") {
      ++texts;
      EXPECT_EQ(e.value("text", ""), "1234$");
    }
  EXPECT_EQ(texts, 1);
  RunFor(game::MoneyLabel::MomentTime);
  EXPECT_FALSE(label.ChangeText()->GetGameObject().ActiveSelf());
  Role().SetMoney(1200);
  EXPECT_EQ(label.ChangeText()->Value(), "-34$");
  RunFor(game::MoneyLabel::CountTime(34) + 0.05);
  EXPECT_EQ(TextOf("HudPanel/Money/Amount"), "1200$");
}

}  // namespace
