/*
 * Fills the bag with console pickups, opens the sell panel and checks what a player would read
 * there, then sells and closes through clicks. The role holds the money and the bag, and the
 * panels take their rows and figures from it when SetActive opens them, so ores are picked before
 * an opening and a changed bag needs another one. The second argument of SetActive tells the sell
 * panel whether it was reached from the remote workbench, which decides where closing leads.
 */
#include <gtest/gtest.h>

#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/inventory_panel.h"
#include "game/ui/sell_panel.h"
#include "game/ui/workbench_panel.h"
#include "ui_fixture.h"

namespace {

using game::InventoryPanel;
using game::SellPanel;

// The interface and the ore manager the picked-up ores come from.
class Selling : public testsupport::UiRules {
protected:
  Parts SceneParts() override { return {.Ores = true, .Interface = true}; }
  // A failed assertion in here leaves only this helper, so the calling test goes on with whatever
  // the bag holds.
  void Pick(const char* kind, int count = 1) {
    ASSERT_TRUE(Run(std::string("pickup ") + kind + " " + std::to_string(count)).Ok);
  }
  // The short path is enough for the lookup, although the row really sits deeper, under
  // Window/m_ContentObj/m_ParentObj.
  std::vector<std::string> Row(int i) {
    const std::string row = "SellPanel/SellItem" + std::to_string(i) + "/";
    return {TextOf(row + "m_NameTxt"), TextOf(row + "m_CountTxt"), TextOf(row + "m_PriceTxt"),
            TextOf(row + "m_TotalTxt")};
  }
  // The figures a player reads beside a shown "Bag value" label (one, when the panel is right).
  std::vector<std::string> ShownBagValues() {
    // Walks the whole panel with an explicit stack instead of naming widgets, so a second or stale
    // figure beside another label would be found too. Labels are recognised by phrase key, which
    // keeps the search independent of the language.
    std::vector<std::string> values;
    std::vector<engine::GameObject*> open{Object("SellPanel")};
    while (!open.empty()) {
      engine::GameObject* o = open.back();
      open.pop_back();
      // Children are pushed before the label test below, since most of the tree is not a label and
      // must still be searched through.
      for (engine::Transform* child : o->GetTransform().Children()) open.push_back(&child->Owner());
      const engine::ui::Text* label = o->GetComponent<engine::ui::Text>();
      if (!label || label->Phrase() != "Sell/BagValue" || !Shown(engine::ui::WidgetPath(*o))) continue;
      for (engine::Transform* sibling : o->GetTransform().Parent()->Children()) {
        const engine::ui::Text* value = sibling->Owner().GetComponent<engine::ui::Text>();
        // Siblings that are hidden are left out, so an outdated value may stay in a hidden widget
        // without being counted.
        if (value && value != label && Shown(engine::ui::WidgetPath(sibling->Owner())))
          values.push_back(value->Value());
      }
    }
    return values;
  }
  int ShownRows() {
    int n = 0;
    // Counts the rows switched on, not the pool's size, which also includes surplus rows kept for
    // later.
    for (const auto& r : SellPanel::Inst().Items())
      if (r && r->GetGameObject().ActiveSelf()) ++n;
    return n;
  }
};

// A first bag can hold one ore of each of the eight kinds: all eight rows stand inside the window,
// above the bag's value, which stands above the sell button.
TEST_F(Selling, EightKindsFitAboveTheBagsValueAndTheSellButton) {
  for (const char* kind : {"Stone", "Coal", "Iron", "Copper", "Silver", "Gold", "Platinum", "Diamond"}) Pick(kind);
  SellPanel::Inst().SetActive(true, false);
  RunFor(0.1);  // the rows are laid out
  ASSERT_EQ(ShownRows(), 8);
  auto rect = [this](const std::string& path) {
    return Object(path)->GetComponent<engine::ui::RectTransform>()->CanvasRect();  // y up
  };
  const engine::ui::Rect window = rect("SellPanel/Window");
  const engine::ui::Rect header = rect("SellPanel/m_ContentObj/Header");
  const engine::ui::Rect first = rect("SellPanel/SellItem0");
  const engine::ui::Rect last = rect("SellPanel/SellItem7");
  const engine::ui::Rect value = rect("SellPanel/m_ContentObj/TotalRow");
  const engine::ui::Rect sell = rect("SellPanel/m_SellBtn");
  // With y pointing up, a row's top edge must not exceed the header's bottom edge. The checks go
  // down the window from there: rows, bag value, sell button, window bottom. Touching edges are
  // allowed, and the first and last rows stand for those between them.
  EXPECT_LE(first.Max().y, header.Min.y);
  EXPECT_GE(last.Min.y, value.Max().y);
  EXPECT_GE(value.Min.y, sell.Max().y);
  EXPECT_GE(sell.Min.y, window.Min.y);
  EXPECT_LE(header.Max().y, window.Max().y);
}

TEST_F(Selling, TwoKindsGiveTwoRowsInPickUpOrderAndTheBagsValue) {
  Pick("Coal");
  Pick("Gold", 3);
  SellPanel::Inst().SetActive(true, false);
  EXPECT_EQ(Host.Count(4), 1);  // every opening tells the host
  ASSERT_EQ(ShownRows(), 2);
  // Each row reads name, count, unit price and total: one coal at 2 gives 2, three gold at 50 give
  // 150, and the bag's value is their sum, 152.
  EXPECT_EQ(Row(0), (std::vector<std::string>{Localised("Ore/Coal"), "1", "2$", "2$"}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{Localised("Ore/Gold"), "3", "50$", "150$"}));
  EXPECT_EQ(TextOf("SellPanel/m_TotalTxt"), "152$");
  EXPECT_EQ(ShownBagValues(), std::vector<std::string>{"152$"});
  EXPECT_TRUE(Shown("SellPanel/m_SellBtn"));
  EXPECT_FALSE(Shown("SellPanel/m_EmptyObj"));

  // The layout is switched off while the rows fill and on again 0.02 s later: then they stack.
  RunFor(0.05);
  const float firstBottom = Widget<engine::ui::RectTransform>("SellPanel/SellItem0").CanvasRect().Min.y;
  const float secondTop = Widget<engine::ui::RectTransform>("SellPanel/SellItem1").CanvasRect().Max().y;
  EXPECT_LT(secondTop, firstBottom);

  // The balance is read just before the sale, so the check holds for any starting money.
  const int money = Role().Money();
  ASSERT_TRUE(Click("SellPanel/m_SellBtn").Ok);
  EXPECT_EQ(Role().Money(), money + 152);
  EXPECT_EQ(Role().BagCount(), 0);
  EXPECT_FALSE(Shown("SellPanel/m_SellBtn"));  // no second sale without reopening
  EXPECT_TRUE(Shown("SellPanel/m_EmptyObj"));
  // The value just sold is not refreshed until the next opening, and not shown either: what the
  // panel shows under "Nothing to sell" is an empty bag's value.
  EXPECT_EQ(TextOf("SellPanel/m_TotalTxt"), "152$");
  EXPECT_EQ(ShownBagValues(), std::vector<std::string>{"0$"});
  EXPECT_FALSE(Click("SellPanel/m_SellBtn").Ok);
  const std::vector<std::string> sounds = Named("sound");
  // The refused second click must not play the sound again.
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Sell"), 1);
}

TEST_F(Selling, AnEmptyBagShowsTheEmptyNoticeAndNothingToSell) {
  SellPanel::Inst().SetActive(true, false);
  EXPECT_TRUE(Shown("SellPanel/m_EmptyObj"));
  EXPECT_FALSE(Shown("SellPanel/m_SellBtn"));
  EXPECT_EQ(ShownRows(), 0);
  EXPECT_EQ(TextOf("SellPanel/m_TotalTxt"), "0$");
  EXPECT_EQ(ShownBagValues(), std::vector<std::string>{"0$"});
  ASSERT_TRUE(Click("SellPanel/m_CloseBtn").Ok);
  InventoryPanel::Inst().SetActive(true);
  EXPECT_TRUE(Shown("InventoryPanel/m_EmptyObj"));
  EXPECT_EQ(TextOf("InventoryPanel/m_CapacityTxt"), "0/" + std::to_string(Role().BagCapacity()));
  // An empty bag does not create even one inventory row.
  EXPECT_TRUE(InventoryPanel::Inst().Items().empty());
}

TEST_F(Selling, RowsArePooledAndSurplusOnesHidden) {
  for (const char* kind : {"Stone", "Coal", "Iron", "Copper", "Silver"}) Pick(kind);
  SellPanel::Inst().SetActive(true, false);
  InventoryPanel::Inst().SetActive(true);
  EXPECT_EQ(ShownRows(), 5);
  EXPECT_EQ(TextOf("InventoryPanel/m_CapacityTxt"), "5/" + std::to_string(Role().BagCapacity()));
  EXPECT_EQ(TextOf("InventoryPanel/InventoryItem4/m_NameTxt"), Localised("Ore/Silver"));
  // Sells through the role without touching the panels, which are then opened again over their old
  // five rows to prove that an opening refills them.
  Role().SellAll();
  Pick("Diamond");
  Pick("Stone", 2);
  SellPanel::Inst().SetActive(true, false);
  InventoryPanel::Inst().SetActive(true);
  // Two kinds reuse two of the five rows, and the other three stay in the pool, hidden.
  EXPECT_EQ(SellPanel::Inst().Items().size(), 5u);  // the pool only grows
  EXPECT_EQ(ShownRows(), 2);
  EXPECT_EQ(Row(0)[0], Localised("Ore/Diamond"));  // the new bag's order
  EXPECT_EQ(TextOf("InventoryPanel/InventoryItem1/m_CountTxt"), "2");
  EXPECT_FALSE(Shown("InventoryPanel/InventoryItem2"));
}

TEST_F(Selling, ASellPanelOpenedFromTheRemoteWorkbenchReturnsToIt) {
  Pick("Iron");
  // The second true opens the workbench in its remote mode, the one that offers the sell button.
  game::WorkbenchPanel::Inst().SetActive(true, true);
  ASSERT_TRUE(Click("WorkbenchPanel/m_SellBtn").Ok);
  EXPECT_FALSE(game::WorkbenchPanel::Inst().IsShown());
  EXPECT_TRUE(SellPanel::Inst().IsShown());
  EXPECT_TRUE(SellPanel::Inst().IsAd());
  // Selling before closing shows that a sale does not lose the way back to the workbench.
  ASSERT_TRUE(Click("SellPanel/m_SellBtn").Ok);
  ASSERT_TRUE(Click("SellPanel/m_CloseBtn").Ok);
  EXPECT_FALSE(SellPanel::Inst().IsShown());
  EXPECT_TRUE(game::WorkbenchPanel::Inst().IsShown());
  EXPECT_TRUE(game::WorkbenchPanel::Inst().SellButtonShown());  // still the remote mode
  // At the desk the panel just closes.
  SellPanel::Inst().SetActive(true, false);
  // The workbench is hidden by hand first, so if it were shown at the end, closing the sell panel
  // would be the cause.
  game::WorkbenchPanel::Inst().SetActive(false, false);
  ASSERT_TRUE(Click("SellPanel/m_CloseBtn").Ok);
  EXPECT_FALSE(game::WorkbenchPanel::Inst().IsShown());
}

TEST_F(Selling, TheTraceNamesEveryPanelAndRowText) {
  Pick("Gold");
  // Drops the events recorded so far, so the single panel event expected below belongs to this
  // opening.
  Events.clear();
  SellPanel::Inst().SetActive(true, false);
  std::vector<std::string> texts;
  for (const nlohmann::json& e : Of("text"))
    texts.push_back(e["name"].get<std::string>() + "=" + e["text"].get<std::string>());
  // The trace gives a row's text its full path, while the total keeps the short name; anything
  // that reads the trace has to match each form exactly.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "SellPanel/Window/m_ContentObj/m_ParentObj/SellItem0/m_TotalTxt=50$"),
            texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "SellPanel/m_TotalTxt=50$"), texts.end());
  ASSERT_EQ(Of("panel").size(), 1u);
  EXPECT_EQ(Of("panel")[0]["name"], "SellPanel");
  EXPECT_EQ(Of("panel")[0]["show"], true);
}

}  // namespace
