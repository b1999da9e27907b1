// What the autoplay buys at the workbench, through the panel's buttons, from a known role state:
// the charge before a heal, a heal only for a real hurt, and lamps and dynamite only with money
// the next upgrade can spare.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/services/preferences.h"
#include "engine/services/services.h"
#include "game/scenes/digging_layout.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/terrain_host.h"
#include "game/world/dig_site_generator.h"
#include "game_fixture.h"

namespace {

class BotShopTest : public testsupport::GameFixture {
protected:
  void SetUp() override { ASSERT_TRUE(Begin(false)); }
  void Do(const std::string& line) { ASSERT_TRUE(Game->Console().Execute(line).Ok) << line; }
  // Starts the bot with a low charge, which sends it to the workbench first, and runs until it
  // closes the workbench's panel (before the first strike of the trip after it).
  bool ShopOnce() {
    Do("bot");
    for (int i = 0; i < 60 * 30; ++i) {
      Game->Step();
      for (const nlohmann::json& e : Events)
        if (e.value("type", "") == "bot" && e.value("click", "") == "WorkbenchPanel/m_CloseBtn") return true;
    }
    return false;
  }
};

TEST_F(BotShopTest, TheChargeComesBeforeAHealAndOnlyARealHurtIsHealed) {
  struct Case {
    float Battery, HP;
    int Money;
    float BatteryAfter, HPAfter;
    int MoneyAfter;
  };
  // A unit of money fills 80 of the charge or 10 hit points, the refill cut to what is there.
  const Case cases[] = {
      {30.0f, 40.0f, 10, 100.0f, 100.0f, 3},  // 1$ the charge, 6$ the 60 hit points
      {30.0f, 70.0f, 10, 100.0f, 70.0f, 9},   // a scratch is left as it is
      {30.0f, 40.0f, 1, 100.0f, 40.0f, 0},    // one unit: the charge gets it, not the heal
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "battery " << c.Battery << ", hp " << c.HP << ", money " << c.Money);
    ASSERT_TRUE(Begin(false));
    Role().SetBattery(c.Battery);
    Role().SetHP(c.HP);
    Role().SetMoney(c.Money);
    ASSERT_TRUE(ShopOnce());
    EXPECT_FLOAT_EQ(Role().Battery(), c.BatteryAfter);
    EXPECT_FLOAT_EQ(Role().HP(), c.HPAfter);
    EXPECT_EQ(Role().Money(), c.MoneyAfter);
  }
}

TEST_F(BotShopTest, LampsAndDynamiteWaitUntilTheNextUpgradeCanSpareThem) {
  struct Case {
    int Money;
    int Lamps, Dynamite, MoneyAfter;
  };
  // Every line at level 4 and open, dynamite too: the cheapest next level is the bag's, 270, so a
  // lamp must leave a quarter of it over (68), dynamite half (135). The charge's top-up of 350 of
  // 380 comes first, 5$.
  for (const char* key : {"UnlockDynamite", "UnlockBattery", "UnlockJetpack"})
    engine::Services::Get().Prefs().SetFloat(key, 1.0f);
  ASSERT_TRUE(engine::Services::Get().Prefs().Save());
  const Case cases[] = {
      {90, 0, 0, 85},    // 85: a lamp would leave 60
      {230, 1, 0, 200},  // 225: a lamp leaves 200, dynamite would leave 100
      {265, 1, 1, 135},  // 260: a lamp, then dynamite leaves just the 135
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "money " << c.Money);
    ASSERT_TRUE(Begin(false));
    for (const char* line : {"Shovel", "Inventory", "Battery", "Jetpack"})
      for (int level = 1; level < 4; ++level) Do(std::string("upgrade ") + line);
    Role().SetBattery(30.0f);
    Role().SetMoney(c.Money);
    ASSERT_TRUE(ShopOnce());
    EXPECT_EQ(Role().LampCount(), c.Lamps);
    EXPECT_EQ(Role().DynamiteCount(), c.Dynamite);
    EXPECT_EQ(Role().Money(), c.MoneyAfter);
  }
}

TEST_F(BotShopTest, BrokeAndOutOfChargeItWatchesTheFreePacksAdvertAndRefills) {
  // Nothing in reach on a tenth of the charge, and no money for more: the free pack (50$) is the
  // way on, and the refill comes out of it.
  Role().SetMoney(0);
  Role().SetBattery(10.0f);
  Do("bot");
  bool paid = false, refilled = false;
  for (int i = 0; i < 60 * 40 && !refilled; ++i) {
    Game->Step();
    paid = paid || Role().Money() >= 45;
    refilled = paid && Role().Battery() >= Role().MaxBattery() - 1.0f;
  }
  EXPECT_TRUE(paid) << "money " << Role().Money();
  EXPECT_TRUE(refilled) << "battery " << Role().Battery();
  const std::vector<std::string> panels = Named("panel");
  EXPECT_NE(std::find(panels.begin(), panels.end(), "RechargePanel"), panels.end());
}

TEST_F(BotShopTest, WithAStickAndTheJetpackItBlastsItsWayDownDeepUnderTheTop) {
  // A stick and the jetpack that gets it out of the crater: thrown on a way down within a few
  // minutes, deep under the ground the walks up top cross.
  Do("upgrade Jetpack");
  Role().SetDynamiteCount(1);
  Do("bot");
  const auto* host = Engine().ActiveScene()->FindObject(game::names::Terrain)->GetComponent<game::TerrainHost>();
  engine::Transform& body = Engine().ActiveScene()->FindObject(game::names::Player)->GetTransform();
  bool thrown = false;
  for (int i = 0; i < 60 * 400 && !thrown; ++i) {
    Game->Step();
    if (Role().DynamiteCount() > 0) continue;
    thrown = true;
    const glm::vec3 p = body.Position();
    const float feet = p.y - game::layout::PlayerHeight * 0.5f;
    EXPECT_GT(host->Generator().SurfaceHeight(p.x, p.z) - feet, 5.5f) << "thrown at " << p.x << " " << p.z;
  }
  EXPECT_TRUE(thrown);
}

}  // namespace
