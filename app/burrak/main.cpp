// burrak: the game in a window.
//   burrak [window flags] [--new|--continue] [--frames N] [--seconds T] [--screenshot FILE] [--offscreen]
//          [--script FILE] [--trace FILE] [--seed N] [--bot] [--log] [host options]
//   burrak --dump-shaders DIR
// With --frames or --seconds the game runs frames of 1/60 s on a stepped clock, as fast as it
// can, quits after N frames or T seconds, and prints the final state as one JSON object as its
// last line (the same as burrak-sim's); with --screenshot it also writes the last frame as a
// PNG and prints its path. A script's times count from the first frame; its key, mouse, pad and
// touch commands go through SDL's event queue as a person's input does. Without a display (or
// with --offscreen) it renders through SDL's offscreen driver. --new and --continue skip the
// menu and start the game that way.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input_kit.h"
#include "engine/platform/android_host_activity.h"
#include "engine/platform/application.h"
#include "engine/platform/sdl_audio_backend.h"
#include "engine/platform/web_page.h"
#include "engine/render/shader_library.h"
#include "game/audio/background_music.h"
#include "game/core/game_manager.h"
#include "game/host/load_image_mgr.h"
#include "game/scenes/game_assembly.h"
#include "game/scenes/game_run.h"
#include "touch_mode.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

// The page's view of the running game (the web build's test reads it): the final-state JSON of
// the moment, with where each on-screen control is, in the canvas's pixels.
std::function<std::string()> g_StateNow;

}  // namespace

#ifdef __EMSCRIPTEN__
extern "C" EMSCRIPTEN_KEEPALIVE const char* burrak_state_json() {
  static std::string text;
  text = g_StateNow ? g_StateNow() : std::string("{}");
  return text.c_str();
}
#endif

namespace {

constexpr const char* Usage =
    "usage: burrak [flags]\n"
    "  --new | --continue    skip the menu: start a new game or continue the saved one\n"
    "  --frames N            run N frames of 1/60 s, then quit\n"
    "  --screenshot FILE     with --frames or --seconds: write the last frame as a PNG\n"
    "  --offscreen           render without a window (SDL's offscreen driver)\n"
    "  --dump-shaders DIR    write every shader, GLSL 3.30 and GLSL ES 3.00, and quit\n";

struct GameOptions {
  bool New = false;
  bool Continue = false;
  int Frames = 0;
  std::string Screenshot;
  std::string DumpShaders;
  bool Offscreen = false;
  game::RunOptions Run;
  burrak::TouchOptions Touch;
};

bool ParseGameOptions(const std::vector<std::string>& args, GameOptions& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string* {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "--new") {
      o.New = true;
    } else if (a == "--continue") {
      o.Continue = true;
    } else if (a == "--offscreen") {
      o.Offscreen = true;
    } else if (a == "--frames") {
      const std::string* v = value();
      if (!v) return false;
      const auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), o.Frames);
      if (ec != std::errc() || p != v->data() + v->size() || o.Frames < 1) {
        error = "--frames takes a count of at least 1, not '" + *v + "'";
        return false;
      }
    } else if (a == "--screenshot") {
      const std::string* v = value();
      if (!v) return false;
      o.Screenshot = *v;
    } else if (a == "--dump-shaders") {
      const std::string* v = value();
      if (!v) return false;
      o.DumpShaders = *v;
    } else if (int touchUsed =
                   burrak::ParseTouchOption(a, i + 1 < args.size() ? args[i + 1].c_str() : nullptr, o.Touch, &error)) {
      if (touchUsed < 0) return false;
      i += static_cast<std::size_t>(touchUsed - 1);
    } else if (int used = game::ParseRunOption(a, i + 1 < args.size() ? args[i + 1].c_str() : nullptr, o.Run, &error)) {
      if (used < 0) return false;
      i += static_cast<std::size_t>(used - 1);
    } else {
      error = "unknown flag " + a;
      return false;
    }
  }
  if (o.New && o.Continue) {
    error = "--new and --continue exclude each other";
    return false;
  }
  if (!o.Screenshot.empty() && o.Frames == 0 && !o.Run.Seconds) {
    error = "--screenshot needs --frames or --seconds";
    return false;
  }
  return true;
}

