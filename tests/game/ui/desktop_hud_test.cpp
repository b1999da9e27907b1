#include <gtest/gtest.h>

#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "game/core/game_config.h"
#include "game/core/strike_ground.h"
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
    // In front of it, out in the yard between the two rows of stations.
    const glm::vec3 at = Scene().FindObject(station)->GetTransform().Position();
    Stand(at.x + (at.x < 0.0f ? 2.2f : -2.2f), at.z, at.x < 0.0f ? -90.0f : 90.0f);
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

// Bedrock takes the strike (its charge, its chips) and gives nothing: the line says so at once,
// and goes a little after the last strike on it.
TEST_F(DesktopHudTest, AStrikeOnBedrockSaysNoToolDigsIt) {
  Input().SetTouchControlsShown(false);
  Tools().m_StrikeGround = [](glm::vec3) { return game::StrikeGround{game::StrikeMaterial::Bedrock, 30.0f}; };
  Stand(0.0f, 0.0f, 0.0f, 60.0f);
  Step();
  Tap(game::GameConfig::InputShoot);
  Step();
  EXPECT_EQ(Hud().DigHintPhrase(), "Hint/Bedrock");
  Run(2.5);
  EXPECT_EQ(Hud().DigHintPhrase(), "");
  Tools().m_StrikeGround = [](glm::vec3) { return game::StrikeGround{game::StrikeMaterial::Stone, 30.0f}; };
  Tap(game::GameConfig::InputShoot);
  Step();
  EXPECT_EQ(Hud().DigHintPhrase(), "");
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

// A strike's recovery shows as a ring round the crosshair that fills up and is gone exactly when
// the tool can strike again; a drill, always ready, shows none.
TEST_F(DesktopHudTest, TheStrikeRingFillsWhileTheToolRecovers) {
  Stand(0.0f, 0.0f, 0.0f, 60.0f);
  Step(2);
  EXPECT_LT(Hud().StrikeCooldown(), 0.0f);
  EXPECT_FLOAT_EQ(Alpha("DesktopHud/m_StrikeRing"), 0.0f);
  Tap(game::GameConfig::InputShoot);
  Step();
  ASSERT_FALSE(Dig().IsReady());
  const float early = Hud().StrikeCooldown();
  EXPECT_GT(early, 0.0f);
  EXPECT_LT(early, 0.3f);
  EXPECT_FLOAT_EQ(Alpha("DesktopHud/m_StrikeRing"), 1.0f);
  Run(0.15);
  ASSERT_FALSE(Dig().IsReady());
  EXPECT_GT(Hud().StrikeCooldown(), early + 0.3f);  // 0.15 s of the 0.35 s recovery
  EXPECT_FLOAT_EQ(Widget("DesktopHud/m_StrikeRing")->GetComponent<engine::ui::Image>()->FillAmount(),
                  Hud().StrikeCooldown());
  // Frame by frame the ring shows exactly while the tool is not ready as the frame begins (its
  // timer runs between frames, after the HUD has drawn).
  for (int frame = 0; frame < 30; ++frame) {
    const bool ready = Dig().IsReady();
    Step();
    EXPECT_EQ(Hud().StrikeCooldown() >= 0.0f, !ready) << frame;
    EXPECT_FLOAT_EQ(Alpha("DesktopHud/m_StrikeRing"), ready ? 0.0f : 1.0f) << frame;
  }
  EXPECT_TRUE(Dig().IsReady());

  Role().UpgradeShovel();  // levels 1 to 5: the drill
  Role().UpgradeShovel();
  Role().UpgradeShovel();
  Role().UpgradeShovel();
  Step();
  ASSERT_TRUE(Dig().IsDrill());
  Input().ScriptPress(game::GameConfig::InputShoot);
  Run(0.3);
  Input().ScriptRelease(game::GameConfig::InputShoot);
  EXPECT_LT(Hud().StrikeCooldown(), 0.0f);
  EXPECT_FLOAT_EQ(Alpha("DesktopHud/m_StrikeRing"), 0.0f);
}

// Holding the digging tool down to no effect says why, in the words of the input in use, once it
// has gone on for a moment; a hold that digs, or aims at nothing diggable, says nothing.
TEST_F(DesktopHudTest, AHoldThatDigsNothingSaysWhy) {
  Input().SetTouchControlsShown(false);
  auto holdFor = [this](double seconds) {
    Input().ScriptPress(game::GameConfig::InputShoot);
    Run(seconds);
    const std::string phrase = Hud().DigHintPhrase();
    Input().ScriptRelease(game::GameConfig::InputShoot);
    Step(2);
    EXPECT_EQ(Hud().DigHintPhrase(), "");  // let go: gone
    return phrase;
  };
  Stand(0.0f, 0.0f, 0.0f, 60.0f);  // the ground by the feet, in reach
  Step();
  EXPECT_EQ(holdFor(0.3), "");  // the strike is still under way
  Run(0.5);
  EXPECT_EQ(holdFor(1.0), "Hint/StrikeAgain");
  EXPECT_FLOAT_EQ(Alpha("DesktopHud/m_DigHint"), 0.0f);
  Input().SetTouchControlsShown(true);
  Run(0.5);
  EXPECT_EQ(holdFor(1.0), "Hint/StrikeAgainTouch");
  Input().SetTouchControlsShown(false);
  Run(0.5);
  Input().FeedPadButton(engine::PadButton::RightShoulder, true);
  Run(1.0);
  EXPECT_EQ(Hud().DigHintPhrase(), "Hint/StrikeAgainPad");
  EXPECT_FLOAT_EQ(Alpha("DesktopHud/m_DigHint"), 1.0f);
  Input().FeedPadButton(engine::PadButton::RightShoulder, false);
  Step(2);

  Stand(0.0f, 0.0f, 0.0f, -60.0f);  // the sky: nothing to dig, nothing to say
  Step();
  EXPECT_EQ(holdFor(1.0), "");
  Box("Face", {0.0f, 1.5f, 5.5f}, {6.0f, 3.0f, 1.0f});  // a wall 5 units ahead, past the reach of 3
  Stand(0.0f, 0.0f, 0.0f, 0.0f);
  Step();
  EXPECT_EQ(holdFor(1.0), "Hint/OutOfReach");

  Stand(0.0f, 0.0f, 0.0f, 60.0f);
  game::HudPanel::Inst().StartContinuousDig();  // a held button strikes on its own
  Step();
  EXPECT_EQ(holdFor(1.0), "");
}

}  // namespace
