#pragma once
// HeadlessGame: the whole game (a GameAssembly) without a window, stepped frame by frame on a
// manual clock. The headless runner, the benches and whole-game tests drive it. It starts
// "Digging" as a new or continued game, runs timed console commands, and reports the player
// state.
//
//   HeadlessGame game({.DataDir = dir, .Seed = 1, .Continue = false});
//   game.Start();                // builds the scene and runs its first frame
//   game.RunFor(5.0);            // game seconds
//   nlohmann::json state = game.State();

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input_kit.h"
#include "game/core/debug_console.h"
#include "game/host/host_install.h"
#include "game/scenes/game_assembly.h"
#include "game/scenes/game_run.h"
#include "game/scenes/game_scenes.h"

namespace game {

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
  // A part left out on purpose (the end-to-end checks' own check); Host() is then unusable.
  LeftOut Without = LeftOut::Nothing;
  // Makes where the game is heard, when set: an OfflineAudioBackend renders the mix by the
  // stepped clock. Unset, the null backend.
  std::function<std::unique_ptr<engine::AudioBackend>()> MakeAudioBackend;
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
  // Prints each script line run and traces it as a "console" event (the runner's output).
  void PrintScript(bool print) { m_Script.Print = print; }

  DebugConsole& Console() { return m_Game->Console(); }
  engine::Engine& Engine() { return m_Game->Engine(); }
  engine::InputKit& Input() { return m_Game->Input(); }
  HostRuntime& Host() { return *m_Game->Host(); }
  double GameTime() const;  // since Start
  // The player state as one JSON object: see RunReport.
  nlohmann::json State() const { return m_Report.State(); }

private:
  HeadlessOptions m_Options;
  engine::ManualClock m_Clock;
  std::unique_ptr<GameAssembly> m_Game;
  ScriptRunner m_Script;
  RunReport m_Report;
  double m_StartTime = 0.0;
};

}  // namespace game