// How many frames a counted run has: the script time of the first frame is 0, each further one
// is 1/60 s on.
int CountedFrames(const GameOptions& o) {
  int frames = o.Frames;
  if (o.Run.Seconds) {
    const int bySeconds = static_cast<int>(std::ceil(*o.Run.Seconds * 60.0 - 1e-6)) + 1;
    frames = frames > 0 ? std::min(frames, bySeconds) : bySeconds;
  }
  return frames;
}

int Run(int argc, char** argv) {
  engine::WindowOptions window;
  std::vector<std::string> rest;
  std::string error;
  GameOptions options;
  if (!engine::ParseWindowOptions(argc, argv, window, rest, &error) || !ParseGameOptions(rest, options, error)) {
    std::fprintf(stderr, "burrak: %s\n%s%s%s%s%s", error.c_str(), Usage, burrak::TouchOptionsUsage,
                 game::RunOptionsUsage, game::HostOptionsUsage, engine::WindowOptionsHelp());
    return 2;
  }
  if (window.Help) {
    std::printf("%s%s%s%s%s", Usage, burrak::TouchOptionsUsage, game::RunOptionsUsage, game::HostOptionsUsage,
                engine::WindowOptionsHelp());
    return 0;
  }
  if (!options.DumpShaders.empty()) {
    if (!engine::DumpShaders(options.DumpShaders, &error)) {
      std::fprintf(stderr, "burrak: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s\n", options.DumpShaders.c_str());
    return 0;
  }

  // The log goes to stderr while the game runs in a window; a run with --log gets it the same way.
  const int stderrSink = engine::Log::AddSink(
      [](std::string_view line) { std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data()); });
  const int frameCount = CountedFrames(options);
  const bool counted = frameCount > 0;
  engine::Application app;
  engine::ApplicationConfig config;
  config.Window = window;
  config.Offscreen = options.Offscreen;
  config.LimitFrameRate = !counted;
  burrak::ApplyTouchOptions(options.Touch, config);
  if (!app.Start(config, &error)) {
    engine::Application::ShowFatalError(error);
    engine::Log::RemoveSink(stderrSink);
    return 1;
  }

  // A counted run steps a clock of its own, so it shows the same picture every time.
  engine::ManualClock stepped;
  int exitCode = 0;
  {
    game::AssemblyOptions assembly;
    assembly.Clock = counted ? static_cast<const engine::Clock*>(&stepped) : &app.Clock();
    assembly.Seed = options.Run.Seed;
    assembly.AudioBackend = engine::SdlAudioBackend::Create();
    assembly.Host = options.Run.Host;
    // None on a desktop: the --host choice. A web page's host has the stand-in adverts in front.
    assembly.PlatformHost = engine::CreateAndroidHostActivity();
    if (!assembly.PlatformHost) assembly.PlatformHost = engine::CreateWebHostActivity();
    assembly.Events = &app.Events();
    // A counted run digs the same way every time.
    assembly.TerrainWaitsEachFrame = counted;
    assembly.Without = options.Run.Without;
    game::GameAssembly game(std::move(assembly));
    engine::Engine& engine = game.Engine();

    // "screenshot FILE": the picture of the frame drawn next, as a PNG (a script takes several).
    game.Console().Register("screenshot", [&app](const std::vector<std::string>& args) -> game::ConsoleResult {
      if (args.size() != 2) return {false, "usage: screenshot FILE"};
      app.RequestScreenshot(args[1]);
      return {};
    });
    game::ScriptRunner script;
    if (!options.Run.ScriptPath.empty()) {
      std::optional<std::vector<game::ScriptLine>> loaded =
          game::LoadScript(options.Run.ScriptPath, game.Console(), &error);
      if (!loaded) {
        std::fprintf(stderr, "burrak: %s\n", error.c_str());
        engine::Log::RemoveSink(stderrSink);
        return 2;
      }
      script.SetScript(std::move(*loaded));
    }
    std::unique_ptr<game::TraceWriter> trace;
    if (!options.Run.TracePath.empty()) {
      trace = std::make_unique<game::TraceWriter>(options.Run.TracePath);
      if (!trace->IsOpen()) {
        std::fprintf(stderr, "burrak: cannot write the trace %s\n", options.Run.TracePath.c_str());
        engine::Log::RemoveSink(stderrSink);
        return 2;
      }
      engine.AddSystem(*trace, engine::SystemOrder::Dispatcher);
    }
    game::RunReport report;

    app.SetPauseOnFocusLoss(game.Services().Prefs().GetInt("PauseOnFocusLoss", 1) != 0);
    app.Attach(engine, &game.Input());
    burrak::ApplyTouchOptions(options.Touch, app);
    const int lifeCycle = app.OnLifeCycle.Subscribe([](engine::LifeCycle event) {
      if (event == engine::LifeCycle::LowMemory) game::LoadImageMgr::instance().DropUnusedMemory();
    });
    if (options.New || options.Continue)
      game.StartGame(options.Continue);
    else
      game.StartMenu();

    g_StateNow = [&report, &game]() {
      nlohmann::json state = report.State();
      nlohmann::json controls = nlohmann::json::object();
      const engine::InputKit& input = game.Input();
      for (const engine::TouchControl& c : input.Controls()) {
        const engine::InputKit::ScreenArea area = input.AreaOnScreen(c);
        controls[c.Name] = {area.Center.x, area.Center.y, area.Size.x, area.Size.y, c.Visible};
      }
      state["TouchControls"] = controls;
      state["TouchControlsShown"] = input.TouchControlsShown();
      return state.dump();
    };

    bool musicStarted = false;
    bool botStarted = !options.Run.Bot;
    double startTime = -1.0;
    // One frame, then what follows it: the script's due lines, the report, the bot.
    auto frame = [&]() {
      const engine::Scene* active = engine.ActiveScene();
      // The pointer is captured for looking while the game is played, free in the menu.
      app.GetDevice().SetCursorLockWanted(active && active->Name() == "Digging");
      // The music starts with the first scene, the menu or a game started straight away (--new,
      // --continue), and runs on through every load.
      if (active && !musicStarted) {
        game::EnsureBackgroundMusic();
        musicStarted = true;
      }
      if (!app.Frame()) return false;
      // A counted run's script goes by the stepped clock, so it goes on while the game is paused
      // (the window without focus) and can give the focus back.
      const double now = counted ? stepped.Now() : engine.Time().UnscaledTime();
      if (startTime < 0.0) startTime = now;
      report.Watch();
      if (!botStarted && game::GameManager::Exists() && game::GameManager::Inst().Started()) {
        botStarted = true;
        const game::ConsoleResult started = game.Console().Execute("bot");
        if (!started.Ok) std::printf("The bot did not start: %s\n", started.Text.c_str());
      }
      script.RunDue(now - startTime, game.Console());
      return true;
    };

    // A counted run: frameCount frames on the stepped clock, the last one kept as a picture when asked.
    bool written = false;
    int framesRun = 0;
    if (counted) app.OnScreenshot = [&written](const std::filesystem::path&, bool ok) { written = ok; };
    auto step = [&]() {
      if (!counted) return frame();
      if (framesRun >= frameCount) return false;
      if (framesRun == frameCount - 1 && !options.Screenshot.empty()) app.RequestScreenshot(options.Screenshot);
      ++framesRun;
      stepped.Advance(1.0 / 60.0);
      return frame() && framesRun < frameCount;
    };
    auto finish = [&]() {
      if (counted) {
        app.OnScreenshot = nullptr;
        if (written) std::printf("%s\n", options.Screenshot.c_str());
        if (!options.Screenshot.empty() && !written) exitCode = 1;
      }
      const nlohmann::json state = report.State();
      if (trace) {
        trace->DrainLog();
        engine.RemoveSystem(*trace);
        trace.reset();
      }
      app.OnLifeCycle.Unsubscribe(lifeCycle);
      app.Detach();
      // The final state is the last line of a counted run (a window the player closed has no end to report).
      if (counted) std::printf("%s\n", state.dump().c_str());
      std::fflush(stdout);
    };
    // In the browser a counted run takes as many frames as fit each time the page shows one.
    engine::Application::RunLoop(step, finish, counted);
    g_StateNow = nullptr;
  }
  engine::Log::RemoveSink(stderrSink);
  std::fflush(stdout);
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }
