// What the picture of the dig site's surface loses when distant chunks are drawn from coarse
// meshes: next to nothing away from the silhouettes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/light.h"
#include "engine/render/voxel_terrain_view.h"
#include "engine/terrain/voxel_terrain.h"
#include "game/world/dig_site_generator.h"
#include "game/world/dig_site_palette.h"
#include "offscreen_rig.h"

namespace {

// ---- the picture ------------------------------------------------------------------------------

constexpr int Width = 480;
constexpr int Height = 270;

// Keeps the pictures when BURRAK_RENDER_TEST_OUT names a folder.
void Keep(const engine::Image& image, const char* name) {
  if (const char* dir = std::getenv("BURRAK_RENDER_TEST_OUT"))
    engine::WritePng(std::string(dir) + "/" + name + ".png", image);
}

// The dig site as a new game has it, under the sun, one eye at the north end of the yard.
class TerrainDetailPicture : public ::testing::Test {
protected:
  void SetUp() override {
    if (!m_Rig.Start(Width, Height)) GTEST_SKIP() << "no offscreen OpenGL context: " << m_Rig.Error();
    engine::terrain::TerrainConfig config;
    config.Generator = std::make_shared<game::DigSiteGenerator>();
    m_Terrain = std::make_unique<engine::terrain::VoxelTerrain>(std::move(config));
    m_Terrain->Initialize({false, false, true});
    m_Rig.Load([this](engine::Scene& s) {
      m_View = s.CreateObject("Terrain")->AddComponent<engine::VoxelTerrainView>(*m_Terrain, game::DigSitePalette());
      engine::Environment* env = s.CreateObject("Environment")->AddComponent<engine::Environment>();
      engine::GameObject* sun = s.CreateObject("Sun");
      sun->GetTransform().SetRotation(
          glm::quatLookAtLH(glm::normalize(env->Settings.SunDirection), glm::vec3(0, 1, 0)));
      engine::Light* light = sun->AddComponent<engine::Light>();
      light->Type = engine::LightType::Directional;
      light->Colour = env->Settings.SunColour;
      light->Intensity = env->Settings.SunIntensity;
      m_Eye = s.CreateObject("Eye");
      m_Camera = m_Eye->AddComponent<engine::Camera>();
      m_Camera->Lens.FieldOfView = 65.0f;
    });
  }
  // Puts the eye height units over the ground at (x, z), turned by euler.
  void PlaceEye(float x, float z, float height, glm::vec3 euler) {
    const auto ground = m_Terrain->Raycast({x, 100.0f, z}, {0.0f, -1.0f, 0.0f});
    m_Eye->GetTransform().SetPosition({x, (ground ? ground->Point.y : 0.0f) + height, z});
    m_Eye->GetTransform().SetEulerAngles(euler);
  }
  void TearDown() override { m_Rig.Engine().Shutdown(); }

  // Distance to the full-detail terrain through each pixel (rows from the top), infinite for sky.
  std::vector<float> DepthOfPixels() const {
    std::vector<float> depth(static_cast<std::size_t>(Width * Height), std::numeric_limits<float>::infinity());
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        const engine::Ray ray =
            m_Camera->ScreenPointToRay({static_cast<float>(x) + 0.5f, static_cast<float>(Height - y) - 0.5f, 0.0f});
        if (const auto hit = m_Terrain->Raycast(ray.Origin, ray.Direction, 400.0f))
          depth[static_cast<std::size_t>(y * Width + x)] = hit->Distance;
      }
    return depth;
  }

  OffscreenRig m_Rig;
  std::unique_ptr<engine::terrain::VoxelTerrain> m_Terrain;
  engine::TerrainView* m_View = nullptr;
  engine::GameObject* m_Eye = nullptr;
  engine::Camera* m_Camera = nullptr;
};

