#include <gtest/gtest.h>

#include "case_names.h"
#include "engine/services/services.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/hud_panel.h"
#include "game/ui/workbench_panel.h"
#include "ui_fixture.h"

namespace {

using game::HudPanel;

class Hud : public testsupport::UiRules {
protected:
  HudPanel& Panel() { return HudPanel::Inst(); }
};

// Truncation shows at 0.999, which is 99.9 percent and must read "99%", not "100%". Negative input
// is held at zero: -0.25 reads "0%", and -0.004 must not turn into "-0%".
TEST_F(Hud, PercentagesAreTruncatedFractions) {
  struct Case {
    float Fraction;
    const char* Text;
  };
  for (Case c : {Case{1.0f, "100%"}, Case{0.999f, "99%"}, Case{0.0f, "0%"}, Case{0.305f, "30%"}, Case{-0.25f, "0%"},
                 Case{-0.004f, "0%"}}) {
    Panel().SetHP(c.Fraction);
    Panel().SetBattery(c.Fraction);
    EXPECT_EQ(TextOf("HudPanel/m_HPTxt"), c.Text);
    EXPECT_EQ(TextOf("HudPanel/m_BatteryTxt"), c.Text);
    EXPECT_FLOAT_EQ(Widget<engine::ui::Slider>("HudPanel/m_HPBar").Value(), std::max(0.0f, c.Fraction));
  }
  // The role state reports through the same calls.
  Role().SetHP(42.7f);
  // 42.7 would round to 43, so this also proves truncation on the way in from the role.
  EXPECT_EQ(TextOf("HudPanel/m_HPTxt"), "42%");
}

TEST_F(Hud, TheStoreButtonShowsOnlyBelowFourMetres) {
  EXPECT_FALSE(Shown("HudPanel/m_StoreBtn"));  // hidden whenever the game starts
  // The limit is strict: -4 keeps the button hidden and -5 shows it. The sequence climbs back to
  // -4 and 0 to prove that the button hides again, and it ends at -12, which the depth text below
  // relies on.
  const std::vector<std::pair<int, bool>> steps{{-2, false}, {-4, false}, {-5, true}, {-9, true},
                                                {-4, false}, {0, false},  {-12, true}};
  for (auto [depth, shown] : steps) {
    Panel().SetDepth(depth);
    EXPECT_EQ(Shown("HudPanel/m_StoreBtn"), shown) << "at " << depth;
  }
  EXPECT_EQ(TextOf("HudPanel/m_DepthTxt"), "-12m");
}

TEST_F(Hud, TheFirstStoreUseIsFreeAndEveryLaterOneCostsAnAdvert) {
  Panel().SetDepth(-10);
  ASSERT_TRUE(Click("HudPanel/m_StoreBtn").Ok);
  EXPECT_TRUE(game::WorkbenchPanel::Inst().IsShown());
  EXPECT_TRUE(game::WorkbenchPanel::Inst().SellButtonShown());  // the remote opening
  EXPECT_EQ(Host.Count(4), 0);                                  // and it sends nothing
  // The stored flag marks the free use as spent, and the button's icon changes from free to advert
  // with it.
  EXPECT_EQ(engine::Services::Get().Prefs().GetInt("FreeStore", 0), 1);
  EXPECT_TRUE(Shown("HudPanel/m_StoreBtn/m_ADIcon"));
  EXPECT_FALSE(Shown("HudPanel/m_StoreBtn/m_FreeIcon"));

  // The workbench has to be closed first, or finding it hidden after the next click would prove
  // nothing about that click.
  ASSERT_TRUE(Click("WorkbenchPanel/m_CloseBtn").Ok);
  ASSERT_TRUE(Click("HudPanel/m_StoreBtn").Ok);
  EXPECT_EQ(Host.Count(16), 1);  // a rewarded advert was asked for
  EXPECT_FALSE(game::WorkbenchPanel::Inst().IsShown());
  WatchAd();
  EXPECT_TRUE(game::WorkbenchPanel::Inst().IsShown());
}

TEST_F(Hud, FreeMoneyIsGrantedOnlyForAWatchedAdvert) {
  const int money = Role().Money();
  ASSERT_TRUE(Click("HudPanel/m_AddMoneyBtn").Ok);
  // Five seconds without a report rule out a grant that comes from time passing alone.
  RunFor(5.0);
  EXPECT_EQ(Role().Money(), money);  // no report from the host: nothing
  WatchAd();
  EXPECT_EQ(Role().Money(), money + 50);
  WatchAd();  // a second report with nothing pending grants nothing
  EXPECT_EQ(Role().Money(), money + 50);
}

TEST_F(Hud, ATimedDigModeRunsThirtySecondsWithBothButtonsOff) {
  ASSERT_TRUE(Click("HudPanel/m_ContinuousDigBtn").Ok);
  EXPECT_FALSE(Panel().IsContinuousDig());
  WatchAd();
  EXPECT_TRUE(Panel().IsContinuousDig());
  EXPECT_FALSE(Interactable("HudPanel/m_ContinuousDigBtn"));
  EXPECT_FALSE(Interactable("HudPanel/m_AutoDigBtn"));
  EXPECT_EQ(TextOf("HudPanel/m_ContinuousCountdownTxt"), "30 s");
  EXPECT_TRUE(Shown("HudPanel/m_ContinuousCountdownBar"));
  EXPECT_FALSE(Click("HudPanel/m_AutoDigBtn").Ok);  // the other mode cannot overlap

  // 29.5 of the 30 seconds leave 0.5, which the text rounds up to "1 s" and the bar shows as 0.5 /
  // 30, about 0.017. The further 0.6 s reach 30.1, just past the end.
  RunFor(29.5);
  EXPECT_TRUE(Panel().IsContinuousDig());
  EXPECT_EQ(TextOf("HudPanel/m_ContinuousCountdownTxt"), "1 s");
  EXPECT_NEAR(Widget<engine::ui::Image>("HudPanel/m_ContinuousCountdownBar").FillAmount(), 0.5f / 30.0f, 0.01f);
  RunFor(0.6);
  EXPECT_FALSE(Panel().IsContinuousDig());
  EXPECT_FALSE(Shown("HudPanel/m_ContinuousCountdownBar"));
  EXPECT_FALSE(Shown("HudPanel/m_ContinuousCountdownTxt"));
  EXPECT_TRUE(Interactable("HudPanel/m_ContinuousDigBtn"));
  EXPECT_TRUE(Interactable("HudPanel/m_AutoDigBtn"));
  // The trace saw both buttons switched off and on again.
  int changes = 0;
  for (const nlohmann::json& e : Of("button"))
    if (e["name"] == "HudPanel/m_AutoDigBtn") ++changes;
  // One event for switching off and one for switching on; a repeated event during the countdown
  // would raise the count.
  EXPECT_EQ(changes, 2);
}

// Viewport x and y run from 0 to 1 across the screen, with 0.5 at the centre; a negative z puts
// the target behind the camera.
struct MarkerCase {
  const char* What;
  glm::vec3 Viewport;
  glm::vec2 Expected;  // in halves of the marker area: (1, 0) is the right edge's middle
};

class Marker : public Hud, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(Marker, PlacesTheTargetInsideOrOnTheBorderOfTheArea) {
  const MarkerCase c = GetParam();
  const glm::vec2 area = Panel().MarkerArea();
  EXPECT_EQ(area, glm::vec2(1920 - 105, 1080 - 105));  // the headless screen is the reference size
  Panel().m_MarkerKeepsClear = false;                  // the border rule alone
  Panel().PlaceMarker(c.Viewport);
  const glm::vec2 placed = Widget<engine::ui::RectTransform>("HudPanel/m_CG").AnchoredPosition;
  EXPECT_NEAR(placed.x, c.Expected.x * area.x / 2, 0.01f) << c.What;
  EXPECT_NEAR(placed.y, c.Expected.y * area.y / 2, 0.01f) << c.What;
}

// Off-screen targets keep their direction from the centre and are scaled until the larger
// component is 1: (3.0, 0.75) lies (2.5, 0.25) from the centre, giving (1, 0.1). Behind the camera
// the offset is negated first: (0.4, 0.45) gives (-0.1, -0.05), then (0.1, 0.05), then (1, 0.5).
INSTANTIATE_TEST_SUITE_P(
    Projections, Marker,
    ::testing::Values(MarkerCase{"ahead, at the centre", {0.5f, 0.5f, 5.0f}, {0.0f, 0.0f}},
                      MarkerCase{"ahead, off centre, on screen", {0.75f, 0.25f, 5.0f}, {0.5f, -0.5f}},
                      MarkerCase{"on the screen edge", {1.0f, 0.5f, 5.0f}, {1.0f, 0.0f}},
                      MarkerCase{"far right, off screen", {3.0f, 0.75f, 5.0f}, {1.0f, 0.1f}},
                      MarkerCase{"above, off screen", {0.5f, 1.5f, 5.0f}, {0.0f, 1.0f}},
                      MarkerCase{"a corner, off screen", {1.5f, 1.5f, 5.0f}, {1.0f, 1.0f}},
                      // Behind and to the right: the projection mirrors it to the left.
                      MarkerCase{"behind, to the right", {0.2f, 0.5f, -3.0f}, {1.0f, 0.0f}},
                      // Inside the screen rectangle but behind: always on an edge.
                      MarkerCase{"behind, inside the rectangle", {0.4f, 0.45f, -1.0f}, {1.0f, 0.5f}},
                      // x = 0 counts as the negative side.
                      MarkerCase{"straight below", {0.5f, -0.5f, 5.0f}, {0.0f, -1.0f}},
                      // Straight behind: no direction at all, so the bottom edge's middle.
                      MarkerCase{"straight behind", {0.5f, 0.5f, -2.0f}, {0.0f, -1.0f}}),
    testsupport::NameFrom(&MarkerCase::What));

// Where the border rule puts it over the buttons down the right side, it moves in along the
// line towards the middle until it is clear of them.
TEST_F(Hud, TheMarkerMovesInOffTheButtons) {
  const glm::vec3 corner{1.5f, 1.5f, 5.0f};
  Panel().PlaceMarker(corner);
  const glm::vec2 placed = Panel().MarkerPosition();
  const glm::vec2 area = Panel().MarkerArea();
  EXPECT_LT(placed.x, area.x / 2 - 1.0f);
  EXPECT_NEAR(placed.x / placed.y, area.x / area.y, 0.01f);  // still on the line to the corner
  const auto* marker = engine::ui::FindWidgetObject(Engine(), "HudPanel/m_CG");
  const engine::ui::Rect ring = marker->GetComponent<engine::ui::RectTransform>()->CanvasRect();
  for (const char* button : {"HudPanel/m_SettingsBtn", "HudPanel/m_InventoryBtn", "HudPanel/m_RechargeBtn"}) {
    const engine::ui::Rect b = Widget<engine::ui::RectTransform>(button).CanvasRect();
    const bool overlaps =
        ring.Min.x < b.Max().x && b.Min.x < ring.Max().x && ring.Min.y < b.Max().y && b.Min.y < ring.Max().y;
    EXPECT_FALSE(overlaps) << button;
  }
}

TEST_F(Hud, TheMarkerShowsOnlyAtLowBatteryWithAnActiveTarget) {
  engine::GameObject* target = Scene().CreateObject("Target");
  target->GetTransform().SetPosition({1, 2, 3});
  Panel().m_TargetTrans = target;
  glm::vec3 projected{0.0f};
  Panel().m_Cam = [&projected](const glm::vec3& world) {
    projected = world;
    return glm::vec3(0.5f, 0.5f, 4.0f);
  };
  auto& marker = Widget<engine::ui::CanvasGroup>("HudPanel/m_CG");
  Step();
  EXPECT_EQ(marker.Alpha, 0.0f);  // full battery
  Role().SetBattery(Role().MaxBattery() * 0.3f);
  Step();
  EXPECT_EQ(marker.Alpha, 1.0f);
  EXPECT_EQ(projected, glm::vec3(1, 2, 3));
  // The battery stays low here, so the inactive target alone must hide the marker.
  target->SetActive(false);
  Step();
  EXPECT_EQ(marker.Alpha, 0.0f);
}

}  // namespace

