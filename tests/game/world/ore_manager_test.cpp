/*
 * Drives the ore manager from spawn rules to save record. Rules put in SpawnConfigs become child
 * objects of the manager when ScatterOres runs, and MakeSaveRecord turns the ores into the list a
 * save holds. The rule tests start with an empty manager and supply their own rules, while the
 * seed test begins the whole game so that its own rules apply.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "game/core/ore_item.h"
#include "game_fixture.h"
#include "rule_scene.h"

namespace {

using game::OreType;

// The ore manager, empty, and the player who picks ores up.
class OreTest : public testsupport::RuleScene {
protected:
  void SetUp() override { Build({.Ores = true}); }
};

TEST_F(OreTest, ScatterPlacesEachRuleWithinTheAreaAndItsBand) {
  game::OreManager& m = Ores();
  ASSERT_EQ(m.GetTransform().ChildCount(), 0);
  // Moved off the origin so that bounds measured from the world origin instead of the manager
  // would fail. The two depth bands do not overlap, so an ore placed by the wrong rule shows up
  // too.
  m.GetTransform().SetPosition({10.0f, 5.0f, -3.0f});
  m.SpawnConfigs = {{OreType::Coal, -10.0f, -2.0f, 10, m.m_OrePre[1]},
                    {OreType::Gold, -40.0f, -30.0f, 5, m.m_OrePre[5]}};
  m.ScatterOres();
  const auto& children = m.GetTransform().Children();
  ASSERT_EQ(children.size(), 15u);
  for (std::size_t i = 0; i < children.size(); ++i) {
    glm::vec3 d = children[i]->Position() - m.GetTransform().Position();
    EXPECT_LE(std::abs(d.x), 26.0f + 1e-4f);
    EXPECT_LE(std::abs(d.z), 26.0f + 1e-4f);
    // Children keep the order of the rules: indices 0 to 9 are the ten coal, 10 to 14 the five
    // gold.
    const bool coal = i < 10;
    EXPECT_EQ(children[i]->Owner().GetComponent<game::OreItem>()->GetOreType(), coal ? OreType::Coal : OreType::Gold);
    EXPECT_GE(d.y, coal ? -10.0f - 1e-4f : -40.0f - 1e-4f);
    EXPECT_LE(d.y, coal ? -2.0f + 1e-4f : -30.0f + 1e-4f);
    EXPECT_EQ(children[i]->LocalScale(), glm::vec3(1.0f));
    EXPECT_TRUE(children[i]->Owner().CompareTag("Ore"));
  }
}

// The game's own ore rules and seed: the whole game.
class OreSeedTest : public testsupport::GameFixture {};

TEST_F(OreSeedTest, TheSameSeedScattersTheSameOres) {
  ASSERT_TRUE(Begin(false, 1));
  const std::string first = game::ToJson(Ores().MakeSaveRecord());
  ASSERT_TRUE(Begin(false, 1));
  // Comparing the JSON text covers every saved field of every ore, and their order.
  EXPECT_EQ(game::ToJson(Ores().MakeSaveRecord()), first);
  ASSERT_TRUE(Begin(false, 2));
  EXPECT_NE(game::ToJson(Ores().MakeSaveRecord()), first);
}

TEST_F(OreTest, SaveMarksBagOresAndDropsSoldOnes) {
  Ores().SpawnConfigs = {{OreType::Iron, -6.0f, -2.0f, 4, Ores().m_OrePre[2]}};
  Ores().ScatterOres();
  const int scattered = Ores().GetTransform().ChildCount();
  ASSERT_EQ(scattered, 4);
  game::OreSaveData fresh = Ores().MakeSaveRecord();
  ASSERT_EQ(static_cast<int>(fresh.oreSave.size()), scattered);
  for (const game::OreSave& o : fresh.oreSave) EXPECT_FALSE(o.IsPickUp);

  engine::Transform* first = Ores().GetTransform().GetChild(0);
  engine::Transform* second = Ores().GetTransform().GetChild(1);
  Role().PickUpOre(*first->Owner().GetComponent<game::OreItem>(), false);
  game::OreSaveData picked = Ores().MakeSaveRecord();
  EXPECT_TRUE(picked.oreSave[0].IsPickUp);
  EXPECT_FALSE(picked.oreSave[1].IsPickUp);

  Role().SellAll();
  Step();
  game::OreSaveData sold = Ores().MakeSaveRecord();
  EXPECT_EQ(static_cast<int>(sold.oreSave.size()), scattered - 1);
  // With the first of four ores sold, three records remain and the second ore moves up to index 0.
  EXPECT_EQ(sold.oreSave[0].Position, second->LocalPosition());
}

}  // namespace
