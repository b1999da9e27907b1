/*
 * Drives the workbench and recharge pages from the outside: a test sets the role's money, charge,
 * health or counts, then reads labels and buttons back by widget path and checks what a purchase
 * changes. Labels and button states are read with the panel still closed, but a click comes only
 * after SetActive has opened it. Unlocks and money packs take two steps, a click and then WatchAd,
 * and nothing is granted in between. The last fixture edits a copy of the assets before the game
 * starts, then starts it twice to see what the saved preferences carry over.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/services/paths.h"
#include "engine/services/services.h"
#include "engine/ui/slider.h"
#include "game/ui/recharge_panel.h"
#include "game/ui/shop_item.h"
#include "game/ui/upgrade_item.h"
#include "game/ui/workbench_panel.h"
#include "ui_fixture.h"

namespace {

using game::ShopItem;
using game::UpgradeItem;

class Shop : public testsupport::UiRules {
protected:
  ShopItem& Item(const char* name) { return Widget<ShopItem>(std::string("WorkbenchPanel/") + name); }
  UpgradeItem& Line(const char* name) { return Widget<UpgradeItem>(std::string("WorkbenchPanel/") + name); }
  std::string PriceOf(const char* name) { return TextOf(std::string("WorkbenchPanel/") + name + "/m_PriceTxt"); }
  // Reads the button's state without pressing it, so it works while the workbench is closed.
  bool CanBuy(const char* name) { return Interactable(std::string("WorkbenchPanel/") + name + "/m_BuyBtn"); }
  // A battery of 1000 holding charge, and money; the events refresh every item.
  void Battery(float charge, int money) {
    // The same capacity at all seven entries keeps the refill sums independent of the battery's
    // level. Charge and money are set after Init so that the case's values are the last ones
    // written.
    Role().m_BatteryCapacities = {1000, 1000, 1000, 1000, 1000, 1000, 1000};
    Role().Init();
    Role().SetBattery(charge);
    Role().SetMoney(money);
  }
};

// One row: the state before, what the shop shows for it, and the state after one attempt to buy.
struct RefillCase {
  float Charge;
  int Money;
  const char* Price;  // before the Charge phrase; empty: the Full phrase
  bool Buyable;
  float ChargeAfter;
  int MoneyAfter;
};

class BatteryRefill : public Shop, public ::testing::WithParamInterface<RefillCase> {};

// The price is the missing charge at 80 units a dollar, rounded up, then limited to the money held
// but never shown below 1$. With 500 missing, 6.25 becomes 7$; 7 x 80 = 560 would reach 1060, so
// the charge stops at 1000 and 10$ leaves 3$.
TEST_P(BatteryRefill, CostsTheMissingChargeCutToTheMoney) {
  const RefillCase c = GetParam();
  Battery(c.Charge, c.Money);
  const std::string price(c.Price);
  EXPECT_EQ(PriceOf("BatteryItem"), price.empty() ? Localised("Full") : price + " " + Localised("Charge"));
  EXPECT_EQ(CanBuy("BatteryItem"), c.Buyable);
  game::WorkbenchPanel::Inst().SetActive(true, false);
  // A row that cannot buy clicks nothing, so the checks below then prove that showing the item
  // changed neither charge nor money. That includes the charge of 1200, which is not cut back to
  // 1000.
  if (c.Buyable) {
    ASSERT_TRUE(Click("WorkbenchPanel/BatteryItem/m_BuyBtn").Ok);
  }
  EXPECT_FLOAT_EQ(Role().Battery(), c.ChargeAfter);
  EXPECT_EQ(Role().Money(), c.MoneyAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, BatteryRefill,
                         ::testing::Values(RefillCase{500, 10, "7$", true, 1000, 3},   // 500 / 80 -> 7, capped at full
                                           RefillCase{500, 3, "3$", true, 740, 0},     // cut to the money: 3 x 80
                                           RefillCase{500, 0, "1$", false, 500, 0},    // shows 1$, cannot buy
                                           RefillCase{1000, 50, "", false, 1000, 50},  // full
                                           // Charged past the capacity: full, and nothing to gain by "buying".
                                           RefillCase{1200, 50, "", false, 1200, 50}));

TEST_F(Shop, AFullBatteryOrHealthShowsTheFullPhrase) {
  Battery(1000, 50);
  EXPECT_EQ(PriceOf("BatteryItem"), Localised("Full"));
  Role().SetHP(100);
  EXPECT_EQ(PriceOf("HealthItem"), Localised("Full"));
  EXPECT_FALSE(CanBuy("HealthItem"));
}

// The five missing points still cost a whole dollar, and that dollar heals all of them.
TEST_F(Shop, HealthAtNinetyFiveCostsOneAndHealsToFull) {
  Role().SetMoney(500);
  Role().SetHP(95);
  EXPECT_EQ(PriceOf("HealthItem"), "1$ " + Localised("Heal"));
  game::WorkbenchPanel::Inst().SetActive(true, false);
  ASSERT_TRUE(Click("WorkbenchPanel/HealthItem/m_BuyBtn").Ok);
  EXPECT_FLOAT_EQ(Role().HP(), 100);
  EXPECT_EQ(Role().Money(), 499);
  EXPECT_EQ(Named("sound").back(), "Upgrade");
}

TEST_F(Shop, DynamiteNeedsAHundred) {
  EXPECT_FALSE(Object("WorkbenchPanel/DynamiteItem/m_BuyBtn")->ActiveSelf());  // the unlock cover stands in its place
  // Called directly, this skips the advert; until it runs the buy button is inactive.
  Item("DynamiteItem").Unlock();
  EXPECT_TRUE(Object("WorkbenchPanel/DynamiteItem/m_BuyBtn")->ActiveSelf());
  // Starts the count from zero, as an unlock can bring a stick of its own; the 1 checked below is
  // then the bought one.
  Role().SetDynamiteCount(0);
  EXPECT_EQ(PriceOf("DynamiteItem"), "100$");
  EXPECT_EQ(PriceOf("LampItem"), "25$");
  // 99 and 100 stand on either side of the price, so the limit itself counts as enough.
  Role().SetMoney(99);
  EXPECT_FALSE(CanBuy("DynamiteItem"));
  Role().SetMoney(100);
  EXPECT_TRUE(CanBuy("DynamiteItem"));
  Item("DynamiteItem").Buy();
  EXPECT_EQ(Role().Money(), 0);
  EXPECT_EQ(Role().DynamiteCount(), 1);
  EXPECT_FALSE(CanBuy("DynamiteItem"));  // the money event refreshed it
}

TEST_F(Shop, AnUpgradeLineStopsAtLevelSeven) {
  UpgradeItem& line = Line("ShovelLine");
  // Six prices serve seven levels: the step from level n costs entry n - 1, so level 6 pays
  // prices[5] and level 7 has no entry.
  const std::vector<int> prices = line.m_Prices;
  ASSERT_EQ(prices.size(), 6u);
  // Five steps from level 1 reach level 6, taken on the role itself rather than through the shop.
  for (int i = 0; i < 5; ++i) Role().UpgradeShovel();
  // Exactly the last price, so the purchase below must leave 0.
  Role().SetMoney(prices[5]);
  EXPECT_EQ(line.Level(), 6);
  EXPECT_EQ(PriceOf("ShovelLine"), std::to_string(prices[5]) + "$");
  EXPECT_EQ(TextOf("WorkbenchPanel/ShovelLine/m_LevelTxt"), Localised("Upgrade/Shovel/6"));
  EXPECT_FLOAT_EQ(Widget<engine::ui::Slider>("WorkbenchPanel/ShovelLine/m_LevelSlider").Value(), 6.0f);
  EXPECT_TRUE(Interactable("WorkbenchPanel/ShovelLine/m_UpgradeBtn"));

  game::WorkbenchPanel::Inst().SetActive(true, false);
  ASSERT_TRUE(Click("WorkbenchPanel/ShovelLine/m_UpgradeBtn").Ok);
  EXPECT_EQ(Role().ShovelLevel(), 7);
  EXPECT_EQ(Role().Money(), 0);
  EXPECT_EQ(PriceOf("ShovelLine"), "$");
  EXPECT_EQ(TextOf("WorkbenchPanel/ShovelLine/m_LevelTxt"), Localised("Upgrade/Shovel/7"));
  // With this much money, only the top level can be what keeps the button disabled.
  Role().SetMoney(1000000);
  EXPECT_FALSE(Interactable("WorkbenchPanel/ShovelLine/m_UpgradeBtn"));
  // The direct call goes past the disabled button, so the method itself has to refuse.
  line.Upgrade();  // pressed anyway: there is no level 8
  EXPECT_EQ(Role().ShovelLevel(), 7);
}

TEST_F(Shop, AnUnlockNeedsAWatchedAdvertAndTheDynamiteComesAsAGift) {
  game::WorkbenchPanel::Inst().SetActive(true, false);
  EXPECT_TRUE(Item("DynamiteItem").UnlockButtonShown());
  EXPECT_FALSE(Click("WorkbenchPanel/DynamiteItem/m_BuyBtn").Ok);  // the unlock button covers it
  ASSERT_TRUE(Click("WorkbenchPanel/DynamiteItem/m_UnlockBtn").Ok);
  EXPECT_EQ(Host.Count(16), 1);
  EXPECT_TRUE(Item("DynamiteItem").UnlockButtonShown());  // not watched yet
  WatchAd();
  EXPECT_FALSE(Item("DynamiteItem").UnlockButtonShown());
  EXPECT_EQ(Role().DynamiteCount(), 1);
  // The unlock is kept as a float of 1 in the preferences; a missing key reads as 0 here.
  EXPECT_EQ(engine::Services::Get().Prefs().GetFloat("UnlockDynamite", 0), 1.0f);
}

TEST_F(Shop, MoneyPacksShowTheirTablesAndPayOnlyAfterTheAdvert) {
  EXPECT_EQ(TextOf("RechargePanel/Pack0/m_RewardTxt"), "50$");
  EXPECT_EQ(TextOf("RechargePanel/Pack0/m_PriceTxt"), Localised("Recharge/Free"));  // the layout's own text
  EXPECT_EQ(TextOf("RechargePanel/Pack1/m_PriceTxt"), "1.99 US$");
  EXPECT_EQ(TextOf("RechargePanel/Pack3/m_RewardTxt"), "2000$");
  game::RechargePanel::Inst().SetActive(true);
  EXPECT_EQ(Host.Count(4), 0);  // the recharge page tells the host nothing
  // Payments are measured from this amount, so the test does not depend on the money a new game
  // starts with.
  const int money = Role().Money();
  ASSERT_TRUE(Click("RechargePanel/Pack2/m_BuyBtn").Ok);
  EXPECT_EQ(Role().Money(), money);
  WatchAd();
  EXPECT_EQ(Role().Money(), money + 1000);
  ASSERT_TRUE(Click("RechargePanel/Pack2/m_BuyBtn").Ok);  // any number of times
  WatchAd();
  EXPECT_EQ(Role().Money(), money + 2000);
}

// The battery shop item and the battery upgrade line share one unlock key: a designer's layout
// that locks both shows it. Across a restart: the whole game.
class SharedUnlock : public testsupport::UiFixture {
protected:
  // The asset path is shared by the whole process, so the old one is kept here for TearDown to put
  // back. It is stored before SetUp's assertion, as TearDown runs even when that fails.
  std::filesystem::path SavedAssets;
  void SetUp() override {
    UiFixture::SetUp();
    SavedAssets = engine::Paths::AssetPath();
    const std::filesystem::path assets = Dir.Path() / "assets";
    std::filesystem::copy(SavedAssets, assets, std::filesystem::copy_options::recursive);
    const std::filesystem::path layout = assets / "ui" / "workbench_panel.json";
    std::ifstream in(layout);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string from = R"("type": "Battery", "needUnlock": false)";
    // The match is on exact text, spacing included. If the layout is reformatted the test stops
    // here, before replace would throw on a position of npos.
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), R"("type": "Battery", "needUnlock": true)");
    // The unnamed stream closes at the end of this statement, so the whole layout is on disk
    // before a game reads it.
    std::ofstream(layout) << text;
    engine::Paths::SetAssetPath(assets);
  }
  void TearDown() override {
    // The game is torn down first, while the path still points at the assets it was started with.
    UiFixture::TearDown();
    engine::Paths::SetAssetPath(SavedAssets);
  }
};

TEST_F(SharedUnlock, UnlockingTheShopItemUnlocksTheUpgradeLineFromTheNextStartOn) {
  // The game starts here and not in SetUp, so that it reads the edited layout.
  ASSERT_TRUE(BeginGame());
  EXPECT_TRUE(Widget<ShopItem>("WorkbenchPanel/BatteryItem").UnlockButtonShown());
  EXPECT_TRUE(Widget<UpgradeItem>("WorkbenchPanel/BatteryLine").UnlockButtonShown());
  game::WorkbenchPanel::Inst().SetActive(true, false);
  ASSERT_TRUE(Click("WorkbenchPanel/BatteryItem/m_UnlockBtn").Ok);
  WatchAd();
  EXPECT_FALSE(Widget<ShopItem>("WorkbenchPanel/BatteryItem").UnlockButtonShown());
  EXPECT_TRUE(Widget<UpgradeItem>("WorkbenchPanel/BatteryLine").UnlockButtonShown());  // until the next start
  // Written out before the restart, since the second start learns of the unlock from the
  // preferences.
  engine::Services::Get().Prefs().Save();
  ASSERT_TRUE(BeginGame());
  EXPECT_FALSE(Widget<ShopItem>("WorkbenchPanel/BatteryItem").UnlockButtonShown());
  EXPECT_FALSE(Widget<UpgradeItem>("WorkbenchPanel/BatteryLine").UnlockButtonShown());
  EXPECT_TRUE(Widget<UpgradeItem>("WorkbenchPanel/JetpackLine").UnlockButtonShown());  // its own key
}

}  // namespace
