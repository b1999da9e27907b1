#include <gtest/gtest.h>

#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "game/core/game_config.h"
#include "game/ui/desktop_hud.h"
#include "game/ui/hud_panel.h"
#include "game/ui/inventory_panel.h"
#include "game/ui/recharge_panel.h"
#include "game/ui/workbench_panel.h"
#include "player_fixture.h"

namespace {

using engine::Key;

// The player's scene with the host: the dig modes' buttons ask for an advert.
class DesktopHudTest : public playertest::PlayerFixture {
protected:
  Parts SceneParts() override {
    Parts parts = PlayerFixture::SceneParts();
    parts.Host = true;
    return parts;
  }
  game::DesktopHud& Hud() { return *Eng->FindObjectOfType<game::DesktopHud>(); }
  engine::GameObject* Widget(const std::string& path) { return engine::ui::FindWidgetObject(*Eng, path); }
  float Alpha(const std::string& path) { return engine::ui::CanvasGroup::EffectiveAlpha(*Widget(path)); }
  std::string HintOf(const std::string& button) {
    engine::GameObject* hint = Widget(button + "/KeyHint");
    if (!hint || !hint->ActiveInHierarchy()) return "(hidden)";
    return engine::ui::FindDescendant(*hint, "Text")->GetComponent<engine::ui::Text>()->Value();
  }
  // A key pressed and let go, one frame each, through the platform's feed.
  void Press(Key key) {
    Input().FeedKey(key, true);
    Step();
    Input().FeedKey(key, false);
    Step();
  }
  void Face(const char* station) {
    const glm::vec3 at = Scene().FindObject(station)->GetTransform().Position();
    Stand(at.x, at.z + 2.2f, 180.0f);
    AimAt(at + glm::vec3(0.0f, 1.1f, 0.0f));
    Step(2);
  }
};

TEST_F(DesktopHudTest, TheCrosshairIsBrightOnlyWhileGroundIsInReach) {
  Stand(0.0f, 0.0f, 0.0f, 60.0f);  // looking down at the ground by the feet
  Step(2);
  EXPECT_TRUE(Hud().CrosshairBright());
  EXPECT_FLOAT_EQ(Alpha("DesktopHud/m_Crosshair"), 1.0f);
  Stand(0.0f, 0.0f, 0.0f, -60.0f);  // at the sky
  Step(2);
  EXPECT_FALSE(Hud().CrosshairBright());
  EXPECT_FLOAT_EQ(Alpha("DesktopHud/m_Crosshair"), game::DesktopHud::DimmedCrosshairAlpha);
  // Ground beyond the tool's reach is not diggable either.
  Stand(0.0f, 0.0f, 0.0f, 2.0f);
  Step(2);
  EXPECT_FALSE(Hud().CrosshairBright());
}

TEST_F(DesktopHudTest, AStationInReachIsPromptedWithTheKeyOrThePadButtonInUse) {
  struct Case {
    const char* Station;
    const char* Phrase;
  };
  Input().SetTouchControlsShown(false);  // a desktop: the controls wait for a first touch
  for (Case c : {Case{game::names::SellDesk, "Prompt/Sell"}, Case{game::names::Workbench, "Prompt/Shop"},
                 Case{game::names::SaveStation, "Prompt/Save"}}) {
    Face(c.Station);
    ASSERT_TRUE(Hud().PromptShown()) << c.Station;
    EXPECT_EQ(Hud().PromptText(), "E  " + game::GameConfig::GetLean(c.Phrase));
    EXPECT_FLOAT_EQ(Alpha("DesktopHud/m_Prompt"), 1.0f);
  }
  Input().FeedPadButton(engine::PadButton::South, true);  // the pad is picked up
  Input().FeedPadButton(engine::PadButton::South, false);
  Step(2);
  EXPECT_EQ(Hud().PromptText(), "X  " + game::GameConfig::GetLean("Prompt/Save"));
  // With the touch controls shown there is no key to name: the on-screen Use button is the way in.
  Input().SetTouchControlsShown(true);
  Step(2);
  EXPECT_EQ(Hud().PromptText(), game::GameConfig::GetLean("Prompt/Save"));
  Input().SetTouchControlsShown(false);
  Step(2);
  EXPECT_EQ(Hud().PromptText(), "X  " + game::GameConfig::GetLean("Prompt/Save"));
  Stand(0.0f, 0.0f, 0.0f, 60.0f);
  Step(2);
  EXPECT_FALSE(Hud().PromptShown());
  EXPECT_FLOAT_EQ(Alpha("DesktopHud/m_Prompt"), 0.0f);
}

TEST_F(DesktopHudTest, KeysPressTheHudsButtonsOnlyWhereTheyAreOffered) {
  Press(Key::Tab);
  EXPECT_TRUE(game::InventoryPanel::Inst().IsShown());
  Press(Key::M);  // the bag is in front: no second panel opens behind it
  EXPECT_FALSE(game::RechargePanel::Inst().IsShown());
  Press(Key::I);  // the bag's key closes it again
  EXPECT_FALSE(game::InventoryPanel::Inst().IsShown());
  Press(Key::M);
  EXPECT_TRUE(game::RechargePanel::Inst().IsShown());
  game::RechargePanel::Inst().SetActive(false);

  Press(Key::B);  // no store at the surface
  EXPECT_FALSE(game::WorkbenchPanel::Inst().IsShown());
  game::HudPanel::Inst().SetDepth(-10);
  Press(Key::B);
  EXPECT_TRUE(game::WorkbenchPanel::Inst().IsShown());  // the first use is free
  game::WorkbenchPanel::Inst().SetActive(false, true);

  // The free money and the dig modes ask for their advert (the headless host watches it).
  const int money = Role().Money();
  Press(Key::N);
  Run(4.0);
  EXPECT_EQ(Role().Money(), money + 50);
  Press(Key::Q);
  Run(4.0);
  EXPECT_TRUE(game::HudPanel::Inst().IsContinuousDig());
  Press(Key::R);  // both modes are locked while one runs
  Run(4.0);
  EXPECT_FALSE(game::HudPanel::Inst().IsAutoDig());
}

TEST_F(DesktopHudTest, HintsNameTheKeyThePadButtonOrNothingOnATouchScreen) {
  Input().SetTouchControlsShown(false);
  Step();
  EXPECT_EQ(HintOf("ActionBar/m_DynamiteBtn"), "(hidden)");  // the slot shows only with a charge to throw
  Role().AddDynamite(1);
  Role().AddLamp(1);
  Step();
  EXPECT_EQ(HintOf("HudPanel/m_InventoryBtn"), "Tab");
  EXPECT_EQ(HintOf("ActionBar/m_DynamiteBtn"), "1");
  EXPECT_EQ(HintOf("ActionBar/m_LampBtn"), "2");
  EXPECT_EQ(HintOf("HudPanel/m_ContinuousDigBtn"), "Q");
  EXPECT_EQ(HintOf("HudPanel/m_AddMoneyBtn"), "N");
  Input().FeedPadButton(engine::PadButton::South, true);
  Input().FeedPadButton(engine::PadButton::South, false);
  Step();
  EXPECT_EQ(HintOf("HudPanel/m_InventoryBtn"), "Back");
  Input().SetTouchControlsShown(true);
  Step();
  EXPECT_EQ(HintOf("HudPanel/m_InventoryBtn"), "(hidden)");
}

TEST_F(DesktopHudTest, TheLowBatteryArrowShowsUntilTheFirstRefill) {
  EXPECT_FALSE(Hud().ArrowShown());
  Role().UseBattery(Role().MaxBattery() * 0.75f);
  Step();
  EXPECT_TRUE(Hud().ArrowShown());
  engine::GameObject* arrow = Widget("HudPanel/m_RechargeBtn/TipsArrowHint");
  ASSERT_TRUE(arrow);
  EXPECT_TRUE(arrow->ActiveInHierarchy());
  EXPECT_EQ(engine::ui::FindDescendant(*arrow, "Text")->GetComponent<engine::ui::Text>()->Value(),
            game::GameConfig::GetLean("Tips/RechargeHint"));
  Role().AddBattery(-1.0f);
  Step();
  EXPECT_FALSE(Hud().ArrowShown());
  Role().UseBattery(Role().MaxBattery() * 0.75f);
  Step();
  EXPECT_FALSE(Hud().ArrowShown());  // never again on this device
}

TEST_F(DesktopHudTest, EachShootPressFlashesARingThatFadesOut) {
  Stand(0.0f, 0.0f, 0.0f, -60.0f);
  Tap(game::GameConfig::InputShoot);
  Step();
  EXPECT_GT(Alpha("DesktopHud/m_ShootRing"), 0.5f);
  Run(game::DesktopHud::ShootRingSeconds + 0.1);
  EXPECT_FLOAT_EQ(Alpha("DesktopHud/m_ShootRing"), 0.0f);
  Tap(game::GameConfig::InputShoot);
  Step();
  EXPECT_GT(Alpha("DesktopHud/m_ShootRing"), 0.5f);
}

}  // namespace
