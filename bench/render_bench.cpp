// burrak-bench render [--json] [--frames N] [--quality L] [--lamps N] [--width W --height H]
// Frames under the real OpenGL renderer (SDL's offscreen driver: Mesa's llvmpipe on a machine
// without a GPU):
//   - the game's own dig site ("Digging", a new game): at the surface, and 20 units down in a
//     shaft and tunnels dug with the terrain kit, lit by the lamps placed along them;
//   - the renderer's sample scene, the same two views (the render tests' scene);
//   - the start-up to the first drawn frame of the menu (window, GL, audio synthesis, scenes).
// The dig site's surface view also reports the terrain's triangles in the view and in the sun's
// shadow pass (the most of any frame measured; a frame that keeps its shadow map draws none), and
// the same figures with every chunk at full detail, as the terrain was drawn before distant
// chunks had coarse meshes.
// Each frame is timed to the end of its drawing (glFinish), so the figure is what the picture
// costs, not what was queued.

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
#include "engine/physics/collider.h"
#include "engine/platform/application.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sample_scene.h"
#include "engine/services/services.h"
#include "engine/terrain/terrain_api.h"
#include "engine/terrain/voxel_terrain.h"
#include "game/audio/game_sounds.h"
#include "game/core/game_manager.h"
#include "game/player/feedback_effects.h"
#include "game/player/lamp_model.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/headless_game.h"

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
  double RenderCpu = 0;  // median time the main thread spent in the renderer's frame
  int DrawCallsMax = 0;
  std::size_t Triangles = 0;
  std::size_t TerrainTriangles = 0, ShadowTerrainTriangles = 0;
  int Lights = 0;
  int Particles = 0;  // most drawn in one frame
};

// With BURRAK_BENCH_SHOTS set to a folder, the last frame of each view is kept there.
void Keep(engine::Application& app, const char* name) {
  const char* dir = std::getenv("BURRAK_BENCH_SHOTS");
  engine::Image image;
  if (dir && app.GetRenderer().ReadPixels(image))
    engine::WritePng(std::filesystem::path(dir) / (std::string(name) + ".png"), image);
}

// Times frames made by step (one engine frame each).
template <class Step>
ViewResult Measure(engine::Application& app, int frames, Step step) {
  for (int i = 0; i < 10; ++i) step();  // warm-up: uploads, shader variants, caches
  app.GetRenderer().Finish();
  std::vector<double> times, cpu;
  ViewResult r;
  for (int i = 0; i < frames; ++i) {
    const auto t0 = Clock::now();
    step();
    app.GetRenderer().Finish();
    times.push_back(Ms(Clock::now() - t0));
    const engine::RenderStats& s = app.GetRenderer().Stats();
    cpu.push_back(s.CpuMs);
    r.DrawCallsMax = std::max(r.DrawCallsMax, s.DrawCalls);
    r.Triangles = std::max(r.Triangles, s.Triangles);
    r.TerrainTriangles = std::max(r.TerrainTriangles, s.TerrainTriangles);
    r.ShadowTerrainTriangles = std::max(r.ShadowTerrainTriangles, s.ShadowTerrainTriangles);
    r.Lights = std::max(r.Lights, s.LightsDrawn);
    r.Particles = std::max(r.Particles, s.Particles);
  }
  std::sort(times.begin(), times.end());
  r.Median = times[times.size() / 2];
  r.P90 = times[times.size() * 9 / 10];
  r.Max = times.back();
  std::sort(cpu.begin(), cpu.end());
  r.RenderCpu = cpu[cpu.size() / 2];
  return r;
}

// The game's dig site: a new game, a shaft 20 units down and four tunnels from its foot, lamps
// along them every three units, as a player lights the ways they dig.
struct DigSiteResult {
  bool Ran = false;
  ViewResult Surface, Deep;
  ViewResult DeepBlasts;         // the deep view with a blast down the tunnel every 40 frames, strikes between
  ViewResult SurfaceFullDetail;  // the surface view with every chunk at full detail
  double LogicMs = 0;            // median game frame without the renderer, at the surface view
};

