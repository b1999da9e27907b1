/*
 * Builds widget trees from JSON layouts and checks what comes out: text, rectangles, draw
 * commands, warnings and trace events. A test normally calls the fixture's Load, then looks
 * widgets up by path with Get and compares them with numbers worked out from the JSON. The
 * expected positions rest on a 1920 x 1080 canvas with y pointing up, so a centred widget sits at
 * (960, 540); draw commands instead use screen pixels with y down. Warnings and Events are
 * collected by the fixture, and changes made through Eng or EventSystem act on the same scene that
 * Load filled.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/vertical_layout_group.h"
#include "ui_test_fixture.h"

namespace {

using engine::ui::DrawCommand;
using engine::ui::EventSystem;
using engine::ui::RectTransform;
using engine::ui::Text;

class Layouts : public uitest::UiFixture {};

TEST_F(Layouts, TemplatesAreLaidOverAndClonedWithTheirChildren) {
  // Keys written beside "use" are laid over the template's root node, while "set" reaches a child
  // by its name. First thus changes its Name child and keeps the template's colour, and Second
  // changes its own colour and keeps the "?" text.
  Load(R"({
    "templates": {
      "Row": {"name": "Row", "size": [300, 50], "image": {"colour": "#102030"},
              "children": [{"name": "Name", "text": {"text": "?", "size": 20}},
                           {"name": "Count", "text": {"text": "0"}}]}
    },
    "root": {"name": "C", "canvas": {}, "children": [
      {"use": "Row", "name": "First", "pos": [0, 100], "set": {"Name": {"text": {"text": "Coal"}}}},
      {"use": "Row", "name": "Second", "image": {"colour": "#FFFFFF"}}]}})");
  EXPECT_TRUE(Warnings.empty());
  // The override changed the text and kept the size the template gave it.
  EXPECT_EQ(Get<Text>("C/First/Name")->Value(), "Coal");
  EXPECT_EQ(Get<Text>("C/First/Name")->FontSize, 20.0f);
  EXPECT_EQ(Get<Text>("C/Second/Name")->Value(), "?");
  // With no anchor given, "pos" counts from the canvas centre with y up: (960 + 0, 540 + 100) is
  // (960, 640).
  EXPECT_EQ(Get<RectTransform>("C/First")->CanvasRect().Center(), glm::vec2(960, 640));
  EXPECT_EQ(Get<engine::ui::Image>("C/Second")->Colour, glm::vec4(1.0f));
  EXPECT_EQ(Get<engine::ui::Image>("C/First")->Colour.r, 0x10 / 255.0f);
}

TEST_F(Layouts, RuntimeClonesWakeWithEveryChildInPlace) {
  auto doc = engine::ui::LayoutDocument::Parse(
      R"({"templates": {"Row": {"name": "Row", "size": [10, 10], "children": [{"name": "Label", "text": {}}]}},
          "root": {"name": "C", "canvas": {}}})",
      "rows.json");
  ASSERT_TRUE(doc);
  // The document moves into shared ownership here, so doc must not be read afterwards. The hook
  // leaves a tag on the objects it is called for, which later shows whether cloning went through
  // it as well.
  engine::ui::LayoutBuilder builder(std::make_shared<engine::ui::LayoutDocument>(std::move(*doc)),
                                    [](engine::GameObject& object, const nlohmann::json&) { object.SetTag("built"); });
  engine::GameObject* root = nullptr;
  // The callback captures root and builder by reference, so both must outlive the scene load. It
  // fills in root, which is needed below as the parent of the clone.
  Eng->RegisterScene("Rows", [&](engine::Scene& scene) { root = builder.Build(scene); });
  Eng->LoadScene("Rows");
  engine::ObjectTemplate row = builder.MakeTemplate("Row");
  engine::GameObject* clone = Eng->Instantiate(row, &root->GetTransform());
  ASSERT_NE(engine::ui::FindChild(*clone, "Label"), nullptr);
  EXPECT_TRUE(engine::ui::FindChild(*clone, "Label")->GetComponent<Text>()->IsActiveAndEnabled());
  EXPECT_EQ(clone->Tag(), "built");  // the hook ran for the clone too
}

// One layout holds many separate mistakes, so the test also proves that the first one doesn't stop
// the others from being found.
TEST_F(Layouts, MistakesAreReportedAndTheRestStillBuilds) {
  Load(R"({"templates": {"Loop": {"use": "Loop"}},
    "root": {"name": "C", "canvas": {}, "colour": "#FFF", "children": [
      {"name": "A", "size": "big", "image": {"colour": "red", "sprit": "x"}, "anchor": "upwards"},
      {"use": "Missing", "name": "B"},
      {"use": "Loop", "name": "L"},
      {"name": "Ok", "size": [10, 20], "text": {"text": "fine", "align": "diagonal"}}]}})");
  // Matches on part of a warning, so the file name or path around it may change without breaking
  // the test.
  auto mentions = [this](const std::string& part) {
    for (const std::string& w : Warnings)
      if (w.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(mentions("unknown key 'colour'"));
  EXPECT_TRUE(mentions("'size' is not [x, y]"));
  EXPECT_TRUE(mentions("'colour' is not a colour"));
  EXPECT_TRUE(mentions("unknown key 'image.sprit'"));
  EXPECT_TRUE(mentions("unknown anchor preset 'upwards'"));
  EXPECT_TRUE(mentions("no template named 'Missing'"));
  // Loop uses itself, so expanding it would never end; a depth limit cuts it off and leaves this
  // warning.
  EXPECT_TRUE(mentions("templates nest too deep"));
  EXPECT_TRUE(mentions("unknown align 'diagonal'"));
  EXPECT_EQ(Get<Text>("C/Ok")->Value(), "fine");
  EXPECT_EQ(Get<RectTransform>("C/Ok")->SizeDelta, glm::vec2(10, 20));
  // A node whose template is missing is still created, as a plain widget under its own name.
  EXPECT_NE(Get<RectTransform>("C/B"), nullptr);
}

TEST_F(Layouts, DocumentsWithoutARootOrTooDeepAreRefused) {
  std::string error;
  EXPECT_FALSE(engine::ui::LayoutDocument::Parse(R"({"templates": {}})", "a.json", &error));
  EXPECT_NE(error.find("root"), std::string::npos);
  EXPECT_FALSE(engine::ui::LayoutDocument::Parse("not json", "b.json", &error));
  // The brackets balance, so this is well-formed JSON, but it nests 200 levels deep and has to be
  // refused with an error return.
  EXPECT_FALSE(engine::ui::LayoutDocument::Parse(std::string(200, '[') + std::string(200, ']'), "c.json", &error));
  EXPECT_FALSE(engine::ui::LayoutDocument::Load(Dir.Path() / "none.json", &error));
}

TEST_F(Layouts, PhrasesAreLocalisedAndFallBackToTheirName) {
  Svc->Lang().LoadTable("en", R"({"Menu/Go": "Go!"})");
  Load(R"({"root": {"name": "C", "canvas": {}, "children": [
      {"name": "A", "text": {"phrase": "Menu/Go"}}, {"name": "B", "text": {"phrase": "Menu/None"}}]}})");
  EXPECT_EQ(Get<Text>("C/A")->Value(), "Go!");
  EXPECT_EQ(Get<Text>("C/B")->Value(), "Menu/None");
  Svc->Lang().LoadTable("zh-Hans", R"({"Menu/Go": "走"})");
  Svc->Lang().SetLanguage("zh-Hans");
  // The test asks for the new wording explicitly after switching language. The text keeps its
  // phrase name, not just the words it showed, so it can be looked up again.
  Get<Text>("C/A")->Relocalise();
  EXPECT_EQ(Get<Text>("C/A")->Value(), "走");
}

class VerticalLayout : public uitest::UiFixture {};

// The list is 400 wide and centred, spanning x 760 to 1160; side padding of 20 leaves 360, so rows
// end at 1140 whatever their own width of 1. R0's top is 1080 - 5 = 1075 and R1's is 1075 - 50 -
// 10 = 1015. The inactive row takes neither height nor spacing, which makes the fitted height 100.
TEST_F(VerticalLayout, StacksActiveChildrenFromTheTopAndStopsWhileDisabled) {
  Load(R"({"root": {"name": "C", "canvas": {}, "children": [
      {"name": "List", "anchor": "top", "pivot": [0.5, 1], "size": [400, 0],
       "layout": {"spacing": 10, "padding": [20, 20, 5, 5], "fitHeight": true},
       "children": [{"name": "R0", "size": [1, 50]}, {"name": "Gone", "size": [1, 50], "active": false},
                    {"name": "R1", "size": [1, 30]}]}]}})");
  auto rect = [this](const char* p) { return Get<RectTransform>(p)->CanvasRect(); };
  EXPECT_EQ(rect("C/List/R0").Max(), glm::vec2(960 + 180, 1080 - 5));
  EXPECT_EQ(rect("C/List/R0").Size, glm::vec2(360, 50));
  EXPECT_EQ(rect("C/List/R1").Max().y, 1080 - 5 - 50 - 10);
  EXPECT_EQ(rect("C/List").Size.y, 5 + 50 + 10 + 30 + 5);

  auto* layout = Get<engine::ui::VerticalLayoutGroup>("C/List");
  layout->SetEnabled(false);
  Get<RectTransform>("C/List/R1")->AnchoredPosition = {0, 0};
  // Forces a layout pass, so the zero position surviving it shows that the disabled group was
  // skipped, not merely that no pass had run.
  EventSystem::Current().RefreshLayouts();
  EXPECT_EQ(Get<RectTransform>("C/List/R1")->AnchoredPosition, glm::vec2(0, 0));
  layout->SetEnabled(true);  // enabling places them again
  EXPECT_EQ(rect("C/List/R1").Max().y, 1080 - 5 - 50 - 10);
}

class Drawing : public uitest::UiFixture {};

TEST_F(Drawing, ListsVisibleWidgetsInOrderInScreenPixels) {
  Load(R"({"root": {"name": "C", "canvas": {}, "children": [
      {"name": "Back", "anchor": "bottom-left", "pivot": [0, 0], "pos": [10, 20], "size": [100, 50],
       "image": {"sprite": "panel", "fill": "horizontal", "fillAmount": 0.25}},
      {"name": "Half", "group": {"alpha": 0.5}, "children": [
          {"name": "Label", "size": [200, 40], "scale": [2, 2], "text": {"text": "12m", "size": 20}}]},
      {"name": "Gone", "group": {"alpha": 0, "blocksRaycasts": false}, "children": [{"name": "X", "image": {}}]},
      {"name": "Off", "size": [10, 10], "image": {}, "button": {"interactable": false},
       "children": [{"name": "Label", "size": [10, 10], "text": {"text": "Buy"}}]}]}})");
  EventSystem::Current().SetScreenSize({960, 540});  // half the reference: half the pixels
  engine::ui::DrawList list;
  EventSystem::Current().BuildDrawList(list);
  // The four are Back, Half's label, Off's image and Off's label. Half has no graphic of its own,
  // and X is left out because its group's alpha is 0.
  ASSERT_EQ(list.Commands.size(), 4u);
  const DrawCommand& back = list.Commands[0];
  EXPECT_EQ(back.Sprite, "panel");
  EXPECT_FLOAT_EQ(back.FillAmount, 0.25f);
  EXPECT_FLOAT_EQ(back.Area.X, 5);
  // On the half-size screen, Back's bottom edge at 20 units becomes 10 pixels and its height of 50
  // becomes 25, so its top lies at 540 - 10 - 25 = 505.
  EXPECT_FLOAT_EQ(back.Area.Y, 540 - 10 - 25);  // y down from the top
  EXPECT_FLOAT_EQ(back.Area.Width, 50);
  const DrawCommand& label = list.Commands[1];
  EXPECT_EQ(label.Type, DrawCommand::Kind::Text);
  EXPECT_EQ(label.Text, "12m");
  EXPECT_FLOAT_EQ(label.FontSize, 20);  // 20 units, scaled twice, on a half-size screen
  // The text gives no alpha of its own, so the 0.5 comes from the group above it.
  EXPECT_FLOAT_EQ(label.Colour.a, 0.5f);
  EXPECT_FLOAT_EQ(list.Commands[2].Colour.a, 0.5f);  // a disabled button is drawn faded
  EXPECT_FLOAT_EQ(list.Commands[3].Colour.a, 0.5f);  // and so is its label
  Get<engine::ui::Button>("C/Off")->SetInteractable(true);
  // The references back and label point into this list and must not be used after it is cleared.
  list.Commands.clear();
  EventSystem::Current().BuildDrawList(list);
  ASSERT_EQ(list.Commands.size(), 4u);
  EXPECT_FLOAT_EQ(list.Commands[3].Colour.a, 1.0f);
}

class Tracing : public uitest::UiFixture {};

TEST_F(Tracing, NamedTextsAndButtonsReportWhatTheGameSets) {
  Load(R"({"root": {"name": "C", "canvas": {}, "children": [
      {"name": "T", "text": {"text": "0%"}}, {"name": "B", "image": {}, "button": {}}]}})");
  Text& text = *Get<Text>("C/T");
  engine::ui::Button& button = *Get<engine::ui::Button>("C/B");
  text.TraceName = "Hud/m_HPTxt";
  button.TraceName = "Hud/m_Btn";
  // Reporting goes by what was last set through the call, not by what is shown: the first "0%" is
  // reported, the second is dropped as a repeat, and "99%" is reported again. The button follows
  // the same rule below.
  text.SetText("0%");  // what the layout shows already, but the first set is always reported
  text.SetText("0%");
  text.SetText("99%");
  text.TraceName.clear();
  text.SetText("98%");  // no trace name: nothing reported
  button.SetInteractable(true);
  button.SetInteractable(true);
  button.SetInteractable(false);
  std::vector<std::string> seen;
  // Flattens events to "type name value". Only text events carry "text"; the button's bool goes
  // through to_string and so reads 1 or 0.
  for (const nlohmann::json& e : Events)
    seen.push_back(e["type"].get<std::string>() + " " + e["name"].get<std::string>() + " " +
                   (e.contains("text") ? e["text"].get<std::string>() : std::to_string(e["interactable"].get<bool>())));
  EXPECT_EQ(seen, (std::vector<std::string>{"text Hud/m_HPTxt 0%", "text Hud/m_HPTxt 99%", "button Hud/m_Btn 1",
                                            "button Hud/m_Btn 0"}));
}

TEST_F(Tracing, PathsFindWidgetsAtAnyDepth) {
  Load(R"({"root": {"name": "Canvas", "canvas": {}, "children": [
      {"name": "SellPanel", "children": [{"name": "Content", "children": [{"name": "m_SellBtn"}]}]}]}})");
  // The path leaves out Content, since a step may match a descendant further down; WidgetPath then
  // gives the full chain of names from the root.
  engine::GameObject* button = engine::ui::FindWidgetObject(*Eng, "SellPanel/m_SellBtn");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(engine::ui::WidgetPath(*button), "Canvas/SellPanel/Content/m_SellBtn");
  EXPECT_EQ(engine::ui::FindWidgetObject(*Eng, "SellPanel/m_Nothing"), nullptr);
  EXPECT_EQ(engine::ui::FindWidgetObject(*Eng, ""), nullptr);
}

}  // namespace
