// The game's own dig site ("Digging") rendered through Mesa without a display: the picture is
// not blank, and the terrain, an ore and the HUD each show.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/audio/audio_engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/terrain_mesh.h"
#include "engine/services/services.h"
#include "engine/ui/canvas.h"
#include "game/audio/game_sounds.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/ore_item.h"
#include "game/scenes/game_scenes.h"
#include "offscreen_rig.h"
#include "temp_dir.h"

namespace {

constexpr int Width = 480;
constexpr int Height = 270;

int ChangedPixels(const engine::Image& a, const engine::Image& b, int x0, int y0, int x1, int y1) {
  int changed = 0;
  for (int y = std::max(0, y0); y < std::min(Height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(Width, x1); ++x) {
      const glm::ivec4 pa(a.At(x, y)), pb(b.At(x, y));
      if (std::abs(pa.r - pb.r) + std::abs(pa.g - pb.g) + std::abs(pa.b - pb.b) > 24) ++changed;
    }
  return changed;
}

int DistinctColours(const engine::Image& image) {
  std::vector<std::uint32_t> seen;
  for (std::size_t i = 0; i < image.Rgba.size(); i += 4 * 7)
    seen.push_back((image.Rgba[i] >> 3) | ((image.Rgba[i + 1] >> 3) << 5) | ((image.Rgba[i + 2] >> 3) << 10));
  std::sort(seen.begin(), seen.end());
  return static_cast<int>(std::unique(seen.begin(), seen.end()) - seen.begin());
}

template <class T>
void SetAll(engine::Engine& engine, bool on) {
  for (engine::Scene* scene : {engine.ActiveScene(), &engine.PersistentScene()})
    for (const auto& o : scene->Objects())
      for (const auto& c : o->Components())
        if (auto* t = dynamic_cast<T*>(c.get())) t->SetEnabled(on);
}

TEST(DigSiteRenderTest, ANewGameShowsTerrainOreAndHud) {
  OffscreenRig rig;
  if (!rig.Start(Width, Height)) GTEST_SKIP() << "no offscreen OpenGL context: " << rig.Error();
  engine::Engine& engine = rig.Engine();
  engine::Services services(engine);
  engine::AudioEngine audio(engine);
  game::GameSounds::Synthesize(audio.Clips());
  const auto assets = game::RegisterGameScenes(engine);
  game::GameConfig::IsContinue = false;
  game::GameConfig::IsInGame = true;
  engine.LoadSceneAsync("Digging");
  for (int i = 0; i < 20 && !(game::GameManager::Exists() && game::GameManager::Inst().Started()); ++i) rig.Render(1);
  ASSERT_TRUE(game::GameManager::Exists() && game::GameManager::Inst().Started());
  const engine::Image game = rig.Render(40);  // the terrain is meshed by now
  EXPECT_GT(DistinctColours(game), 40) << "the picture is blank";

  // The HUD: without the widgets' canvases the top-left corner changes.
  SetAll<engine::ui::Canvas>(engine, false);
  const engine::Image noHud = rig.Render(1);
  SetAll<engine::ui::Canvas>(engine, true);
  EXPECT_GT(ChangedPixels(game, noHud, 0, 0, Width / 3, Height / 5), 300) << "no HUD";

  // The terrain: without it, the lower half of the view is something else.
  SetAll<engine::TerrainView>(engine, false);
  const engine::Image noTerrain = rig.Render(1);
  EXPECT_GT(ChangedPixels(game, noTerrain, 0, Height / 2, Width, Height), Width * Height / 6) << "no terrain";

  // An ore (buried; the terrain stays off): a camera a metre and a half away looks at it.
  game::OreItem* ore = nullptr;
  for (const auto& o : engine.ActiveScene()->Objects())
    if (!ore && o->ActiveInHierarchy())
      if (auto* item = o->GetComponent<game::OreItem>()) ore = item;
  ASSERT_NE(ore, nullptr);
  const glm::vec3 at = ore->GetTransform().Position();
  engine::GameObject* eye = engine.ActiveScene()->CreateObject("TestEye");
  eye->GetTransform().SetPosition(at + glm::vec3(0.0f, 0.3f, -1.5f));
  eye->GetTransform().SetEulerAngles({11.0f, 0.0f, 0.0f});
  engine::Camera* cam = eye->AddComponent<engine::Camera>();
  cam->Depth = 100;                                  // over the player's
  eye->AddComponent<engine::Light>()->Range = 6.0f;  // underground only a lamp shows anything
  const engine::Image withOre = rig.Render(2);
  ore->GetGameObject().SetActive(false);
  const engine::Image withoutOre = rig.Render(1);
  if (const char* dir = std::getenv("BURRAK_RENDER_TEST_OUT")) {
    engine::WritePng(std::string(dir) + "/dig_site.png", game);
    engine::WritePng(std::string(dir) + "/dig_site_ore.png", withOre);
  }
  EXPECT_GT(ChangedPixels(withOre, withoutOre, Width / 2 - 40, Height / 2 - 40, Width / 2 + 40, Height / 2 + 40), 80)
      << "the ore does not show";
  SetAll<engine::TerrainView>(engine, true);
  engine.Shutdown();
}

}  // namespace
