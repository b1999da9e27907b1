#pragma once
// GameAssembly: the whole game put together in one place, for every program that runs it (the
// desktop game, the headless runner, the benches and the whole-game tests), so that no program
// can leave a part out. It makes, in order: the engine and its services, the audio engine with
// the game's clips, the physics world, the input kit with the player's controls, the host (the
// desktop simulator, none, or the phone's own host), the device quality object, the scenes
// ("MenuUI" and "Digging") and the debug console with every command. It is given only what
// differs between programs: the clock, the audio backend, what the renderer adds to the scenes,
// the host choice, the data folder and, in a window, the platform's event queue for scripted
// input. It takes them apart again in the right order.
//
//   game::AssemblyOptions options;
//   options.Clock = &clock;
//   game::GameAssembly game(std::move(options));
//   game.StartGame(false);        // or StartMenu()
//   ... engine frames ...

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input_events.h"
#include "engine/input/input_kit.h"
#include "engine/physics/physics_world.h"
#include "engine/services/host_activity.h"
#include "engine/services/services.h"
#include "game/core/debug_console.h"
#include "game/host/host_install.h"
#include "game/scenes/game_scenes.h"

namespace game {

// A part the assembly can be told to leave out. Only for the end-to-end checks, which must
// notice when one is missing.
enum class LeftOut { Nothing, Physics, Host };
// "physics" or "host"; false for anything else.
bool ParseLeftOut(std::string_view name, LeftOut& out);

struct AssemblyOptions {
  const engine::Clock* Clock = nullptr;  // required: the frame clock (a stepped one for runs)
  std::uint64_t Seed = 1;
  std::filesystem::path DataDir;  // empty: the persistent data folder as already set
  // The sound device; none: the null backend (same timing, no sound).
  std::unique_ptr<engine::AudioBackend> AudioBackend;
  // What a test or a bench adds to the "Digging" scene; the game itself adds nothing.
  SceneExtensions Extensions;
  HostOptions Host;
  // The phone's own host (the Android bridge); when given it is the host, whatever Host says.
  std::unique_ptr<engine::HostActivity> PlatformHost;
  // The window's event queue: when given, the console's key, mouse, pad and touch commands push
  // a person's input into it.
  engine::InputEvents* Events = nullptr;
  // Each frame waits for the terrain's carving, so the same run digs the same way every time.
  bool TerrainWaitsEachFrame = false;
  LeftOut Without = LeftOut::Nothing;
};

class GameAssembly {
public:
  explicit GameAssembly(AssemblyOptions options);
  ~GameAssembly();
  GameAssembly(const GameAssembly&) = delete;
  GameAssembly& operator=(const GameAssembly&) = delete;

  // Loads the menu, or the game as a new or continued one (as the menu's buttons do).
  void StartMenu();
  void StartGame(bool isContinue);

  engine::Engine& Engine() { return *m_Engine; }
  engine::Services& Services() { return *m_Services; }
  engine::InputKit& Input() { return *m_Input; }
  engine::AudioEngine& Audio() { return *m_Audio; }
  engine::PhysicsWorld* Physics() { return m_Physics.get(); }
  HostRuntime* Host() { return m_Host.get(); }
  DebugConsole& Console() { return m_Console; }
  GameAssets& Assets() { return *m_Assets; }

private:
  std::unique_ptr<engine::Engine> m_Engine;
  std::unique_ptr<engine::Services> m_Services;
  std::unique_ptr<engine::AudioEngine> m_Audio;
  std::unique_ptr<engine::PhysicsWorld> m_Physics;
  std::unique_ptr<engine::InputKit> m_Input;
  std::unique_ptr<HostRuntime> m_Host;
  std::shared_ptr<GameAssets> m_Assets;
  DebugConsole m_Console;
};

// The console commands that push a person's input into the platform's event queue:
//   key <name> down|up|tap          (names as engine::KeyFromName)
//   mouse move DX DY                 pixels; looks while the pointer is captured
//   mouse down|up [left|right|middle]
//   mouse click X Y                  window pixels
//   mouse click <Panel/Widget>       at the widget's centre (what covers it there gets the click)
//   pad <button> down|up             (names as engine::PadButtonFromName)
//   touch down|move|up ID X Y        window pixels
void RegisterEventCommands(DebugConsole& console, engine::InputEvents& events);

}  // namespace game
