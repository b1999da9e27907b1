#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/layout_loader.h"
#include "engine_services.h"
#include "game/ui/game_ui.h"
#include "game/ui/money_label.h"

namespace {

// A component of a layer above the interface, as the menu's panels are.
struct UpperPanel : engine::Component {
  std::string Greeting;
};

// The layouts' component names: the interface's own, then the hook's, then a log line.
class LayoutComponents : public testsupport::EngineServicesTest {
protected:
  std::vector<std::string> Lines;
  std::vector<std::string> Offered;  // the names the hook was asked about
  int Sink = 0;

  void SetUp() override {
    EngineServicesTest::SetUp();
    engine::Log::SetEnabled(true);
    Sink = engine::Log::AddSink([this](std::string_view line) { Lines.emplace_back(line); });
  }
  void TearDown() override {
    engine::Log::RemoveSink(Sink);
    EngineServicesTest::TearDown();
  }

  // Builds a layout text into a scratch scene, with the upper layer's hook; returns its root.
  engine::GameObject* Build(engine::Scene& scene, const std::string& text) {
    auto doc = engine::ui::LayoutDocument::Parse(text, "upper.json");
    EXPECT_TRUE(doc);
    if (!doc) return nullptr;
    auto shared = std::make_shared<const engine::ui::LayoutDocument>(std::move(*doc));
    game::UiComponentHook upper = [this](engine::GameObject& object, const std::string& component,
                                         const nlohmann::json& props) {
      Offered.push_back(component);
      if (component != "UpperPanel") return false;
      object.AddComponent<UpperPanel>()->Greeting = props.value("greeting", "");
      return true;
    };
    engine::ui::LayoutBuilder builder(shared, [shared, upper](engine::GameObject& object, const nlohmann::json& node) {
      game::AttachUiComponent(shared, object, node, upper);
    });
    return builder.Build(scene);
  }
};

TEST_F(LayoutComponents, TheUpperLayersHookGetsOnlyTheNamesTheInterfaceDoesNotKnow) {
  engine::Scene scratch(*Eng, "Scratch");
  engine::GameObject* root = Build(scratch, R"({"root": {"name": "Root", "canvas": {}, "children": [
      {"name": "Money", "text": {}, "component": "MoneyLabel"},
      {"name": "Upper", "component": "UpperPanel", "props": {"greeting": "hello"}},
      {"name": "Nobody", "component": "NoSuchPanel"}]}})");
  ASSERT_NE(root, nullptr);
  EXPECT_NE(engine::ui::FindChild(*root, "Money")->GetComponent<game::MoneyLabel>(), nullptr);
  const UpperPanel* upper = engine::ui::FindChild(*root, "Upper")->GetComponent<UpperPanel>();
  ASSERT_NE(upper, nullptr);
  EXPECT_EQ(upper->Greeting, "hello");
  EXPECT_EQ(Offered, (std::vector<std::string>{"UpperPanel", "NoSuchPanel"}));
  // Only the name nobody knows is reported, once.
  std::vector<std::string> complaints;
  for (const std::string& l : Lines)
    if (l.find("no component named") != std::string::npos) complaints.push_back(l);
  EXPECT_EQ(complaints, (std::vector<std::string>{"upper.json: Nobody: no component named 'NoSuchPanel'"}));
}

}  // namespace