// A pixel lies on a silhouette when within Reach pixels the terrain behind it is more than a
// tenth nearer or farther, or sky meets ground: there the coarse outline may pass a pixel or two
// to one side. Everywhere else the two pictures are compared pixel by pixel, by the largest
// difference of the three colour channels (0..255): on average under 1, and under 8 for all but
// one pixel in a hundred, 16 for all but one in a thousand. Two eyes: the game's surface view
// (1.7 units over the ground at (0, -27), looking north over the hills to the far wall), and a
// jetpack's view from 12 units up, looking down on the field where fog hides less.
TEST_F(TerrainDetailPicture, CoarseDistantChunksLookLikeTheFullDetailAwayFromSilhouettes) {
  struct Eye {
    const char* Name;
    float X, Z, Height;
    glm::vec3 Euler;
  };
  const Eye eyes[] = {{"surface", 0.0f, -27.0f, 1.7f, {10.0f, 0.0f, 0.0f}},
                      {"jetpack", 0.0f, -33.0f, 12.0f, {28.0f, 0.0f, 0.0f}}};
  for (const Eye& eye : eyes) {
    SCOPED_TRACE(eye.Name);
    PlaceEye(eye.X, eye.Z, eye.Height, eye.Euler);
    m_View->DetailLevels = false;
    const engine::Image full = m_Rig.Render(3);
    const std::size_t fullTriangles = m_Rig.Renderer().Stats().TerrainTriangles;
    m_View->DetailLevels = true;
    const engine::Image coarse = m_Rig.Render(3);
    const std::size_t coarseTriangles = m_Rig.Renderer().Stats().TerrainTriangles;
    Keep(full, (std::string("terrain_") + eye.Name + "_full_detail").c_str());
    Keep(coarse, (std::string("terrain_") + eye.Name + "_coarse_distant").c_str());
    ASSERT_EQ(full.Width, Width);
    ASSERT_EQ(coarse.Width, Width);
    // Coarse chunks are drawn at all.
    EXPECT_LT(coarseTriangles, fullTriangles * 3 / 4);

    const std::vector<float> depth = DepthOfPixels();
    constexpr int Reach = 2;
    auto silhouette = [&](int x, int y) {
      const float d = depth[static_cast<std::size_t>(y * Width + x)];
      for (int dy = -Reach; dy <= Reach; ++dy)
        for (int dx = -Reach; dx <= Reach; ++dx) {
          const int nx = std::clamp(x + dx, 0, Width - 1), ny = std::clamp(y + dy, 0, Height - 1);
          const float n = depth[static_cast<std::size_t>(ny * Width + nx)];
          if (std::isinf(d) != std::isinf(n)) return true;
          if (!std::isinf(d) && std::abs(n - d) > 0.1f * std::min(n, d)) return true;
        }
      return false;
    };

    std::vector<int> differences;
    int terrainPixels = 0;
    engine::Image diff = full;  // grey: a silhouette; black to white: the difference, 8 times over
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        const glm::ivec4 a(full.At(x, y)), b(coarse.At(x, y));
        const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        std::uint8_t* out = &diff.Rgba[static_cast<std::size_t>(y * Width + x) * 4];
        if (silhouette(x, y)) {
          out[0] = out[1] = out[2] = 64;
          continue;
        }
        out[0] = out[1] = out[2] = static_cast<std::uint8_t>(std::min(255, d * 8));
        differences.push_back(d);
        terrainPixels += std::isinf(depth[static_cast<std::size_t>(y * Width + x)]) ? 0 : 1;
      }
    Keep(diff, (std::string("terrain_") + eye.Name + "_difference").c_str());
    ASSERT_GT(terrainPixels, Width * Height / 3);  // the comparison covers the ground, not just sky
    std::sort(differences.begin(), differences.end());
    double mean = 0.0;
    for (int d : differences) mean += d;
    mean /= static_cast<double>(differences.size());
    const int p99 = differences[differences.size() * 99 / 100];
    const int p999 = differences[differences.size() * 999 / 1000];
    std::printf(
        "terrain detail picture, %s: terrain triangles %zu -> %zu; away from silhouettes (%zu pixels): mean "
        "%.2f, p99 %d, p99.9 %d, max %d\n",
        eye.Name, fullTriangles, coarseTriangles, differences.size(), mean, p99, p999, differences.back());
    EXPECT_LT(mean, 1.0);
    EXPECT_LE(p99, 8);
    EXPECT_LE(p999, 16);
  }
}

}  // namespace
