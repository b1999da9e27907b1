#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "engine/services/paths.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

#include "game/core/ore_type.h"
#include "game/scenes/layout_check.h"
#include "game/ui/hud_panel.h"
#include "game/ui/station_name_tags.h"
#include "game_fixture.h"

namespace {

class LayoutCheck : public testsupport::GameFixture {};

// Phones from 16:9 to 20:9 and tablets at 4:3 and 16:10, in both languages: nothing overlaps,
// leaves the screen, is too small for a thumb or spills out of its box.
TEST_F(LayoutCheck, EveryPhoneScreenInBothLanguagesIsClean) {
  const int screens[][2] = {{1280, 720},  {2400, 1080}, {2340, 1080}, {1600, 720},
                            {2048, 1536}, {1280, 800},  {3200, 1440}};
  for (const auto& s : screens)
    for (const char* lang : {"en", "zh-Hans"}) {
      ASSERT_TRUE(Begin(false));
      game::LayoutCheckOptions o;
      o.Screen = {static_cast<float>(s[0]), static_cast<float>(s[1])};
      o.Language = lang;
      const nlohmann::json report = game::CheckLayouts(*Game, o);
      SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]) + " " + lang);
      EXPECT_EQ(game::LayoutReportText(report), "");
    }
}

}  // namespace

