#pragma once
// HeadlessGame: the whole game without a window, stepped frame by frame on a manual clock.
// The headless runner, the benches and whole-game tests drive it. It makes the engine and its
// services, registers the scenes, starts "Digging" as a new or continued game, runs timed
// console commands, and reports the player state.
//
//   HeadlessGame game({.DataDir = dir, .Seed = 1, .Continue = false});
//   game.Start();                // builds the scene and runs its first frame
//   game.RunFor(5.0);            // game seconds
//   nlohmann::json state = game.State();

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_engine.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input_kit.h"
#include "engine/physics/physics_world.h"
#include "engine/services/services.h"
#include "game/core/debug_console.h"
#include "game/host/host_install.h"
#include "game/scenes/game_scenes.h"

namespace game {

struct ScriptLine {
  double Time = 0.0;  // game seconds after the start
  std::string Command;
  int LineNumber = 0;
};

// Parses "<seconds> <command ...>" lines; blank lines and lines starting with '#' are skipped.
// Returns nothing (with error set) on a malformed line.
std::optional<std::vector<ScriptLine>> ParseScript(std::string_view text, std::string* error);

struct HeadlessOptions {
  std::filesystem::path DataDir;  // empty: the usual persistent data folder
  std::uint64_t Seed = 1;
  bool Continue = false;
  double FrameTime = 1.0 / 60.0;
  // Each frame waits for the terrain's carving, so the same run digs the same way every time.
  // Off for measuring frames as the game runs them (the bench).
  bool TerrainWaitsEachFrame = true;
  SceneExtensions Extensions;
  // The desktop host simulator by default, answering every rewarded advert with "watch" (a
  // script can still answer with "advert close"); the log stays on for the trace.
  HostOptions Host = DefaultHeadlessHost();
  static HostOptions DefaultHeadlessHost() {
    HostOptions host;
    host.Ads = AdsAnswer::Watch;
    host.KeepLog = true;
    return host;
  }
};

class HeadlessGame {
public:
  explicit HeadlessGame(HeadlessOptions options);
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // Builds "Digging" and steps until it runs (its GameManager has started). False when the scene
  // could not start (a save that cannot be read on continue).
  bool Start();
  void Step();
  // Steps whole frames for seconds of game time, running due script lines on the way.
  void RunFor(double seconds);
  void SetScript(std::vector<ScriptLine> script);
  // Called with every script line run and its result.
  std::function<void(const ScriptLine&, const ConsoleResult&)> OnCommand;

  DebugConsole& Console() { return m_Console; }
  engine::Engine& Engine() { return *m_Engine; }
  engine::InputKit& Input() { return *m_Input; }
  HostRuntime& Host() { return *m_Host; }
  double GameTime() const;  // since Start
  // The player state as one JSON object (role state names as keys), with what the run did:
  // "Upgrades" (levels bought per upgrade kind since Start), "OresSold", "MoneyEarned" (by
  // selling) and "SaveWritten" (a save completed since Start).
  nlohmann::json State() const;

private:
  void RunDueScript();

  HeadlessOptions m_Options;
  engine::ManualClock m_Clock;
  std::unique_ptr<engine::Engine> m_Engine;
  std::unique_ptr<engine::Services> m_Services;
  std::unique_ptr<engine::PhysicsWorld> m_Physics;
  std::unique_ptr<engine::InputKit> m_Input;
  std::unique_ptr<engine::AudioEngine> m_Audio;  // the null backend: same timing, no device
  std::unique_ptr<HostRuntime> m_Host;
  std::shared_ptr<GameAssets> m_Assets;
  DebugConsole m_Console;
  std::vector<ScriptLine> m_Script;
  std::size_t m_NextScript = 0;
  double m_StartTime = 0.0;
  // What the run did, for State().
  struct RunStats {
    int StartLevels[4]{};
    int OresSold = 0;
    int MoneyEarned = 0;
    int LastMoney = 0;
    // The save files' times when the run started (none: the file did not exist).
    std::optional<std::filesystem::file_time_type> RoleFileTime, OreFileTime;
  };
  RunStats m_Stats;
  void WatchRun();
};

}  // namespace game
