/*
 * Checks the way from looking at a station to its panel opening. Each test places the player, aims
 * at an object and steps the game, after which the interact button's visibility tells whether the
 * object was accepted as a target. Tapping the button then either opens a panel, seen both in the
 * panel itself and in the Events list, or does nothing. Real stations of the scene are used for
 * the panels, and a bare box stands in for the cases around them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "case_names.h"
#include "game/core/game_config.h"
#include "game/scenes/digging_layout.h"
#include "game/ui/save_game_panel.h"
#include "game/ui/sell_panel.h"
#include "game/ui/workbench_panel.h"
#include "game/world/interact_station.h"
#include "player_fixture.h"

namespace {

class StationTest : public playertest::PlayerFixture {
protected:
  // Stands two units in front of the object and aims at its middle.
  void Face(engine::GameObject& station) {
    // Only x and z of the front point are used. The aim is 1.1 units above the station's position,
    // and the step comes last so that the button reflects the new place and aim.
    const glm::vec3 at = station.GetTransform().Position();
    const glm::vec3 front = game::StationFront(station.GetTransform());
    Stand(front.x, front.z);
    AimAt(at + glm::vec3(0.0f, 1.1f, 0.0f));
    Step();
  }
  bool InteractShown() { return Input().FindControl(game::GameConfig::InputInteract)->Visible; }
  engine::GameObject& Find(const char* name) { return *Scene().FindObject(name); }
  // A box on the station layer with the tag "Interact", beside the origin.
  engine::GameObject* Pillar() {
    return Box("Pillar", {8.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 1.0f}, game::GameConfig::TagInteract, game::layers::Station);
  }
};

// The checks are functions because the cases are built when the tests are registered, before a
// fixture has set up any panel to ask.
struct StationCase {
  const char* Station;
  const char* Panel;
  std::function<bool()> Shown;
  std::function<bool()> AsAtStation;  // opened with isAD false
};

class StationPanelTest : public StationTest, public ::testing::WithParamInterface<StationCase> {};

TEST_P(StationPanelTest, InteractOpensTheStationsPanelAsAtTheStation) {
  const StationCase& c = GetParam();
  Face(Find(c.Station));
  EXPECT_TRUE(InteractShown());
  EXPECT_FALSE(c.Shown());
  Tap(game::GameConfig::InputInteract);
  EXPECT_TRUE(c.Shown());
  EXPECT_TRUE(c.AsAtStation());
  int opened = 0;
  // Exactly one show event must name this panel, so a tap that opened it twice would fail although
  // it looks open. The defaults let events without these keys pass by uncounted.
  for (const nlohmann::json& e : Events)
    if (e.value("type", "") == "panel" && e.value("name", "") == c.Panel && e.value("show", false)) ++opened;
  EXPECT_EQ(opened, 1);
}

// The workbench is judged by its sell button, which must be hidden when opened at the station. The
// save panel has no such difference to check, so its last function is simply true.
INSTANTIATE_TEST_SUITE_P(
    Stations, StationPanelTest,
    ::testing::Values(StationCase{game::names::SellDesk, "SellPanel", [] { return game::SellPanel::Inst().IsShown(); },
                                  [] { return !game::SellPanel::Inst().IsAd(); }},
                      StationCase{game::names::Workbench, "WorkbenchPanel",
                                  [] { return game::WorkbenchPanel::Inst().IsShown(); },
                                  [] { return !game::WorkbenchPanel::Inst().SellButtonShown(); }},
                      StationCase{game::names::SaveStation, "SaveGamePanel",
                                  [] { return game::SaveGamePanel::Inst().IsShown(); }, [] { return true; }}),
    testsupport::NameFrom(&StationCase::Station));

TEST_F(StationTest, ThePlainBaseOffersTheButtonAndDoesNothing) {
  engine::GameObject* pillar = Pillar();
  pillar->AddComponent<game::InteractObj>();
  Stand(8.0f, 2.2f, 180.0f);
  AimAt({8.0f, 1.0f, 0.0f});
  Step();
  EXPECT_TRUE(InteractShown());
  // Marks the end of the list before the tap, so that only events caused from here on are searched
  // for a panel.
  const std::size_t before = Events.size();
  Tap(game::GameConfig::InputInteract);
  for (std::size_t i = before; i < Events.size(); ++i) EXPECT_NE(Events[i].value("type", ""), "panel");
}

// Tag and layer alone are not enough: without an InteractObj component the box gets no button.
TEST_F(StationTest, AnInteractTagWithoutAStationIsNoTarget) {
  Pillar();
  Stand(8.0f, 2.2f, 180.0f);
  AimAt({8.0f, 1.0f, 0.0f});
  Step();
  EXPECT_FALSE(InteractShown());
  Tap(game::GameConfig::InputInteract);  // nothing to call, nothing breaks
}

// The component is present this time, but its CanInteract answers false, which must hide the
// button just the same.
TEST_F(StationTest, AStationThatDeclinesOffersNoButton) {
  struct Closed final : game::InteractObj {
    bool CanInteract() override { return false; }
  };
  Pillar()->AddComponent<Closed>();
  Stand(8.0f, 2.2f, 180.0f);
  AimAt({8.0f, 1.0f, 0.0f});
  Step();
  EXPECT_FALSE(InteractShown());
}

}  // namespace
