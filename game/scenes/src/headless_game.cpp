/*
 * Runs a GameAssembly on a clock moved by hand, one FrameTime per Step, so game time follows the
 * number of frames and not the wall clock. Start loads the digging scene and sets the moment
 * GameTime counts from, so it comes before RunFor, which steps frames and runs the script lines
 * that fall due.
 */
#include "game/scenes/headless_game.h"

#include "engine/core/game_object.h"
#include "game/core/game_manager.h"

namespace game {

HeadlessGame::HeadlessGame(HeadlessOptions options) : m_Options(std::move(options)) {
  AssemblyOptions assembly;
  assembly.Clock = &m_Clock;
  assembly.Seed = m_Options.Seed;
  assembly.DataDir = m_Options.DataDir;
  assembly.Extensions = m_Options.Extensions;
  assembly.Host = m_Options.Host;
  assembly.TerrainWaitsEachFrame = m_Options.TerrainWaitsEachFrame;
  assembly.Without = m_Options.Without;
  if (m_Options.MakeAudioBackend) assembly.AudioBackend = m_Options.MakeAudioBackend();
  m_Game = std::make_unique<GameAssembly>(std::move(assembly));
  m_Script.Print = false;
}

HeadlessGame::~HeadlessGame() = default;

// Gives loading at most eight frames, plus one for the manager to start. False means the manager
// is absent or has not started.
bool HeadlessGame::Start() {
  m_Game->StartGame(m_Options.Continue);
  engine::Engine& engine = m_Game->Engine();
  // The scene builds over a couple of frames; the game manager starts on the first frame after.
  for (int i = 0; i < 8; ++i) {
    Step();
    engine::Scene* scene = engine.ActiveScene();
    if (scene && scene->Name() == "Digging" && !engine.IsLoading()) {
      Step();
      break;
    }
  }
  m_StartTime = engine.Time().UnscaledTime();
  m_Report.Watch();
  return GameManager::Exists() && GameManager::Inst().Started();
}

void HeadlessGame::Step() {
  // The clock moves first, so the frame already sees the new time.
  m_Clock.Advance(m_Options.FrameTime);
  m_Game->Engine().Frame();
  m_Report.Watch();
}

// Real (unscaled) seconds, so a script keeps running while the game is paused (settings open).
double HeadlessGame::GameTime() const { return m_Game->Engine().Time().UnscaledTime() - m_StartTime; }

void HeadlessGame::SetScript(std::vector<ScriptLine> script) {
  m_Script.SetScript(std::move(script));
  m_Script.OnCommand = [this](const ScriptLine& line, const ConsoleResult& result) {
    if (OnCommand) OnCommand(line, result);
  };
}

void HeadlessGame::RunFor(double seconds) {
  const double end = GameTime() + seconds;
  // Lines due now run before any frame, even for RunFor(0).
  m_Script.RunDue(GameTime(), m_Game->Console());
  // The tiny margin absorbs rounding: ten steps of 0.1 can sum to just under 1.0 and would
  // otherwise cost an eleventh frame.
  while (GameTime() + 1e-9 < end) {
    Step();
    m_Script.RunDue(GameTime(), m_Game->Console());
  }
}

}  // namespace game
