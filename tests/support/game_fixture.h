#pragma once
// A headless game in a temp data folder, with every trace event collected. Tests start it as a
// new game or a continue, step it, and look at the role state and the trace.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/trace.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/scenes/headless_game.h"
#include "game/world/ore_manager.h"
#include "temp_dir.h"

namespace testsupport {

class GameFixture : public ::testing::Test {
protected:
  TempDir Dir;
  std::unique_ptr<game::HeadlessGame> Game;
  std::vector<nlohmann::json> Events;

  void TearDown() override { Stop(); }

  // Starts (or restarts, as a fresh program would) the game in the same data folder.
  bool Begin(bool isContinue, std::uint64_t seed = 1, game::SceneExtensions extensions = {}) {
    Stop();
    game::HeadlessOptions options;
    options.DataDir = Dir.Path();
    options.Seed = seed;
    options.Continue = isContinue;
    options.Extensions = std::move(extensions);
    Game = std::make_unique<game::HeadlessGame>(std::move(options));
    engine::Trace::SetSink([this](const nlohmann::json& e) { Events.push_back(e); });
    return Game->Start();
  }

  void Stop() {
    Game.reset();
    engine::Trace::SetSink(nullptr);
    Events.clear();
  }

  engine::Engine& Engine() { return Game->Engine(); }
  void Step() { Game->Step(); }
  game::DebugConsole& Console() { return Game->Console(); }
  game::RoleManager& Role() { return *game::GameManager::Inst().Role; }
  game::OreManager& Ores() { return game::OreManager::Inst(); }

  // The names of the events of one type, in order, e.g. every sound played.
  std::vector<std::string> Named(const std::string& type) const {
    std::vector<std::string> out;
    for (const nlohmann::json& e : Events)
      if (e.value("type", "") == type) out.push_back(e.value("name", e.value("event", std::string())));
    return out;
  }

  std::string SaveFile(const char* name) const { return (Dir.Path() / "BurrakData" / name).string(); }
};

}  // namespace testsupport