namespace {

// Leaving the game for the menu: the whole game.
class LateRewards : public testsupport::UiFixture {};

TEST_F(LateRewards, AnAdvertWatchedAfterTheGameWasLeftGrantsNothingAndMakesNothing) {
  for (const char* button : {"HudPanel/m_ContinuousDigBtn", "HudPanel/m_StoreBtn"}) {
    // Each round begins a new game, because the previous one ended in the menu.
    ASSERT_TRUE(BeginGame());
    // The store button is hidden down to -4, so the depth must be set before it can be clicked.
    game::HudPanel::Inst().SetDepth(-10);
    // With the free use still open the click would show the workbench directly and no advert would
    // be pending.
    if (std::string(button) == "HudPanel/m_StoreBtn") engine::Services::Get().Prefs().SetInt("FreeStore", 1);
    ASSERT_TRUE(Click(button).Ok);
    ASSERT_TRUE(AdPending());
    ASSERT_TRUE(Click("HudPanel/m_SettingsBtn").Ok);
    ASSERT_TRUE(Click("SettingsPanel/m_HomeBtn").Ok);
    // The report must come after the scene has changed, or it would reach a panel that is still
    // alive.
    ASSERT_TRUE(StepUntilScene("MenuUI"));
    WatchAd();
    EXPECT_FALSE(game::HudPanel::Exists()) << button;
    EXPECT_FALSE(game::WorkbenchPanel::Exists()) << button;
  }
}

}  // namespace
