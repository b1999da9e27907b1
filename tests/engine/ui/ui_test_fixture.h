#pragma once
// An engine with its services and one live scene built from a layout text, for the widget tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout_loader.h"
#include "engine_services.h"

namespace uitest {

class UiFixture : public testsupport::EngineServicesTest {
protected:
  std::vector<nlohmann::json> Events;
  std::vector<std::string> Warnings;

  void SetUp() override {
    EngineServicesTest::SetUp();
    engine::Trace::SetSink([this](const nlohmann::json& e) { Events.push_back(e); });
  }

  void TearDown() override {
    engine::Trace::SetSink(nullptr);
    EngineServicesTest::TearDown();
  }

  // Loads a scene made of one layout (a JSON text with "root" and maybe "templates").
  engine::GameObject* Load(const std::string& layoutText) {
    std::string error;
    auto doc = engine::ui::LayoutDocument::Parse(layoutText, "test.json", &error);
    EXPECT_TRUE(doc) << error;
    if (!doc) return nullptr;
    auto shared = std::make_shared<engine::ui::LayoutDocument>(std::move(*doc));
    engine::GameObject* root = nullptr;
    Eng->RegisterScene("Test", [this, shared, &root](engine::Scene& scene) {
      engine::ui::LayoutBuilder builder(shared);
      root = builder.Build(scene);
      Warnings = builder.Warnings();
    });
    Eng->LoadScene("Test");
    Step();
    return root;
  }

  template <class T>
  T* Get(const std::string& path) {
    engine::GameObject* o = engine::ui::FindWidgetObject(*Eng, path);
    return o ? o->GetComponent<T>() : nullptr;
  }

  // A click (down and up) at a point in screen pixels.
  bool Click(glm::vec2 pixels) {
    engine::ui::EventSystem& es = engine::ui::EventSystem::Current();
    bool taken = es.FeedPointerDown(1, pixels);
    es.FeedPointerUp(1, pixels);
    return taken;
  }
};

}  // namespace uitest
