// Terrain palettes: the texels come from the recipes, texel centre by texel centre, rows from the
// top, clamped; the plain palette's layers repeat without a seam.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/terrain_palette.h"
#include "tile_seams.h"

namespace {

constexpr int N = engine::TerrainTextureSize;

TEST(TerrainPalette, TexelsFollowTheRecipesLayerByLayer) {
  engine::TerrainPalette palette;
  // Red runs with u, green with v, blue past the top of the range; the second layer has no recipe.
  palette.Layers.push_back({[](float u, float v) { return glm::vec3(u, v, 2.0f); }});
  palette.Layers.push_back({});
  palette.Layers.push_back({[](float, float) { return glm::vec3(-1.0f, 0.2f, 1.0f); }});
  const std::vector<std::uint8_t> texels = engine::MakeTerrainTexels(palette);
  ASSERT_EQ(texels.size(), static_cast<std::size_t>(3) * N * N * 4);
  auto texel = [&texels](int layer, int x, int y) {
    const std::uint8_t* p = &texels[((static_cast<std::size_t>(layer) * N + y) * N + x) * 4];
    return glm::ivec4(p[0], p[1], p[2], p[3]);
  };
  // The centre of texel (x, y) is at ((x + 0.5) / N, (y + 0.5) / N).
  EXPECT_EQ(texel(0, 0, 0), glm::ivec4(0, 0, 255, 255));
  EXPECT_EQ(texel(0, N - 1, 0), glm::ivec4(255, 0, 255, 255));
  EXPECT_EQ(texel(0, 0, N - 1), glm::ivec4(0, 255, 255, 255));
  EXPECT_EQ(texel(0, 100, 40), glm::ivec4(100, 40, 255, 255));  // 100.5 / 256 * 255 = 100.1
  EXPECT_EQ(texel(1, 7, 9), glm::ivec4(128, 128, 128, 255));    // no recipe: mid grey
  EXPECT_EQ(texel(2, 3, 3), glm::ivec4(0, 51, 255, 255));
}

TEST(TerrainPalette, LayersPastTheLimitAreNotMade) {
  engine::TerrainPalette palette;
  palette.Layers.resize(engine::TerrainPaletteMaxLayers + 4);
  EXPECT_EQ(engine::MakeTerrainTexels(palette).size(),
            static_cast<std::size_t>(engine::TerrainPaletteMaxLayers) * N * N * 4);
  EXPECT_TRUE(engine::MakeTerrainTexels(engine::TerrainPalette{}).empty());
}

TEST(TerrainPalette, ThePlainPalettesLayersTileWithoutASeam) {
  const std::shared_ptr<const engine::TerrainPalette> plain = engine::PlainTerrainPalette();
  const std::vector<std::uint8_t> texels = engine::MakeTerrainTexels(*plain);
  ASSERT_EQ(texels.size(), plain->Layers.size() * N * N * 4);
  for (int layer = 0; layer < static_cast<int>(plain->Layers.size()); ++layer)
    EXPECT_TRUE(testsupport::TilesWithoutASeam(texels, layer)) << "layer " << layer;
}

}  // namespace