DigSiteResult MeasureDigSite(engine::Application& app, const std::filesystem::path& dir, int frames, int lamps) {
  DigSiteResult out;
  game::HeadlessOptions options;
  options.DataDir = dir / "digsite";
  game::HeadlessGame game(options);
  app.Attach(game.Engine());
  if (!game.Start() || !game::GameManager::Exists() || !game::GameManager::Inst().TerrainMaster) {
    app.Detach();
    return out;
  }
  engine::Scene& scene = *game.Engine().ActiveScene();
  const engine::terrain::VoxelTerrain* voxels = nullptr;
  for (const auto& o : scene.Objects())
    if (const auto* c = o->GetComponent<engine::GeometryCollider>())
      if (const auto* t = dynamic_cast<const engine::terrain::VoxelTerrain*>(c->Geometry)) voxels = t;
  auto ground = [&](float x, float z) {
    if (!voxels) return 0.0f;
    const auto hit = voxels->Raycast({x, 200.0f, z}, {0, -1, 0}, 400.0f);
    return hit ? hit->Point.y : 0.0f;
  };

  // Dig: a shaft at (0, -18) down 20 units, then tunnels east, west, north and south from its foot.
  engine::terrain::TerrainMaster& terrain = *game::GameManager::Inst().TerrainMaster;
  const float top = ground(0.0f, -18.0f);
  const glm::vec3 foot{0.0f, top - 20.0f, -18.0f};
  std::vector<glm::vec3> path;
  for (float y = top + 1.0f; y > foot.y; y -= 1.0f) path.push_back({foot.x, y, foot.z});
  const glm::vec3 ways[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& way : ways)
    for (float d = 0.0f; d <= 31.0f; d += 1.0f) path.push_back(foot + way * d);
  for (const glm::vec3& p : path) {
    engine::terrain::ModifyRequest request;
    request.Position = p;
    request.Size = glm::vec3(2.4f);
    for (int tries = 0; tries < 600 && !terrain.ModifyBuffered(request); ++tries) game.Step();
  }
  for (int i = 0; i < 600; ++i) game.Step();  // every carve swapped in
  // Lamps along the tunnel floors, by a wall.
  const engine::MeshPtr lampMesh = game::LampModel();
  const float lampReach = game::Tuning::Load().Sight.LampReach;
  for (int i = 0; i < lamps; ++i) {
    const glm::vec3 way = ways[i % 4];
    const float along = 2.0f + 3.0f * static_cast<float>(i / 4);
    const glm::vec3 side(way.z, 0.0f, -way.x);
    const glm::vec3 at = foot + way * along + side * 0.8f + glm::vec3(0.0f, -1.7f, 0.0f);
    engine::GameObject* lamp = scene.CreateObject("Lamp");
    lamp->GetTransform().SetPosition(at);
    lamp->AddComponent<engine::MeshRenderer>(lampMesh, game::LampPlacedMaterials());
    engine::GameObject* glow = scene.CreateObject("Light", &lamp->GetTransform());
    glow->GetTransform().SetLocalPosition(game::LampLightOffset);
    engine::Light* l = glow->AddComponent<engine::Light>();
    l->Colour = game::LampLightColour;
    l->Intensity = game::LampLightIntensity;
    l->Range = game::LampLightRange(lampReach);
  }
  // A bench eye over the player's; underground it sees by the scene's carried light, as the player's does.
  engine::GameObject* eye = scene.CreateObject("BenchEye");
  engine::Camera* cam = eye->AddComponent<engine::Camera>();
  cam->Depth = 100;
  cam->Lens.FieldOfView = 65.0f;
  auto step = [&game]() { game.Step(); };
  eye->GetTransform().SetPosition({0.0f, ground(0.0f, -27.0f) + 1.7f, -27.0f});
  eye->GetTransform().SetEulerAngles({10.0f, 0.0f, 0.0f});
  out.Surface = Measure(app, frames, step);
  Keep(app, "dig_site_surface");
  auto setDetailLevels = [&scene](bool on) {
    for (const auto& o : scene.Objects())
      if (auto* view = o->GetComponent<engine::TerrainView>()) view->DetailLevels = on;
  };
  setDetailLevels(false);
  out.SurfaceFullDetail = Measure(app, std::max(10, frames / 4), step);
  Keep(app, "dig_site_surface_full_detail");
  setDetailLevels(true);
  // The game's own share of a frame: the same frames with the renderer taken out.
  app.Detach();
  out.LogicMs = Measure(app, std::max(10, frames / 2), step).Median;
  app.Attach(game.Engine());
  eye->GetTransform().SetPosition(foot + glm::vec3(0.5f, -0.3f, 0.5f));
  eye->GetTransform().SetEulerAngles({4.0f, 90.0f, 0.0f});  // down the east tunnel
  out.Deep = Measure(app, frames, step);
  Keep(app, "dig_site_deep");
  // The effects' cost: the same view with blasts 6 units down the tunnel and a strike's chips
  // every 20 frames in front of the eye.
  int frame = 0;
  const glm::vec3 blastAt = foot + glm::vec3(6.5f, -1.2f, 0.5f);
  auto blasts = [&]() {
    if (game::FeedbackEffects::Exists()) {
      if (frame % 40 == 0) game::FeedbackEffects::Inst().Blast(blastAt, 5.0f);
      if (frame % 20 == 10)
        game::FeedbackEffects::Inst().Strike(foot + glm::vec3(2.5f, -1.0f, 0.5f), {-1, 0, 0}, foot.y - 2.0f);
    }
    ++frame;
    game.Step();
  };
  out.DeepBlasts = Measure(app, frames, blasts);
  Keep(app, "dig_site_deep_blasts");
  out.Ran = true;
  app.Detach();
  return out;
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
  ViewResult sampleSurface, sampleDeep;
  {
    engine::Engine engine(clock);
    engine::Services services(engine);
    engine::AudioEngine audio(engine);
    game::GameSounds::Synthesize(audio.Clips());
    app.Attach(engine);
    std::shared_ptr<game::GameAssets> assets = game::RegisterGameScenes(engine);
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
    auto step = [&]() {
      clock.Advance(1.0 / 60.0);
      app.Frame();
    };
    site.SetView(engine::SampleView::Surface);
    sampleSurface = Measure(app, frames, step);
    Keep(app, "sample_surface");
    site.SetView(engine::SampleView::Deep);
    sampleDeep = Measure(app, frames, step);
    Keep(app, "sample_deep");
    app.Detach();
    engine.Shutdown();
  }
  const DigSiteResult digSite = MeasureDigSite(app, dir, frames, lamps);
  const ViewResult& surface = digSite.Ran ? digSite.Surface : sampleSurface;
  const ViewResult& deep = digSite.Ran ? digSite.Deep : sampleDeep;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);

  const engine::RenderSize size = app.GetDevice().RenderResolution();
  std::printf("render bench: %s, %dx%d (render %dx%d), quality %d, %d lamps, %d frames\n",
              app.GetRenderer().Description().c_str(), width, height, size.Width, size.Height, quality, lamps, frames);
  std::printf("  start-up to the menu's first frame  %8.1f ms\n", startupMs);
  auto line = [](const char* name, const ViewResult& v) {
    std::printf(
        "  %-16s median %6.2f ms  p90 %6.2f  max %6.2f  (render cpu %5.2f)  draw calls %3d  triangles %6zu  lights "
        "%d\n",
        name, v.Median, v.P90, v.Max, v.RenderCpu, v.DrawCallsMax, v.Triangles, v.Lights);
  };
  if (digSite.Ran) {
    line("dig site surface", digSite.Surface);
    const ViewResult& full = digSite.SurfaceFullDetail;
    std::printf("  dig site surface, every chunk at full detail: median %6.2f ms  p90 %6.2f\n", full.Median, full.P90);
    std::printf(
        "  dig site surface terrain triangles  view %6zu  shadow %6zu  (full detail %6zu and %6zu: %.2fx, %.2fx)\n",
        digSite.Surface.TerrainTriangles, digSite.Surface.ShadowTerrainTriangles, full.TerrainTriangles,
        full.ShadowTerrainTriangles,
        static_cast<double>(digSite.Surface.TerrainTriangles) /
            static_cast<double>(std::max<std::size_t>(1, full.TerrainTriangles)),
        static_cast<double>(digSite.Surface.ShadowTerrainTriangles) /
            static_cast<double>(std::max<std::size_t>(1, full.ShadowTerrainTriangles)));
    line("dig site deep", digSite.Deep);
    line("deep, blasts", digSite.DeepBlasts);
    std::printf("  deep, blasts: at most %d particles in a frame\n", digSite.DeepBlasts.Particles);
    std::printf("  dig site game frame without rendering  %6.2f ms\n", digSite.LogicMs);
  } else {
    std::printf("  the game's dig site did not start; its figures are the sample site's\n");
  }
  line("sample surface", sampleSurface);
  line("sample deep", sampleDeep);
  if (json) {
    const nlohmann::json out = {
        {"frame_median_ms_surface", surface.Median},
        {"frame_median_ms_deep", deep.Median},
        {"frame_p90_ms_surface", surface.P90},
        {"frame_p90_ms_deep", deep.P90},
        {"draw_calls_max",
         std::max({surface.DrawCallsMax, deep.DrawCallsMax, sampleSurface.DrawCallsMax, sampleDeep.DrawCallsMax})},
        {"scene", digSite.Ran ? "Digging" : "sample"},
        {"game_logic_ms", digSite.LogicMs},
        {"sample_frame_median_ms_surface", sampleSurface.Median},
        {"sample_frame_median_ms_deep", sampleDeep.Median},
        {"triangles_max", std::max(surface.Triangles, deep.Triangles)},
        {"terrain_triangles_surface", surface.TerrainTriangles},
        {"shadow_triangles_surface", surface.ShadowTerrainTriangles},
        {"terrain_triangles_surface_full_detail", digSite.SurfaceFullDetail.TerrainTriangles},
        {"shadow_triangles_surface_full_detail", digSite.SurfaceFullDetail.ShadowTerrainTriangles},
        {"frame_median_ms_surface_full_detail", digSite.SurfaceFullDetail.Median},
        {"lights_deep", deep.Lights},
        {"frame_median_ms_deep_blasts", digSite.DeepBlasts.Median},
        {"frame_p90_ms_deep_blasts", digSite.DeepBlasts.P90},
        {"particles_max_deep_blasts", digSite.DeepBlasts.Particles},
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
