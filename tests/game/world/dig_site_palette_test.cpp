// The dig site's palette: a layer for every material and the grass of untouched tops, grass only
// on untouched ground, only magma glowing, and every layer repeating without a seam.
#include <gtest/gtest.h>

#include "engine/render/terrain_mesh.h"
#include "game/world/dig_site_generator.h"
#include "game/world/dig_site_palette.h"
#include "tile_seams.h"

namespace {

TEST(DigSitePalette, GrassTopsUntouchedGroundAndOnlyMagmaGlows) {
  const std::shared_ptr<const engine::TerrainPalette> palette = game::DigSitePalette();
  ASSERT_EQ(palette->Layers.size(), static_cast<std::size_t>(game::GrassTopLayer + 1));
  for (int m = 0; m < engine::TerrainMaterialCount; ++m) {
    const engine::TerrainLayer& layer = palette->Layers[static_cast<std::size_t>(m)];
    EXPECT_TRUE(layer.Colour) << "material " << m;
    EXPECT_EQ(layer.Top, m == game::materials::Grass ? game::GrassTopLayer : -1) << "material " << m;
    EXPECT_EQ(layer.Glow > 0.0f, m == game::materials::Magma) << "material " << m;
  }
}

TEST(DigSitePalette, EveryLayerTilesWithoutASeam) {
  const std::shared_ptr<const engine::TerrainPalette> palette = game::DigSitePalette();
  const std::vector<std::uint8_t> texels = engine::MakeTerrainTexels(*palette);
  for (int layer = 0; layer <= game::GrassTopLayer; ++layer)
    EXPECT_TRUE(testsupport::TilesWithoutASeam(texels, layer)) << "layer " << layer;
}

}  // namespace
