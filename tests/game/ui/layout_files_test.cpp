#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/services/paths.h"
#include "engine/ui/layout_loader.h"
#include "game/ui/game_ui.h"
#include "ui_fixture.h"

namespace {

// Every layout file builds without a complaint, and every panel finds every widget it binds, in
// the game as the menu's button starts it: the whole game.
class LayoutFiles : public testsupport::UiFixture {
protected:
  std::vector<std::string> Lines;
  int Sink = 0;
  void SetUp() override {
    UiFixture::SetUp();
    engine::Log::SetEnabled(true);
    Sink = engine::Log::AddSink([this](std::string_view line) { Lines.emplace_back(line); });
  }
  void TearDown() override {
    UiFixture::TearDown();
    engine::Log::RemoveSink(Sink);
  }
  std::vector<std::string> Complaints() const {
    std::vector<std::string> out;
    for (const std::string& l : Lines)
      if (l.find("stands in") != std::string::npos || l.find(".json") != std::string::npos ||
          l.find("props") != std::string::npos || l.find("no component") != std::string::npos)
        out.push_back(l);
    return out;
  }
};

TEST_F(LayoutFiles, TheGameAndTheMenuBuildCleanly) {
  ASSERT_TRUE(BeginAtMenu());
  ASSERT_TRUE(Click("MainMenuPanel/m_NewGameBtn").Ok);
  ASSERT_TRUE(StepUntilScene("Digging"));
  RunFor(0.5);
  EXPECT_NE(std::find(Lines.begin(), Lines.end(), "Call Android : 0"), Lines.end());  // the log is heard
  EXPECT_EQ(Complaints(), std::vector<std::string>{});
}

// Each file on its own needs only the engine and the asset folder.
class LayoutDocuments : public testsupport::RuleScene {
protected:
  void SetUp() override { Build({.Player = false}); }
};

TEST_F(LayoutDocuments, EveryFileParsesAndBuildsWithoutWarnings) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(engine::Paths::Asset("ui"))) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    std::string error;
    auto doc = engine::ui::LayoutDocument::Load(entry.path(), &error);
    ASSERT_TRUE(doc) << error;
    auto shared = std::make_shared<const engine::ui::LayoutDocument>(std::move(*doc));
    engine::ui::LayoutBuilder builder(shared);
    engine::Scene scratch(Engine(), "Scratch");
    builder.Build(scratch);
    EXPECT_EQ(builder.Warnings(), std::vector<std::string>{}) << entry.path();
  }
  EXPECT_GE(files, 10);
}

}  // namespace