namespace {

// Names of one list's findings under a key ("a", "widget", "phrase").
std::vector<std::string> Names(const nlohmann::json& list, const char* key) {
  std::vector<std::string> out;
  for (const nlohmann::json& f : list) out.push_back(f.value(key, ""));
  return out;
}

// A HUD broken on purpose, one fault of each kind: the check names each and nothing else.
TEST_F(LayoutCheck, EachKindOfFaultIsFoundAndNamed) {
  ASSERT_TRUE(Begin(false));
  game::LayoutCheckOptions o;
  o.Screen = {2400, 1080};
  o.Prepare = [](game::HeadlessGame& g) {
    auto rect = [&g](const char* path) {
      return engine::ui::FindWidgetObject(g.Engine(), path)->GetComponent<engine::ui::RectTransform>();
    };
    rect("HudPanel/m_InventoryBtn")->AnchoredPosition =
        rect("HudPanel/m_SettingsBtn")->AnchoredPosition + glm::vec2(0, -40);
    rect("HudPanel/m_RechargeBtn")->AnchoredPosition.x += 100.0f;  // past the right edge
    rect("HudPanel/m_AutoDigBtn")->SizeDelta = {80.0f, 80.0f};     // under a fingertip
    engine::ui::FindWidgetObject(g.Engine(), "HudPanel/Money/Amount")
        ->GetComponent<engine::ui::Text>()
        ->SetText("123456789012345678901234567890$");
    engine::ui::FindWidgetObject(g.Engine(), "HudPanel/m_AddMoneyBtn/Label")
        ->GetComponent<engine::ui::Text>()
        ->SetPhrase("Hud/NoSuchPhrase");
    // The free pack's price slid down half under its button (a price under its own button, whole, would
    // be a cover: that is left alone).
    engine::ui::FindWidgetObject(g.Engine(), "RechargePanel/Window/Pack0/m_PriceTxt")
        ->GetComponent<engine::ui::RectTransform>()
        ->AnchoredPosition.y -= 45.0f;
    // The locked dynamite's unlock face slid left over the name, and the lamp's unlock cover
    // shown with its advert mark half on the lamp's buy button.
    engine::ui::FindWidgetObject(g.Engine(), "WorkbenchPanel/Window/Shop/DynamiteItem/m_UnlockBtn/Face")
        ->GetComponent<engine::ui::RectTransform>()
        ->AnchoredPosition.x -= 240.0f;
    engine::GameObject* lampCover =
        engine::ui::FindWidgetObject(g.Engine(), "WorkbenchPanel/Window/Shop/LampItem/m_UnlockBtn");
    lampCover->SetActive(true);
    engine::ui::FindWidgetObject(g.Engine(), "WorkbenchPanel/Window/Shop/LampItem/m_UnlockBtn/Face")
        ->GetComponent<engine::ui::RectTransform>()
        ->AnchoredPosition.x -= 180.0f;
  };
  const nlohmann::json report = game::CheckLayouts(*Game, o);
  ASSERT_EQ(report["overlaps"].size(), 1u) << report["overlaps"].dump(1);
  const std::set<std::string> pair{report["overlaps"][0]["a"], report["overlaps"][0]["b"]};
  EXPECT_EQ(pair, (std::set<std::string>{"GameCanvas/HudPanel/m_SettingsBtn", "GameCanvas/HudPanel/m_InventoryBtn"}));
  EXPECT_EQ(Names(report["offscreen"], "widget"),
            (std::vector<std::string>{"GameCanvas/HudPanel/m_RechargeBtn", "GameCanvas/HudPanel/m_RechargeBtn/Label"}));
  EXPECT_EQ(Names(report["too_small"], "widget"), std::vector<std::string>{"GameCanvas/HudPanel/m_AutoDigBtn"});
  EXPECT_EQ(Names(report["clipped_texts"], "widget"), std::vector<std::string>{"GameCanvas/HudPanel/Money/Amount"});
  EXPECT_EQ(Names(report["missing_phrases"], "phrase"),
            (std::vector<std::string>{"Hud/NoSuchPhrase", "Hud/NoSuchPhrase"}));
  EXPECT_EQ(Names(report["texts_under_buttons"], "text"),
            std::vector<std::string>{"GameCanvas/RechargePanel/Window/Pack0/m_PriceTxt"});
  EXPECT_EQ(Names(report["texts_under_buttons"], "button"),
            std::vector<std::string>{"GameCanvas/RechargePanel/Window/Pack0/m_BuyBtn"});
  // (The long money amount runs into its own change note too, and the moved buttons' parts over each other.)
  const std::string face = "GameCanvas/WorkbenchPanel/Window/Shop/DynamiteItem/m_UnlockBtn/Face/Label";
  const auto over = std::find_if(report["texts_over_texts"].begin(), report["texts_over_texts"].end(),
                                 [&](const nlohmann::json& t) { return t["text"] == face; });
  ASSERT_NE(over, report["texts_over_texts"].end()) << report["texts_over_texts"].dump(1);
  EXPECT_EQ((*over)["under"], "GameCanvas/WorkbenchPanel/Window/Shop/DynamiteItem/Name");
  const std::vector<std::string> buttons = Names(report["parts_over_buttons"], "button");
  EXPECT_NE(std::find(buttons.begin(), buttons.end(), "GameCanvas/WorkbenchPanel/Window/Shop/LampItem/m_BuyBtn"),
            buttons.end())
      << report["parts_over_buttons"].dump(1);

  // On a desktop the finger rule and the touch controls are out of the check.
  ASSERT_TRUE(Begin(false));
  o.Touch = false;
  o.Prepare = [](game::HeadlessGame& g) {
    engine::ui::FindWidgetObject(g.Engine(), "HudPanel/m_AutoDigBtn")
        ->GetComponent<engine::ui::RectTransform>()
        ->SizeDelta = {80.0f, 100.0f};
  };
  EXPECT_EQ(game::LayoutReportText(game::CheckLayouts(*Game, o)), "");
}

// A Chinese text measures with the CJK font: too long a one is caught, as an English one is.
TEST_F(LayoutCheck, ChineseTextsAreMeasuredWithTheFontTheyAreDrawnWith) {
  ASSERT_TRUE(Begin(false));
  game::LayoutCheckOptions o;
  o.Screen = {1280, 720};
  o.Language = "zh-Hans";
  o.Prepare = [](game::HeadlessGame& g) {
    // Ten CJK characters at 32 units are wider than the money box's 240; five are not.
    engine::ui::FindWidgetObject(g.Engine(), "HudPanel/Money/Amount")
        ->GetComponent<engine::ui::Text>()
        ->SetText("金钱金钱金钱金钱金钱");
    engine::ui::FindWidgetObject(g.Engine(), "HudPanel/m_InventoryBtn/Label")
        ->GetComponent<engine::ui::Text>()
        ->SetText("金钱金钱金");
  };
  const nlohmann::json report = game::CheckLayouts(*Game, o);
  EXPECT_EQ(report["language"], "zh-Hans");
  EXPECT_EQ(Names(report["clipped_texts"], "widget"), std::vector<std::string>{"GameCanvas/HudPanel/Money/Amount"});
}

}  // namespace

