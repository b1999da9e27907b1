#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "ui_test_fixture.h"

namespace {

using engine::ui::Button;
using engine::ui::CanvasGroup;
using engine::ui::Direction;
using engine::ui::EventSystem;
using engine::ui::Slider;

// A button in the middle of the screen and a full-screen panel over it holding a button of its own.
constexpr const char* Overlay = R"({"root": {"name": "C", "canvas": {}, "children": [
    {"name": "Under", "size": [400, 200], "image": {}, "button": {},
     "children": [{"name": "Label", "size": [300, 50], "text": {"text": "Go", "raycast": true}}]},
    {"name": "Panel", "anchor": "stretch", "size": [0, 0], "group": {"alpha": 0, "blocksRaycasts": false},
     "image": {"colour": "#00000080"},
     "children": [{"name": "PanelBtn", "pos": [0, 300], "size": [400, 200], "image": {}, "button": {}}]}]}})";

class Touches : public uitest::UiFixture {
protected:
  int UnderClicks = 0;
  int PanelClicks = 0;
  void SetUp() override {
    UiFixture::SetUp();
    Load(Overlay);
    Get<Button>("C/Under")->OnClick.Subscribe([this] { ++UnderClicks; });
    Get<Button>("C/PanelBtn")->OnClick.Subscribe([this] { ++PanelClicks; });
  }
  CanvasGroup& Panel() { return *Get<CanvasGroup>("C/Panel"); }
  static constexpr glm::vec2 Centre{960, 540};
  static constexpr glm::vec2 PanelBtnAt{960, 240};  // 300 units above the centre, y down in pixels
};

TEST_F(Touches, AHiddenPanelLetsTouchesThroughToWhatLiesUnder) {
  EXPECT_TRUE(Click(Centre));
  EXPECT_EQ(UnderClicks, 1);
  EXPECT_FALSE(Click(PanelBtnAt));  // nothing there but the hidden panel
  EXPECT_EQ(PanelClicks, 0);
}

TEST_F(Touches, AShownPanelTakesEveryTouchOverIt) {
  Panel().SetShown(true);
  EXPECT_TRUE(Click(Centre));  // the panel's background takes it
  EXPECT_EQ(UnderClicks, 0);
  EXPECT_TRUE(Click(PanelBtnAt));
  EXPECT_EQ(PanelClicks, 1);
}

TEST_F(Touches, BlockingDecidesNotOpacity) {
  Panel().BlocksRaycasts = true;  // invisible, but still in the way
  Click(Centre);
  EXPECT_EQ(UnderClicks, 0);
  Panel().Alpha = 1.0f;
  Panel().BlocksRaycasts = false;  // drawn, but lets touches through
  Click(Centre);
  EXPECT_EQ(UnderClicks, 1);
}

TEST_F(Touches, ANonInteractableButtonSwallowsTheTouch) {
  Panel().SetShown(true);
  Get<Button>("C/PanelBtn")->SetInteractable(false);
  Click(PanelBtnAt);
  EXPECT_EQ(PanelClicks, 0);
  Get<Button>("C/PanelBtn")->SetInteractable(true);
  Panel().Interactable = false;  // the group switches off everything under it
  Click(PanelBtnAt);
  EXPECT_EQ(PanelClicks, 0);
  Panel().Interactable = true;
  Click(PanelBtnAt);
  EXPECT_EQ(PanelClicks, 1);
}

TEST_F(Touches, ALabelPassesItsTouchToTheButtonAroundIt) {
  EXPECT_EQ(EventSystem::Current().HitTest(Centre).Handler, Get<Button>("C/Under"));
  EXPECT_EQ(EventSystem::Current().HitTest(Centre).Target->GetGameObject().Name(), "Label");
}

TEST_F(Touches, AClickNeedsDownAndUpOnTheSameButton) {
  EventSystem& es = EventSystem::Current();
  es.FeedPointerDown(7, Centre);
  es.FeedPointerUp(7, {10, 10});  // slid off
  EXPECT_EQ(UnderClicks, 0);
  es.FeedPointerDown(7, Centre);
  es.CancelPointers();
  es.FeedPointerUp(7, Centre);
  EXPECT_EQ(UnderClicks, 0);
  // Two fingers on one button: each release on it counts for its own press.
  es.FeedPointerDown(1, Centre);
  es.FeedPointerDown(2, {1000, 540});
  es.FeedPointerUp(1, Centre);
  es.FeedPointerUp(2, {1000, 540});
  EXPECT_EQ(UnderClicks, 2);
}

