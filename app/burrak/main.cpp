// burrak: the game in a window.
//   burrak [window flags] [--new|--continue] [--frames N --screenshot FILE] [--offscreen]
//   burrak --dump-shaders DIR
// With --frames the game runs N frames of 1/60 s each (on a stepped clock, as fast as it can)
// and quits; with --screenshot it writes the last frame as a PNG and prints its path. Without a
// display (or with --offscreen) it renders through SDL's offscreen driver. --new and --continue
// skip the menu and start the game that way.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_kit.h"
#include "engine/platform/application.h"
#include "engine/platform/sdl_audio_backend.h"
#include "engine/render/shader_library.h"
#include "engine/services/services.h"
#include "game/audio/background_music.h"
#include "game/audio/game_sounds.h"
#include "game/core/game_config.h"
#include "game/device/device_scene.h"
#include "game/player/player_controls.h"
#include "game/scenes/game_scenes.h"
#include "render_dressing.h"
#include "stand_in_scenes.h"

namespace {

constexpr const char* Usage =
    "usage: burrak [flags]\n"
    "  --new | --continue    skip the menu: start a new game or continue the saved one\n"
    "  --frames N            run N frames of 1/60 s, then quit\n"
    "  --screenshot FILE     with --frames: write the last frame as a PNG\n"
    "  --offscreen           render without a window (SDL's offscreen driver)\n"
    "  --dump-shaders DIR    write every shader, GLSL 3.30 and GLSL ES 3.00, and quit\n";

struct GameOptions {
  bool New = false;
  bool Continue = false;
  int Frames = 0;
  std::string Screenshot;
  std::string DumpShaders;
  bool Offscreen = false;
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
    } else {
      error = "unknown flag " + a;
      return false;
    }
  }
  if (o.New && o.Continue) {
    error = "--new and --continue exclude each other";
    return false;
  }
  if (!o.Screenshot.empty() && o.Frames == 0) {
    error = "--screenshot needs --frames";
    return false;
  }
  return true;
}

int Run(int argc, char** argv) {
  engine::WindowOptions window;
  std::vector<std::string> rest;
  std::string error;
  GameOptions options;
  if (!engine::ParseWindowOptions(argc, argv, window, rest, &error) || !ParseGameOptions(rest, options, error)) {
    std::fprintf(stderr, "burrak: %s\n%s%s", error.c_str(), Usage, engine::WindowOptionsHelp());
    return 2;
  }
  if (window.Help) {
    std::printf("%s%s", Usage, engine::WindowOptionsHelp());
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

  const int stderrSink = engine::Log::AddSink(
      [](std::string_view line) { std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data()); });
  engine::Application app;
  engine::ApplicationConfig config;
  config.Window = window;
  config.Offscreen = options.Offscreen;
  config.LimitFrameRate = options.Frames == 0;
  if (!app.Start(config, &error)) {
    engine::Application::ShowFatalError(error);
    engine::Log::RemoveSink(stderrSink);
    return 1;
  }

  // A run of counted frames steps a clock of its own, so it shows the same picture every time.
  engine::ManualClock stepped;
  const bool counted = options.Frames > 0;
  const engine::Clock& clock = counted ? static_cast<const engine::Clock&>(stepped) : app.Clock();
  {
    engine::Engine engine(clock);
    engine::Services services(engine);
    // Sound: the device (the null one where there is none) and every clip, made at start-up.
    engine::AudioEngine audio(engine);
    audio.SetBackend(engine::SdlAudioBackend::Create());
    game::GameSounds::Synthesize(audio.Clips());
    engine::InputKit input(engine);
    engine.AddSystem(input, engine::SystemOrder::Input);
    game::SetUpPlayerControls(input);
    game::PlayerControls::Use(&input);
    app.SetPauseOnFocusLoss(services.Prefs().GetInt("PauseOnFocusLoss", 1) != 0);
    app.Attach(engine, &input);

    std::shared_ptr<game::GameAssets> assets = game::RegisterGameScenes(engine, burrak::RenderExtensions());
    burrak::RegisterStandInScenes(engine, &input);
    game::AddDeviceQuality(engine.PersistentScene());
    bool musicStarted = false;

    if (options.New || options.Continue) {
      game::GameConfig::IsContinue = options.Continue;
      game::GameConfig::IsInGame = true;
      engine.LoadSceneAsync("Digging");
    } else {
      engine.LoadSceneAsync("MenuUI");
    }

    // The pointer is captured for looking while the game is played, free in the menu.
    auto frame = [&]() {
      const engine::Scene* active = engine.ActiveScene();
      app.GetDevice().SetCursorLockWanted(active && active->Name() == "Digging");
      if (active && active->Name() == "MenuUI" && !musicStarted) {
        game::EnsureBackgroundMusic();
        musicStarted = true;
      }
      return app.Frame();
    };
    if (counted) {
      bool written = false;
      app.OnScreenshot = [&written](const std::filesystem::path&, bool ok) { written = ok; };
      for (int i = 0; i < options.Frames; ++i) {
        if (i == options.Frames - 1 && !options.Screenshot.empty()) app.RequestScreenshot(options.Screenshot);
        stepped.Advance(1.0 / 60.0);
        if (!frame()) break;
      }
      app.OnScreenshot = nullptr;
      if (written) std::printf("%s\n", options.Screenshot.c_str());
      app.Detach();
      game::PlayerControls::Release(&input);
      engine.Shutdown();
      engine::Log::RemoveSink(stderrSink);
      return options.Screenshot.empty() || written ? 0 : 1;
    }

    while (frame()) {
    }
    app.Detach();
    game::PlayerControls::Release(&input);
    engine.Shutdown();
  }
  engine::Log::RemoveSink(stderrSink);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }
