/*
 * Pins down what the role state tells its movement, tool and feedback links, and in which order.
 * Three recording links write into one shared log, so the expected lists show how calls to
 * different links interleave. A test connects them with Link(), runs an operation and calls
 * Take(), which hands over the log and empties it for the next step. The links are connected
 * before Init(), because Init() already reports through them. The last test connects none and
 * reads the role state directly, to show that the rules do not depend on a listener.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine_services.h"
#include "game/core/ore_item.h"
#include "game/core/role_links.h"
#include "game/core/role_manager.h"

namespace {

using game::OreType;

// Every call the role state makes through its three links, as one line each, in order.
using Calls = std::vector<std::string>;

// Rounds to a whole percent, so float noise stays out of the expected text: 0.02 gives "2" and
// -0.5 gives "-50".
std::string Percent(float fraction) { return std::to_string(std::lround(fraction * 100.0f)); }

struct Movement final : game::RoleMovement {
  explicit Movement(Calls& log) : Log(&log) {}
  Calls* Log;
  void Death() override { Log->push_back("move.Death"); }
  // The transform is dropped: the log proves when the respawn was passed on, not where to.
  void Respawn(const engine::Transform&) override { Log->push_back("move.Respawn"); }
};

struct Tools final : game::RoleTools {
  explicit Tools(Calls& log) : Log(&log) {}
  Calls* Log;
  void SetToolLevel(int level) override { Log->push_back("tools.SetToolLevel " + std::to_string(level)); }
  void InitButtons() override { Log->push_back("tools.InitButtons"); }
  void TakeDigTool() override { Log->push_back("tools.TakeDigTool"); }
  void Death() override { Log->push_back("tools.Death"); }
};

struct Feedback final : game::RoleFeedback {
  explicit Feedback(Calls& log) : Log(&log) {}
  Calls* Log;
  void ShowBattery(float f) override { Log->push_back("battery " + Percent(f)); }
  void ShowHP(float f) override { Log->push_back("hp " + Percent(f)); }
  void BatteryWarning() override { Log->push_back("warning"); }
  // The flags are appended one by one: critical alone gives "notices critical", and neither gives
  // a bare "notices", which stands for both being taken down.
  void ShowBatteryNotices(bool low, bool critical) override {
    Log->push_back(std::string("notices") + (low ? " low" : "") + (critical ? " critical" : ""));
  }
  void ShowDynamiteCount(int n) override { Log->push_back("dynamite " + std::to_string(n)); }
  void ShowLampCount(int n) override { Log->push_back("lamps " + std::to_string(n)); }
  void ShowJetpackLevel(int level) override { Log->push_back("jetpack " + std::to_string(level)); }
  void OreDestroyed() override { Log->push_back("ore destroyed"); }
  void OrePickedUp(OreType type) override { Log->push_back("picked " + std::string(game::OreTypeName(type))); }
  void NewOreKind() override { Log->push_back("new kind"); }
  void BagFull(bool withSound) override { Log->push_back(withSound ? "bag full, sound" : "bag full"); }
  void BagHasRoom() override { Log->push_back("bag has room"); }
  void ShowDeath(bool isHPZero) override { Log->push_back(isHPZero ? "death panel hp" : "death panel battery"); }
};

// The role state alone on one object, no interface, no controllers: only the links see it.
class RoleLinks : public testsupport::EngineServicesTest {
protected:
  // Declared before the three recorders because they keep its address, so it is also destroyed
  // after them.
  Calls Log;
  Movement Move{Log};
  Tools Hands{Log};
  Feedback Shown{Log};
  game::RoleManager* Role = nullptr;

  void SetUp() override {
    EngineServicesTest::SetUp();
    Eng->RegisterScene("Links", [this](engine::Scene&) {
      Role = Eng->CreateObject("Player")->AddComponent<game::RoleManager>();
      // Two at every level, so two ores fill the bag and an inventory upgrade does not change the
      // capacity in these tests.
      Role->m_InventoryCapacities.fill(2);
    });
    ASSERT_TRUE(Eng->LoadScene("Links"));
  }
  void Link() {
    Role->m_MoveController = &Move;
    Role->m_ToolController = &Hands;
    Role->m_Feedback = &Shown;
  }
  game::OreItem& Ore(OreType type) { return *Eng->CreateObject("Ore")->AddComponent<game::OreItem>(type, 0.5f); }
  // std::exchange leaves an empty log behind, so an expectation sees just the calls made since the
  // previous Take().
  Calls Take() { return std::exchange(Log, {}); }
};

TEST_F(RoleLinks, EachOperationTellsItsLinksInTheOrderOfItsRules) {
  Link();
  Role->Init();
  EXPECT_EQ(Take(), (Calls{"dynamite 0", "lamps 0", "jetpack 1", "hp 100", "tools.SetToolLevel 1", "battery 100",
                           "notices", "tools.InitButtons"}));

  // The bag holds two: a new kind, a second of it filling the bag, then one destroyed.
  Role->PickUpOre(Ore(OreType::Gold), false);
  Role->PickUpOre(Ore(OreType::Gold), false);
  Role->PickUpOre(Ore(OreType::Coal), false);
  EXPECT_EQ(Take(), (Calls{"picked Gold", "new kind", "picked Gold", "bag full, sound", "ore destroyed"}));

  // One step from full to 2 % crosses both thresholds: two warnings, the critical notice alone.
  Role->SetBattery(2.0f);
  EXPECT_EQ(Take(), (Calls{"battery 2", "warning", "warning", "notices critical"}));
  // A negative amount means a full charge, which also takes the notices down without a warning.
  Role->AddBattery(-1.0f);
  EXPECT_EQ(Take(), (Calls{"battery 100", "notices"}));

  Role->UpgradeShovel();
  // Reports room although the bag still holds two of two here: the message belongs to the upgrade
  // and is not worked out from the count.
  Role->UpgradeInventory();
  Role->UpgradeJetpack();
  Role->AddDynamite(2);
  EXPECT_EQ(Take(), (Calls{"tools.TakeDigTool", "tools.SetToolLevel 2", "bag has room", "jetpack 2", "dynamite 2"}));

  // Death empties the bag between the controllers and the death panel; once only.
  Role->TakeDamage(150.0f);
  Role->TakeDamage(10.0f);
  EXPECT_EQ(Take(), (Calls{"hp -50", "move.Death", "tools.Death", "bag has room", "death panel hp", "hp -60"}));
  // Health and battery come back at 20. That is below the 30 % threshold but above 5 %, hence one
  // warning and the low notice.
  Role->Respawn(Role->GetTransform());
  EXPECT_EQ(Take(), (Calls{"hp 20", "battery 20", "warning", "notices low", "move.Respawn"}));
}

TEST_F(RoleLinks, ALoadedBagIsQuietButShowsThatItIsFull) {
  Link();
  Role->Init();
  Take();
  // With true, as for an ore from a save, the pick-up and new-kind messages stay away; the second
  // ore still reports the full bag, without its sound.
  Role->PickUpOre(Ore(OreType::Iron), true);
  Role->PickUpOre(Ore(OreType::Iron), true);
  EXPECT_EQ(Take(), (Calls{"bag full"}));
  EXPECT_EQ(Role->BagCount(), 2);
}

TEST_F(RoleLinks, WithoutLinksTheRulesStillApply) {
  int moneyEvents = 0;
  // Subscribed before Init(), which raises the one event counted at the end. Pick-ups, the shovel
  // upgrade and the death add none.
  Role->OnMoneyChanged.Subscribe([&](int) { ++moneyEvents; });
  Role->Init();
  Role->PickUpOre(Ore(OreType::Gold), false);
  Role->PickUpOre(Ore(OreType::Gold), false);
  Role->PickUpOre(Ore(OreType::Gold), false);
  EXPECT_EQ(Role->BagCount(), 2);
  Role->UpgradeShovel();
  EXPECT_EQ(Role->ShovelLevel(), 2);
  // Far more than the charge, so the battery runs out; that death empties the bag even with nobody
  // to tell.
  Role->UseBattery(1000.0f);
  EXPECT_TRUE(Role->IsDeath());
  EXPECT_EQ(Role->BagCount(), 0);
  EXPECT_EQ(moneyEvents, 1);
}

}  // namespace
