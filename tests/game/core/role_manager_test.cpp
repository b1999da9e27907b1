/*
 * Checks the rules of the role state inside a small scene with ores and an interface: levels,
 * battery, health, bag, money, death and respawn. The tests change the state through the role
 * manager, then read it back together with the tips panel, the death panel and the recorded sound
 * and panel events. Small() gives a known bag and battery and starts from an empty event list, so
 * later checks see what the tested step caused. The restart test uses the whole game instead,
 * because it depends on a stored preference that outlives one run.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/services/services.h"
#include "game/core/ore_item.h"
#include "game/player/move_controller.h"
#include "game/player/tool_controller.h"
#include "game/ui/death_panel.h"
#include "game/ui/tips_panel.h"
#include "game_fixture.h"
#include "rule_scene.h"

namespace {

using game::OreType;
using game::RoleManager;

// The player, the ore manager and the interface the role state tells.
class RoleTest : public testsupport::RuleScene {
protected:
  void SetUp() override { Build({.Ores = true, .Interface = true}); }

  // A new game again with a small bag and battery, so the rules show with few ores.
  void Small(int bag, int battery) {
    Role().m_InventoryCapacities.fill(bag);
    Role().m_BatteryCapacities.fill(battery);
    // Init() has to follow the table changes to start a game with them, and the events are cleared
    // after it so that its own do not count.
    Role().Init();
    Events.clear();
  }

  game::OreItem& Ore(OreType type) { return *SpawnOre(type); }
};

// The scene has already started a game, so Init() runs again once the handlers are in place. Money
// comes first and the level events follow, which lets their handlers receive the final starting
// money of 5.
TEST_F(RoleTest, NewGameStartsAtLevelOneAndRaisesLevelEventsLast) {
  RoleManager& r = Role();
  std::vector<std::string> order;
  r.OnMoneyChanged.Subscribe([&](int) { order.push_back("money"); });
  r.OnShovelLevelChanged.Subscribe([&](int level, int money) {
    EXPECT_EQ(level, 1);
    EXPECT_EQ(money, 5);
    order.push_back("shovel");
  });
  r.OnJetpackLevelChanged.Subscribe([&](int, int) { order.push_back("jetpack"); });
  r.Init();
  EXPECT_EQ(order, (std::vector<std::string>{"money", "shovel", "jetpack"}));
  EXPECT_EQ(r.ShovelLevel(), 1);
  EXPECT_EQ(r.InventoryLevel(), 1);
  EXPECT_EQ(r.BatteryLevel(), 1);
  EXPECT_EQ(r.JetpackLevel(), 1);
  EXPECT_FLOAT_EQ(r.HP(), 100.0f);
  EXPECT_FLOAT_EQ(r.Battery(), static_cast<float>(r.m_BatteryCapacities[0]));
  EXPECT_FLOAT_EQ(r.MaxBattery(), static_cast<float>(r.m_BatteryCapacities[0]));
  EXPECT_EQ(r.Money(), 5);
  EXPECT_EQ(r.DynamiteCount(), 0);
  EXPECT_EQ(r.LampCount(), 0);
  EXPECT_EQ(r.BagCount(), 0);
  EXPECT_FALSE(r.HasJetpack());
  EXPECT_FALSE(r.IsDeath());
}

struct BatteryCase {
  float From, To;  // percent of a 100-unit battery
  // How many of the thresholds 0.3 and 0.05 the step crosses downwards; each one crossed plays a
  // sound.
  int Warnings;
  bool Low, Critical, Icon, Dead;
};

class BatteryRules : public RoleTest, public ::testing::WithParamInterface<BatteryCase> {};

TEST_P(BatteryRules, WarningsNoticesAndDeathFollowTheFraction) {
  const BatteryCase c = GetParam();
  Small(8, 100);
  // The first call sets up the starting charge, which may itself warn. Clearing the events leaves
  // just the sounds of the step from From to To.
  Role().SetBattery(c.From);
  Events.clear();
  Role().SetBattery(c.To);
  std::vector<std::string> sounds = Named("sound");
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "BatteryTips"), c.Warnings);
  game::TipsPanel& tips = game::TipsPanel::Inst();
  EXPECT_EQ(tips.BatteryLowShown(), c.Low);
  EXPECT_EQ(tips.BatteryCriticalShown(), c.Critical);
  EXPECT_EQ(Role().ShowIcon, c.Icon);
  EXPECT_EQ(Role().IsDeath(), c.Dead);
  // The battery was the cause, so the panel must not blame health.
  if (c.Dead) {
    EXPECT_FALSE(game::DeathPanel::Inst().IsHPZero());
  }
}

// Warnings need a fraction strictly below a threshold, while notices include the threshold itself:
// 40 to 30 shows the low notice silently. 40 to 3 crosses both thresholds and warns twice, 20 to
// 10 starts below the first and warns no more, and 40 to 0 warns twice but ends dead with neither
// notice.
INSTANTIATE_TEST_SUITE_P(Fractions, BatteryRules,
                         ::testing::Values(BatteryCase{40, 20, 1, true, false, true, false},
                                           BatteryCase{40, 3, 2, false, true, true, false},
                                           BatteryCase{20, 10, 0, true, false, true, false},
                                           BatteryCase{40, 30, 0, true, false, true, false},  // exactly 0.3
                                           BatteryCase{20, 5, 0, false, true, true, false},   // exactly 0.05
                                           BatteryCase{40, 0, 2, false, false, true, true},
                                           BatteryCase{20, 50, 0, false, false, false, false}));

TEST_F(RoleTest, FullBagDestroysTheOreAndKeepsTheCount) {
  Small(1, 100);
  Role().PickUpOre(Ore(OreType::Coal), false);
  Events.clear();
  game::OreItem& second = Ore(OreType::Iron);
  // The reference turns false once its object is gone. That is checked after a step, since the
  // destruction need not take effect within the call.
  engine::Ref<engine::GameObject> object(&second.GetGameObject());
  Role().PickUpOre(second, false);
  EXPECT_EQ(Role().BagCount(), 1);
  EXPECT_EQ(Named("sound"), (std::vector<std::string>{"OreDestroy"}));
  EXPECT_EQ(game::TipsPanel::Inst().OreDestroyedCount(), 1);
  Step();
  EXPECT_FALSE(object);
}

TEST_F(RoleTest, TheOreThatFillsTheBagPlaysPickUpFindOreThenFull) {
  Small(2, 100);
  Role().PickUpOre(Ore(OreType::Coal), false);
  Events.clear();
  // Gold is a new kind as well as the second of two, so one call plays all three sounds; coal had
  // its own new-kind sound before the events were cleared.
  Role().PickUpOre(Ore(OreType::Gold), false);
  EXPECT_EQ(Named("sound"), (std::vector<std::string>{"PickUp", "FindOre", "InventoryFull"}));
  EXPECT_TRUE(game::TipsPanel::Inst().InventoryFullShown());
  EXPECT_EQ(Role().GetBagValue(), 2 + 50);
}

TEST_F(RoleTest, FoundKindsOutliveSellingAndKeepFirstEntryOrder) {
  Small(8, 100);
  Role().PickUpOre(Ore(OreType::Gold), false);
  Role().PickUpOre(Ore(OreType::Coal), false);
  Role().PickUpOre(Ore(OreType::Gold), false);
  // The second gold raises the first entry to 2 instead of adding a third, and coal stays behind
  // it.
  const auto& entries = Role().OreCounts().Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], std::make_pair(OreType::Gold, 2));
  EXPECT_EQ(entries[1], std::make_pair(OreType::Coal, 1));
  Role().SellAll();
  // Starting money 5 plus 50, 2 and 50 gives 107.
  EXPECT_EQ(Role().Money(), 5 + 50 + 2 + 50);
  EXPECT_EQ(Role().BagCount(), 0);
  EXPECT_TRUE(Role().OreCounts().Entries().empty());
  const int newKinds = game::TipsPanel::Inst().NewKindCount();
  // Selling removed the counts but not the memory of found kinds, so gold raises no second tip.
  Role().PickUpOre(Ore(OreType::Gold), false);
  EXPECT_EQ(game::TipsPanel::Inst().NewKindCount(), newKinds);
}

TEST_F(RoleTest, SellingAnEmptyBagStillRaisesTheMoneyEvent) {
  // Starts at a value the event does not deliver here, so a missing event shows up as -1 rather
  // than as the unchanged 5.
  int raised = -1;
  Role().OnMoneyChanged.Subscribe([&](int money) { raised = money; });
  Role().SellAll();
  EXPECT_EQ(raised, 5);
}

TEST_F(RoleTest, RefillsCapAndNegativeAmountsFill) {
  Small(8, 200);
  Role().SetBattery(50);
  Role().AddBattery(30);
  EXPECT_FLOAT_EQ(Role().Battery(), 80);
  // 80 + 500 stops at the capacity of 200. A negative amount is not subtracted: -3 at a charge of
  // 10 fills to 200, and health treats -0.5 the same way.
  Role().AddBattery(500);
  EXPECT_FLOAT_EQ(Role().Battery(), 200);
  Role().SetBattery(10);
  Role().AddBattery(-3);
  EXPECT_FLOAT_EQ(Role().Battery(), 200);
  Role().SetHP(40);
  Role().AddHP(30);
  EXPECT_FLOAT_EQ(Role().HP(), 70);
  Role().AddHP(31);
  EXPECT_FLOAT_EQ(Role().HP(), 100);
  Role().SetHP(1);
  Role().AddHP(-0.5f);
  EXPECT_FLOAT_EQ(Role().HP(), 100);
}

TEST_F(RoleTest, OneDeathPerLifeThenRespawnAtTheSpawnPoint) {
  Small(8, 100);
  Role().PickUpOre(Ore(OreType::Silver), false);
  Events.clear();
  Role().SetBattery(0);
  // The first cause wins: the panel opens once and keeps naming the battery.
  Role().SetHP(0);  // a second cause in the same frame
  EXPECT_TRUE(Role().IsDeath());
  EXPECT_EQ(Named("panel"), (std::vector<std::string>{"DeathPanel"}));
  EXPECT_FALSE(game::DeathPanel::Inst().IsHPZero());
  EXPECT_EQ(Role().BagCount(), 0);

  engine::GameObject* point = Find("RespawnPoint");
  point->GetTransform().SetPosition({3, 4, 5});
  Role().Respawn(point->GetTransform());
  EXPECT_FALSE(Role().IsDeath());
  // Neither value returns full. 20 of 100 lies under the 0.3 threshold, so the low notice is up
  // straight after the respawn.
  EXPECT_FLOAT_EQ(Role().HP(), 20);
  EXPECT_FLOAT_EQ(Role().Battery(), 20);
  EXPECT_TRUE(game::TipsPanel::Inst().BatteryLowShown());
  EXPECT_EQ(Role().GetTransform().Position(), glm::vec3(3, 4, 5));
  // Speed from before the death must not carry over to the spawn point.
  EXPECT_EQ(Role().GetGameObject().GetComponent<game::MoveController>()->Velocity(), glm::vec3(0.0f));
}

TEST_F(RoleTest, UpgradesApplyTheirTables) {
  RoleManager& r = Role();
  r.m_InventoryCapacities = {3, 4, 5, 6, 7, 8, 9};
  r.m_BatteryCapacities = {100, 200, 300, 400, 500, 600, 700};
  r.m_JetpackSpeeds = {0, 6, 7, 8, 9, 10, 11};
  // Starts at level 1 with the new tables. Level n reads entry n - 1, so one upgrade gives 200
  // battery, 4 bag places and jetpack speed 6.
  r.Init();
  r.SetBattery(50);
  int batteryEvents = 0;
  r.OnBatteryChanged.Subscribe([&](float, float, int) { ++batteryEvents; });
  r.UpgradeBattery();
  EXPECT_FLOAT_EQ(r.MaxBattery(), 200);
  EXPECT_FLOAT_EQ(r.Battery(), 50);  // the charge itself does not change
  // The charge stays at 50 while its share falls from a half to a quarter, and still the upgrade
  // raises no battery event.
  EXPECT_EQ(batteryEvents, 0);
  r.UpgradeInventory();
  EXPECT_EQ(r.BagCapacity(), 4);
  r.UpgradeJetpack();
  EXPECT_TRUE(r.HasJetpack());
  EXPECT_FLOAT_EQ(r.JetpackSpeed(), 6);
  r.UpgradeShovel();
  EXPECT_EQ(r.GetGameObject().GetComponent<game::ToolController>()->ToolLevel(), 2);
}

// Across a restart of the program: the whole game.
class RoleRestartTest : public testsupport::GameFixture {};

TEST_F(RoleRestartTest, TheHintArrowStopsForGoodAfterTheFirstBatteryPurchase) {
  ASSERT_TRUE(Begin(false));
  engine::GameObject* arrow = Game->Engine().ActiveScene()->FindObject("Player/TipsArrow");
  ASSERT_NE(arrow, nullptr);
  Role().SetBattery(Role().MaxBattery() * 0.2f);
  EXPECT_TRUE(arrow->ActiveSelf());
  // Filling up counts as the purchase: it hides the arrow and stores the preference that keeps it
  // hidden in later runs.
  Role().AddBattery(-1);
  EXPECT_FALSE(arrow->ActiveSelf());
  EXPECT_EQ(engine::Services::Get().Prefs().GetInt("ArrowTips"), 1);

  ASSERT_TRUE(Begin(false));  // a restart of the program
  engine::GameObject* again = Game->Engine().ActiveScene()->FindObject("Player/TipsArrow");
  // Again below 0.3, where the arrow appeared in the first run, so just the stored preference can
  // hold it back.
  Role().SetBattery(Role().MaxBattery() * 0.1f);
  EXPECT_FALSE(again->ActiveSelf());
}

}  // namespace