TEST_F(Touches, AnInactiveObjectTakesNothing) {
  Get<Button>("C/Under")->GetGameObject().SetActive(false);
  EXPECT_FALSE(Click(Centre));
  EXPECT_FALSE(EventSystem::Current().IsPointerOverUi(Centre));
}

class Canvases : public uitest::UiFixture {};

TEST_F(Canvases, TheHigherSortOrderTakesTouchesFirstWhateverTheSceneOrder) {
  Load(R"({"root": {"name": "Holder", "children": []}})");
  engine::Scene& scene = *Eng->ActiveScene();
  auto make = [&scene](const char* name, int sort) {
    auto doc = engine::ui::LayoutDocument::Parse(
        std::string(R"({"root": {"name": ")") + name + R"(", "canvas": {"sortOrder": )" + std::to_string(sort) +
            R"(}, "children": [{"name": "B", "size": [100, 100], "image": {}, "button": {}}]}})",
        "c.json");
    engine::ui::LayoutBuilder builder(std::make_shared<engine::ui::LayoutDocument>(*doc));
    return builder.Build(scene);
  };
  make("Top", 5);
  make("Low", 0);
  EXPECT_EQ(&EventSystem::Current().HitTest({960, 540}).Handler->GetGameObject(),
            engine::ui::FindWidgetObject(*Eng, "Top/B"));
}

class Sliders : public uitest::UiFixture {
protected:
  void SetUp() override {
    UiFixture::SetUp();
    Load(R"({"root": {"name": "C", "canvas": {}, "children": [
        {"name": "S", "size": [1000, 40], "image": {}, "slider": {"min": 0, "max": 1, "value": 1, "fill": "Fill",
         "handle": "Handle"},
         "children": [{"name": "Fill", "anchor": "stretch", "size": [0, 0], "image": {"raycast": false}},
                      {"name": "Handle", "size": [20, 40], "image": {"raycast": false}}]},
        {"name": "W", "pos": [0, -200], "size": [1000, 40], "image": {}, "slider": {"min": 1, "max": 5, "whole": true}}]}})");
    Get<Slider>("C/S")->OnValueChanged.Subscribe([this](float v) { Changes.push_back(v); });
  }
  std::vector<float> Changes;
};

TEST_F(Sliders, DraggingSetsTheValueFromThePointerAndTheFillFollows) {
  Slider& s = *Get<Slider>("C/S");
  EventSystem& es = EventSystem::Current();
  es.FeedPointerDown(1, {460 + 250, 540});  // a quarter along
  EXPECT_FLOAT_EQ(s.Value(), 0.25f);
  es.FeedPointerMove(1, {100, 540});  // dragged past the left end
  EXPECT_FLOAT_EQ(s.Value(), 0.0f);
  es.FeedPointerUp(1, {100, 540});
  EXPECT_EQ(Changes, (std::vector<float>{0.25f, 0.0f}));
  s.SetValue(0.5f);
  EXPECT_FLOAT_EQ(Get<engine::ui::RectTransform>("C/S/Fill")->AnchorMax.x, 0.5f);
  EXPECT_FLOAT_EQ(Get<engine::ui::RectTransform>("C/S/Handle")->AnchorMin.x, 0.5f);
}

TEST_F(Sliders, TheValueStaysInRangeAndWhole) {
  Slider& w = *Get<Slider>("C/W");
  EXPECT_FLOAT_EQ(w.Value(), 1.0f);  // below the range at first: clamped up
  w.SetValue(3.4f);
  EXPECT_FLOAT_EQ(w.Value(), 3.0f);
  w.SetValue(99.0f);
  EXPECT_FLOAT_EQ(w.Value(), 5.0f);
  Slider& s = *Get<Slider>("C/S");
  s.SetValue(-1.0f);
  s.SetValue(-2.0f);  // no change: no second call
  EXPECT_EQ(Changes, (std::vector<float>{0.0f}));
  s.SetValueWithoutNotify(0.7f);
  EXPECT_EQ(Changes.size(), 1u);
}

TEST_F(Sliders, TheGamepadMovesASelectedSliderSideways) {
  EventSystem& es = EventSystem::Current();
  Slider& s = *Get<Slider>("C/S");
  es.SetSelected(&s);
  es.FeedNavigate(Direction::Left);
  EXPECT_NEAR(s.Value(), 0.9f, 1e-6f);
  es.FeedNavigate(Direction::Down);  // up and down move the selection instead
  EXPECT_EQ(es.Selected(), Get<Slider>("C/W"));
  es.FeedNavigate(Direction::Right);
  EXPECT_FLOAT_EQ(Get<Slider>("C/W")->Value(), 2.0f);
}