namespace {

void CollectLayoutPhrases(const nlohmann::json& node, std::set<std::string>& out) {
  if (node.is_object()) {
    for (auto it = node.begin(); it != node.end(); ++it) {
      if (it.key() == "phrase" && it->is_string()) out.insert(it->get<std::string>());
      if (it.key() == "levelNames" && it->is_array())
        for (const nlohmann::json& n : *it)
          if (n.is_string()) out.insert(n.get<std::string>());
      CollectLayoutPhrases(*it, out);
    }
  } else if (node.is_array()) {
    for (const nlohmann::json& n : node) CollectLayoutPhrases(n, out);
  }
}

// The phrase names in the game's code: the literals handed to SetPhrase and GetLean (patterns
// with "{}" and prefixes ending in "/" are not names; the ore names are added whole).
void CollectCodePhrases(const std::filesystem::path& root, std::set<std::string>& out) {
  const std::regex call(R"((SetPhrase|GetLean)\(([^;]*))");
  const std::regex literal(R"re("([^"\\]+)")re");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".cpp") continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto c = std::sregex_iterator(text.begin(), text.end(), call); c != std::sregex_iterator(); ++c) {
      const std::string args = (*c)[2];
      for (auto l = std::sregex_iterator(args.begin(), args.end(), literal); l != std::sregex_iterator(); ++l) {
        const std::string s = (*l)[1];
        if (s.find("{}") == std::string::npos && s.back() != '/' && s.find(' ') == std::string::npos) out.insert(s);
      }
    }
  }
  for (std::string_view ore : game::OreTypeNames) out.insert("Ore/" + std::string(ore));
}

TEST(PhraseTables, EveryPhraseTheLayoutsAndTheCodeNameIsInBothTables) {
  const std::filesystem::path data = engine::Paths::AssetPath();
  std::set<std::string> phrases;
  for (const auto& entry : std::filesystem::directory_iterator(data / "ui")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    CollectLayoutPhrases(nlohmann::json::parse(in), phrases);
  }
  const std::size_t fromLayouts = phrases.size();
  const char* source = std::getenv("BURRAK_SOURCE_DIR");  // the assets are a copy in the build tree
  ASSERT_TRUE(source) << "BURRAK_SOURCE_DIR is not set";
  CollectCodePhrases(std::filesystem::path(source) / "game", phrases);
  ASSERT_GT(fromLayouts, 50u);
  ASSERT_GT(phrases.size(), fromLayouts);  // the code names some of its own
  EXPECT_TRUE(phrases.count("Charge") && phrases.count("DeathHP") && phrases.count("Upgrade/Shovel/7"));
  for (const char* table : {"en", "zh-Hans"}) {
    std::ifstream in(data / "lang" / (std::string(table) + ".json"));
    const nlohmann::json lang = nlohmann::json::parse(in);
    for (const std::string& phrase : phrases) EXPECT_TRUE(lang.contains(phrase)) << phrase << " is not in " << table;
  }
}

}  // namespace

namespace {

// The name plates and the target marker keep clear of the HUD's buttons and touch controls; with
// that switched off, the check finds a plate over a button at the spawn, and the marker over the
// buttons along the border, and names them as overlaps.
TEST_F(LayoutCheck, AWorldLabelOverAButtonIsAnOverlap) {
  ASSERT_TRUE(Begin(false));
  game::LayoutCheckOptions o;
  o.Screen = {1280, 720};
  o.Prepare = [](game::HeadlessGame& g) {
    for (const auto& object : g.Engine().ActiveScene()->Objects())
      if (auto* tags = object->GetComponent<game::StationNameTags>()) tags->KeepClearOfHud = false;
    game::HudPanel::Inst().m_MarkerKeepsClear = false;
    // The dig-mode buttons stand where the save station's plate reads from the spawn.
    engine::ui::FindWidgetObject(g.Engine(), "HudPanel/m_ContinuousDigBtn")
        ->GetComponent<engine::ui::RectTransform>()
        ->AnchoredPosition.y += 170.0f;
  };
  const nlohmann::json report = game::CheckLayouts(*Game, o);
  std::set<std::string> labels, buttons;
  for (const nlohmann::json& f : report["overlaps"]) {
    labels.insert(f.value("a", ""));
    buttons.insert(f.value("b", ""));
  }
  EXPECT_TRUE(labels.count("label:SaveStation")) << report["overlaps"].dump(1);
  EXPECT_TRUE(labels.count("label:marker")) << report["overlaps"].dump(1);
  EXPECT_TRUE(buttons.count("GameCanvas/HudPanel/m_ContinuousDigBtn")) << report["overlaps"].dump(1);
  EXPECT_TRUE(buttons.count("GameCanvas/HudPanel/m_SettingsBtn")) << report["overlaps"].dump(1);
  EXPECT_TRUE(buttons.count("touch:Jump")) << report["overlaps"].dump(1);
}

}  // namespace
