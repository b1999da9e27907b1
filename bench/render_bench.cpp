// burrak-bench render [--json] [--frames N] [--quality L] [--lamps N] [--width W --height H]
// Frames of the dig site under the real OpenGL renderer (SDL's offscreen driver: Mesa's llvmpipe
// on a machine without a GPU), at the surface and 20 units down among the lamps, and the start-up
// to the first drawn frame of the menu (window, GL, audio synthesis, scenes). Each frame is timed
// to the end of its drawing (glFinish), so the figure is what the picture costs, not what was
// queued.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "bench_registry.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/render/sample_scene.h"
#include "engine/services/services.h"
#include "game/audio/game_sounds.h"
#include "game/scenes/game_scenes.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int IntFlag(int argc, char** argv, const char* flag, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == flag) return std::atoi(argv[i + 1]);
  return fallback;
}

struct ViewResult {
  double Median = 0, P90 = 0, Max = 0;
  int DrawCallsMax = 0;
  std::size_t Triangles = 0;
  int Lights = 0;
};

ViewResult Measure(engine::Application& app, engine::ManualClock& clock, int frames) {
  for (int i = 0; i < 10; ++i) {  // warm-up: uploads, shader variants, caches
    clock.Advance(1.0 / 60.0);
    app.Frame();
  }
  app.GetRenderer().Finish();
  std::vector<double> times;
  ViewResult r;
  for (int i = 0; i < frames; ++i) {
    const auto t0 = Clock::now();
    clock.Advance(1.0 / 60.0);
    app.Frame();
    app.GetRenderer().Finish();
    times.push_back(Ms(Clock::now() - t0));
    const engine::RenderStats& s = app.GetRenderer().Stats();
    r.DrawCallsMax = std::max(r.DrawCallsMax, s.DrawCalls);
    r.Triangles = std::max(r.Triangles, s.Triangles);
    r.Lights = std::max(r.Lights, s.LightsDrawn);
  }
  std::sort(times.begin(), times.end());
  r.Median = times[times.size() / 2];
  r.P90 = times[times.size() * 9 / 10];
  r.Max = times.back();
  return r;
}

int RunRenderBench(int argc, char** argv) {
  const bool json = bench::HasFlag(argc, argv, "--json");
  const int frames = std::max(10, IntFlag(argc, argv, "--frames", 120));
  const int quality = IntFlag(argc, argv, "--quality", 1);
  const int lamps = IntFlag(argc, argv, "--lamps", 40);
  const int width = IntFlag(argc, argv, "--width", 1280);
  const int height = IntFlag(argc, argv, "--height", 720);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("burrak-render-bench-" + std::to_string(::getpid()));

  // Start-up, as the game does it, to the first frame of the menu drawn.
  const auto start = Clock::now();
  engine::Application app;
  engine::ApplicationConfig config;
  config.Offscreen = true;
  config.Window.Width = width;
  config.Window.Height = height;
  config.Window.DataDir = dir.string();
  config.LimitFrameRate = false;
  std::string error;
  if (!app.Start(config, &error)) {
    std::fprintf(stderr, "render bench: no OpenGL context: %s\n", error.c_str());
    return 1;
  }
  engine::ManualClock clock;
  double startupMs = 0;
  ViewResult surface, deep;
  {
    engine::Engine engine(clock);
    engine::Services services(engine);
    engine::AudioEngine audio(engine);
    game::GameSounds::Synthesize(audio.Clips());
    app.Attach(engine);
    std::shared_ptr<game::GameAssets> assets = game::RegisterGameScenes(engine);
    if (!engine.HasScene("MenuUI"))
      engine.RegisterScene("MenuUI",
                           [](engine::Scene& s) { engine::BuildSampleScene(s, {.Lamps = 40, .Hud = false}); });
    engine.LoadSceneAsync("MenuUI");
    for (int i = 0; i < 30; ++i) {
      clock.Advance(1.0 / 60.0);
      app.Frame();
      engine::Scene* active = engine.ActiveScene();
      if (active && active->Name() == "MenuUI" && !engine.IsLoading()) break;
    }
    clock.Advance(1.0 / 60.0);
    app.Frame();  // the menu's first frame
    app.GetRenderer().Finish();
    startupMs = Ms(Clock::now() - start);

    // The dig site, as the bench scenes of the renderer's tests.
    app.GetDevice().SetQualityLevel(quality);
    engine::SampleScene site;
    engine.RegisterScene("RenderBench", [&site, lamps](engine::Scene& s) {
      site = engine::BuildSampleScene(s, {.Lamps = lamps, .Hud = true});
    });
    engine.LoadScene("RenderBench");
    site.SetView(engine::SampleView::Surface);
    surface = Measure(app, clock, frames);
    site.SetView(engine::SampleView::Deep);
    deep = Measure(app, clock, frames);
    app.Detach();
    engine.Shutdown();
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);

  const engine::RenderSize size = app.GetDevice().RenderResolution();
  std::printf("render bench: %s, %dx%d (render %dx%d), quality %d, %d lamps, %d frames\n",
              app.GetRenderer().Description().c_str(), width, height, size.Width, size.Height, quality, lamps, frames);
  std::printf("  start-up to the menu's first frame  %8.1f ms\n", startupMs);
  std::printf("  surface  median %6.2f ms  p90 %6.2f  max %6.2f  draw calls %3d  triangles %zu  lights %d\n",
              surface.Median, surface.P90, surface.Max, surface.DrawCallsMax, surface.Triangles, surface.Lights);
  std::printf("  deep     median %6.2f ms  p90 %6.2f  max %6.2f  draw calls %3d  triangles %zu  lights %d\n",
              deep.Median, deep.P90, deep.Max, deep.DrawCallsMax, deep.Triangles, deep.Lights);
  if (json) {
    const nlohmann::json out = {{"frame_median_ms_surface", surface.Median},
                                {"frame_median_ms_deep", deep.Median},
                                {"frame_p90_ms_surface", surface.P90},
                                {"frame_p90_ms_deep", deep.P90},
                                {"draw_calls_max", std::max(surface.DrawCallsMax, deep.DrawCallsMax)},
                                {"triangles_max", std::max(surface.Triangles, deep.Triangles)},
                                {"lights_deep", deep.Lights},
                                {"startup_ms", startupMs},
                                {"width", width},
                                {"height", height},
                                {"quality", quality},
                                {"lamps", lamps},
                                {"renderer", app.GetRenderer().Description()}};
    std::printf("%s\n", out.dump().c_str());
  }
  return 0;
}

}  // namespace

BURRAK_BENCH_COMMAND("render", RunRenderBench);