class Navigation : public uitest::UiFixture {
protected:
  void SetUp() override {
    UiFixture::SetUp();
    Load(R"({"root": {"name": "C", "canvas": {}, "children": [
        {"name": "A", "pos": [-300, 200], "size": [200, 80], "image": {}, "button": {}},
        {"name": "B", "pos": [300, 200], "size": [200, 80], "image": {}, "button": {}},
        {"name": "D", "pos": [-300, -200], "size": [200, 80], "image": {}, "button": {}},
        {"name": "Box", "size": [900, 300], "image": {},
         "group": {"alpha": 0, "blocksRaycasts": false, "modal": true, "cancel": "No", "firstSelected": ["Gone", "No"]},
         "children": [{"name": "Gone", "active": false, "size": [10, 10], "image": {}, "button": {}},
                      {"name": "Yes", "pos": [-200, 0], "size": [200, 80], "image": {}, "button": {}},
                      {"name": "No", "pos": [200, 0], "size": [200, 80], "image": {}, "button": {}},
                      {"name": "Check", "pos": [0, -100], "size": [60, 60], "image": {}, "toggle": {"checkmark": "Mark"},
                       "children": [{"name": "Mark", "size": [40, 40], "image": {"raycast": false}}]}]}]}})");
  }
};

TEST_F(Navigation, StepsGoToTheNearestSelectableThatWay) {
  EventSystem& es = EventSystem::Current();
  EXPECT_TRUE(es.FeedNavigate(Direction::Down));  // nothing selected: the top-left one
  EXPECT_EQ(es.Selected(), Get<Button>("C/A"));
  es.FeedNavigate(Direction::Right);
  EXPECT_EQ(es.Selected(), Get<Button>("C/B"));
  es.FeedNavigate(Direction::Right);  // nothing further right: it stays
  EXPECT_EQ(es.Selected(), Get<Button>("C/B"));
  es.FeedNavigate(Direction::Left);
  es.FeedNavigate(Direction::Down);
  EXPECT_EQ(es.Selected(), Get<Button>("C/D"));
  int clicks = 0;
  Get<Button>("C/D")->OnClick.Subscribe([&clicks] { ++clicks; });
  EXPECT_TRUE(es.FeedSubmit());
  EXPECT_EQ(clicks, 1);
}

TEST_F(Navigation, AnOpenModalKeepsTheSelectionAndTheBackKeyInside) {
  EventSystem& es = EventSystem::Current();
  es.SetSelected(Get<Button>("C/A"));
  Get<CanvasGroup>("C/Box")->SetShown(true);
  EXPECT_TRUE(es.AnyModalOpen());
  es.FeedNavigate(Direction::Right);  // the selection jumps into the box, where it says (Gone is hidden)
  EXPECT_EQ(es.Selected(), Get<Button>("C/No"));
  es.FeedNavigate(Direction::Up);  // B lies that way, outside the box
  EXPECT_EQ(es.Selected(), Get<Button>("C/No"));
  es.FeedNavigate(Direction::Down);
  EXPECT_EQ(es.Selected(), Get<engine::ui::Toggle>("C/Box/Check"));
  es.FeedSubmit();
  EXPECT_TRUE(Get<engine::ui::Toggle>("C/Box/Check")->IsOn());
  EXPECT_TRUE(Get<engine::ui::Graphic>("C/Box/Check/Mark")->Enabled());

  int noes = 0;
  Get<Button>("C/Box/No")->OnClick.Subscribe([&] {
    ++noes;
    Get<CanvasGroup>("C/Box")->SetShown(false);
  });
  EXPECT_TRUE(es.FeedCancel());  // the box's cancel button took it
  EXPECT_EQ(noes, 1);
  Step();
  EXPECT_FALSE(es.CancelPressedThisFrame());
  EXPECT_FALSE(es.FeedCancel());  // no panel open: the game gets the back key
  Step();
  EXPECT_TRUE(es.CancelPressedThisFrame());
  Step();
  EXPECT_FALSE(es.CancelPressedThisFrame());
}

}  // namespace

// The topmost open modal group is kept between calls; every kind of change that decides it must
// show in the next answer. Which group is on top is read through the back key, which presses
// that group's cancel button.
class ModalOnTop : public uitest::UiFixture {
protected:
  std::string Pressed;
  void SetUp() override {
    UiFixture::SetUp();
    Load(R"({"root": {"name": "C", "canvas": {}, "children": [
        {"name": "Holder", "group": {"blocksRaycasts": false}, "children": [
          {"name": "Low", "group": {"modal": true, "ignoreParentGroups": true, "cancel": "LowNo"},
           "children": [{"name": "LowNo", "image": {}, "button": {}}]}]},
        {"name": "Mid", "group": {"modal": true, "cancel": "MidNo"},
         "children": [{"name": "MidNo", "image": {}, "button": {}}]}]}})");
    for (const char* name : {"LowNo", "MidNo"}) Listen(*Get<Button>(std::string("C/") + name), name);
  }
  void Listen(Button& button, std::string name) {
    button.OnClick.Subscribe([this, name] { Pressed = name; });
  }
  // The cancel button the back key presses ("" when no modal group is open).
  std::string Top() {
    Pressed.clear();
    EventSystem::Current().FeedCancel();
    return Pressed;
  }
  CanvasGroup& Group(const std::string& path) { return *Get<CanvasGroup>(path); }
  engine::GameObject& Object(const std::string& path) { return *engine::ui::FindWidgetObject(*Eng, path); }
  // A canvas of its own with one open modal group, made by code.
  engine::ui::Canvas& AddCanvas(int sortOrder) {
    engine::GameObject* root = Eng->ActiveScene()->CreateObject("Over");
    auto* canvas = root->AddComponent<engine::ui::Canvas>();
    canvas->SortOrder = sortOrder;
    engine::GameObject* high = Eng->ActiveScene()->CreateObject("High", &root->GetTransform());
    auto* group = high->AddComponent<CanvasGroup>();
    group->Modal = true;
    engine::GameObject* no = Eng->ActiveScene()->CreateObject("HighNo", &high->GetTransform());
    auto* button = no->AddComponent<Button>();
    Listen(*button, "HighNo");
    group->CancelButton = button;
    return *canvas;
  }
};

TEST_F(ModalOnTop, EveryChangeThatDecidesTheTopGroupShowsAtOnce) {
  EventSystem& es = EventSystem::Current();
  EXPECT_EQ(Top(), "MidNo");  // both open; the later one in drawing order is on top
  EXPECT_TRUE(es.AnyModalOpen());

  // Public fields, written without a call.
  Group("C/Mid").BlocksRaycasts = false;
  EXPECT_EQ(Top(), "LowNo");
  Group("C/Low").IgnoreParentGroups = false;  // now Holder's letting touches through counts
  EXPECT_EQ(Top(), "");
  EXPECT_FALSE(es.AnyModalOpen());
  Group("C/Low").IgnoreParentGroups = true;
  Group("C/Mid").BlocksRaycasts = true;
  EXPECT_EQ(Top(), "MidNo");
  Group("C/Mid").Modal = false;
  EXPECT_EQ(Top(), "LowNo");
  Group("C/Mid").Modal = true;
  EXPECT_EQ(Top(), "MidNo");

  // Active flags, enabling, parents.
  Object("C/Mid").SetActive(false);
  EXPECT_EQ(Top(), "LowNo");
  Object("C/Mid").SetActive(true);
  EXPECT_EQ(Top(), "MidNo");
  Group("C/Mid").SetEnabled(false);
  EXPECT_EQ(Top(), "LowNo");
  Group("C/Mid").SetEnabled(true);
  EXPECT_EQ(Top(), "MidNo");
  Object("C/Holder").SetActive(false);
  EXPECT_EQ(Top(), "MidNo");
  Object("C/Mid").GetTransform().SetParent(nullptr);  // off the canvas: no longer part of the interface
  EXPECT_EQ(Top(), "");
  Object("C/Holder").SetActive(true);
  EXPECT_EQ(Top(), "LowNo");
  engine::GameObject& mid = *Eng->ActiveScene()->FindObject("Mid");
  mid.GetTransform().SetParent(&Object("C").GetTransform());
  EXPECT_EQ(Top(), "MidNo");
  Object("C/Low").GetTransform().SetParent(&mid.GetTransform());  // now drawn after Mid
  EXPECT_EQ(Top(), "LowNo");

  // Canvases: a new one over the others, its sort order, its being disabled.
  engine::ui::Canvas& over = AddCanvas(5);
  EXPECT_EQ(Top(), "HighNo");
  over.SortOrder = -5;
  EXPECT_EQ(Top(), "LowNo");
  over.SortOrder = 5;
  EXPECT_EQ(Top(), "HighNo");
  over.SetEnabled(false);
  EXPECT_EQ(Top(), "LowNo");

  // Destruction and a group added to a live object.
  Eng->Destroy(&Object("C/Low"));
  Step();
  EXPECT_EQ(Top(), "MidNo");
  Eng->Destroy(Get<CanvasGroup>("C/Mid"));
  Step();
  EXPECT_EQ(Top(), "");
  auto* again = Object("C/Mid").AddComponent<CanvasGroup>();
  again->Modal = true;
  again->CancelButton = Get<Button>("C/MidNo");
  EXPECT_EQ(Top(), "MidNo");
}
