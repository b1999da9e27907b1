/*
 * Builds a running game out of engine parts, game systems and console commands, and takes it apart
 * again. The constructor makes the engine first, because services, audio, physics, input and
 * scenes are all built on it, and the destructor releases the parts in a set order that ends with
 * the engine. StartMenu and StartGame only ask the engine to load a scene. RegisterEventCommands
 * turns console lines into calls on an input event object, so that typed or scripted text can act
 * as keys, mouse, pad, window and touch.
 */
#include "game/scenes/game_assembly.h"
#include "game/scenes/layout_check.h"

#include <charconv>

#include "engine/core/game_object.h"
#include "engine/core/parse_number.h"
#include "engine/services/paths.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/audio/game_sounds.h"
#include "game/core/game_config.h"
#include "game/device/device_scene.h"
#include "game/player/player_controls.h"
#include "game/scenes/bot.h"
#include "game/scenes/control_commands.h"
#include "game/ui/game_ui.h"

namespace game {

// The match is exact and case-sensitive, so "Physics" is refused. out is written only on a match,
// so the caller's value survives an unknown name.
bool ParseLeftOut(std::string_view name, LeftOut& out) {
  if (name == "physics") {
    out = LeftOut::Physics;
    return true;
  }
  if (name == "host") {
    out = LeftOut::Host;
    return true;
  }
  return false;
}

// options.Clock is dereferenced without a test, so the caller must set it. The options come by
// value because the audio backend, the extensions and the platform host are moved out of them.
GameAssembly::GameAssembly(AssemblyOptions options) {
  // The data path is set before anything below is built, so nothing made here starts out with
  // another folder. An empty DataDir leaves the path as it stands.
  if (!options.DataDir.empty()) engine::Paths::SetPersistentDataPath(options.DataDir);
  GameConfig::ResetSettingsCache();
  m_Engine = std::make_unique<engine::Engine>(*options.Clock, options.Seed);
  m_Services = std::make_unique<engine::Services>(*m_Engine);
  // Sound: the device given (the null one otherwise) and every clip, made at start-up.
  m_Audio = std::make_unique<engine::AudioEngine>(*m_Engine);
  if (options.AudioBackend) m_Audio->SetBackend(std::move(options.AudioBackend));
  GameSounds::Synthesize(m_Audio->Clips());
  // m_Physics stays null when physics is left out. BuildDigging allows for that by asking
  // PhysicsWorld::TryGet before it sets layer rules.
  if (options.Without != LeftOut::Physics) m_Physics = std::make_unique<engine::PhysicsWorld>(*m_Engine);
  m_Input = std::make_unique<engine::InputKit>(*m_Engine);
  // The engine gets a reference to a system owned here, which is why the destructor must remove it
  // before freeing it.
  m_Engine->AddSystem(*m_Input, engine::SystemOrder::Input);
  SetUpPlayerControls(*m_Input);
  RegisterControlCommands(m_Console, *m_Input);
  Bot::RegisterCommand(m_Console, *m_Input);
  if (options.Events) RegisterEventCommands(m_Console, *options.Events);
  if (options.Without != LeftOut::Host) {
    m_Host = InstallHost(options.Host, *m_Engine, *m_Services, std::move(options.PlatformHost));
    m_Host->RegisterCommands(m_Console);
  }
  AddDeviceQuality(m_Engine->PersistentScene());
  m_Assets = RegisterGameScenes(*m_Engine, std::move(options.Extensions));
  // Setting this after registration still works: the scene builder shares the same assets object
  // and reads the flag only when the Digging scene is built.
  m_Assets->TerrainWaitsEachFrame = options.TerrainWaitsEachFrame;
  RegisterUiCommands(m_Console);
  RegisterScreenCommands(m_Console);
}

GameAssembly::~GameAssembly() {
  m_Engine->Shutdown();  // scenes go while the services their components use still exist
  m_Host.reset();
  m_Audio.reset();
  // The player controls were set up on this kit, so they let go of it while it still exists.
  PlayerControls::Release(m_Input.get());
  // Must come before the reset below, or the engine would be left holding a reference to a
  // destroyed system.
  m_Engine->RemoveSystem(*m_Input);
  m_Input.reset();
  m_Physics.reset();
  m_Services.reset();
  // Last of all, since the parts released above were constructed with a reference to this engine.
  m_Engine.reset();
}

void GameAssembly::StartMenu() { m_Engine->LoadSceneAsync("MenuUI"); }

// Both flags are set before the load is requested, so code that reads them while the scene is
// built sees the values for this run.
void GameAssembly::StartGame(bool isContinue) {
  GameConfig::IsContinue = isContinue;
  GameConfig::IsInGame = true;
  m_Engine->LoadSceneAsync("Digging");
}

namespace {

ConsoleResult Fail(std::string text) { return {false, std::move(text)}; }

bool ParseNumber(const std::string& text, float& out) { return engine::ParseFloat(text, out); }

bool ParseUpDown(const std::string& text, bool& down) {
  if (text == "down" || text == "up") {
    down = text == "down";
    return true;
  }
  return false;
}

}  // namespace

// Each command keeps a plain pointer to events, so events must live as long as the console can run
// them. args[0] is the command's own name: "key W down" arrives as three words.
void RegisterEventCommands(DebugConsole& console, engine::InputEvents& events) {
  engine::InputEvents* e = &events;
  console.Register("key", [e](const std::vector<std::string>& args) -> ConsoleResult {
    if (args.size() != 3) return Fail("usage: key <name> down|up|tap");
    const engine::Key key = engine::KeyFromName(args[1]);
    if (key == engine::Key::Unknown) return Fail("no key is called " + args[1]);
    bool down = false;
    if (args[2] == "tap")
      e->KeyTap(key);
    else if (ParseUpDown(args[2], down))
      e->Key(key, down);
    else
      return Fail("usage: key <name> down|up|tap");
    return {};
  });
  console.Register("mouse", [e](const std::vector<std::string>& args) -> ConsoleResult {
    const char* usage =
        "usage: mouse move DX DY | mouse down|up [left|right|middle] | mouse click X Y | mouse click <Panel/Widget>";
    if (args.size() < 2) return Fail(usage);
    const std::string& verb = args[1];
    // The word count tells the two click forms apart: "mouse click Panel/Widget" has three words,
    // "mouse click 10 20" has four.
    if (verb == "click" && args.size() == 3) {
      // Where a person would click to press that widget: its centre, in window pixels. Whatever
      // lies on top of it there gets the click, as it would.
      engine::Engine* engine = engine::Engine::TryGet();
      engine::GameObject* object = engine ? engine::ui::FindWidgetObject(*engine, args[2]) : nullptr;
      const engine::ui::RectTransform* rect = object ? object->GetComponent<engine::ui::RectTransform>() : nullptr;
      const engine::ui::Canvas* canvas = rect ? rect->RootCanvas() : nullptr;
      engine::ui::EventSystem* widgets = engine::ui::EventSystem::Find();
      if (!canvas || !widgets) return Fail("no widget " + args[2]);
      if (!object->ActiveInHierarchy()) return Fail(args[2] + " is hidden");
      // ToPixels answers in screen pixels while the click wants window pixels. With 2 screen
      // pixels per window pixel, a centre at 800, 600 is clicked at 400, 300.
      const glm::vec2 at = widgets->ToPixels(*canvas, rect->CanvasRect().Center()) / e->ScreenPixelsPerWindowPixel();
      e->MouseClick(at);
      return {true,
              "click at " + std::to_string(static_cast<int>(at.x)) + " " + std::to_string(static_cast<int>(at.y))};
    }
    if (verb == "move" || verb == "click") {
      glm::vec2 v{0.0f};
      // The count is tested first, so args[2] and args[3] exist by the time they are parsed. A
      // bare "mouse click" also ends here, with the usage text.
      if (args.size() != 4 || !ParseNumber(args[2], v.x) || !ParseNumber(args[3], v.y)) return Fail(usage);
      if (verb == "move")
        e->MouseMove(v);
      else
        e->MouseClick(v);
      return {};
    }
    bool down = false;
    if (!ParseUpDown(verb, down) || args.size() > 3) return Fail(usage);
    // Left is the default, so "mouse down" alone presses the left button.
    engine::MouseButton button = engine::MouseButton::Left;
    if (args.size() == 3) {
      if (args[2] == "right")
        button = engine::MouseButton::Right;
      else if (args[2] == "middle")
        button = engine::MouseButton::Middle;
      else if (args[2] != "left")
        return Fail(usage);
    }
    e->MouseButton(button, down);
    return {};
  });
  console.Register("pad", [e](const std::vector<std::string>& args) -> ConsoleResult {
    bool down = false;
    if (args.size() != 3 || !ParseUpDown(args[2], down)) return Fail("usage: pad <button> down|up");
    engine::PadButton button;
    if (!engine::PadButtonFromName(args[1], button)) return Fail("no pad button is called " + args[1]);
    e->PadButton(button, down);
    return {};
  });
  console.Register("window", [e](const std::vector<std::string>& args) -> ConsoleResult {
    const char* usage = "usage: window size W H | window focus lost|gained";
    if (args.size() == 3 && args[1] == "focus" && (args[2] == "lost" || args[2] == "gained")) {
      e->WindowFocus(args[2] == "gained");
      return {};
    }
    // Sizes under 1 are refused because the conversion to whole pixels cuts off the fraction: 0.5
    // would become 0, while 1280.9 becomes 1280.
    glm::vec2 size{0.0f};
    if (args.size() != 4 || args[1] != "size" || !ParseNumber(args[2], size.x) || !ParseNumber(args[3], size.y) ||
        size.x < 1.0f || size.y < 1.0f)
      return Fail(usage);
    e->WindowSize(glm::ivec2(size));
    return {};
  });
  console.Register("touch", [e](const std::vector<std::string>& args) -> ConsoleResult {
    const char* usage = "usage: touch down|move|up ID X Y";
    if (args.size() != 5) return Fail(usage);
    engine::TouchPhase phase;
    if (args[1] == "down")
      phase = engine::TouchPhase::Down;
    else if (args[1] == "move")
      phase = engine::TouchPhase::Move;
    else if (args[1] == "up")
      phase = engine::TouchPhase::Up;
    else
      return Fail(usage);
    long long id = 0;
    const auto [p, ec] = std::from_chars(args[2].data(), args[2].data() + args[2].size(), id);
    glm::vec2 at{0.0f};
    // The id must use up the whole word. For "12a" parsing stops at the "a", p falls short of the
    // end and the line is refused; a number too large for long long is refused through ec.
    if (ec != std::errc() || p != args[2].data() + args[2].size() || !ParseNumber(args[3], at.x) ||
        !ParseNumber(args[4], at.y))
      return Fail(usage);
    e->Touch(phase, id, at);
    return {};
  });
}

}  // namespace game
