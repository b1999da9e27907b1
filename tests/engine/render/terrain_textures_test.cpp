// The terrain's procedural textures repeat without a seam: across a tile's edge, neighbouring
// texels differ no more than neighbours inside the tile do.
#include <gtest/gtest.h>

#include <cstdlib>

#include "procedural_textures.h"

namespace {

using engine::render_detail::TerrainTextureLayers;
using engine::render_detail::TerrainTextureSize;

TEST(TerrainTextures, EveryLayerTilesWithoutASeam) {
  const std::vector<std::uint8_t> texels = engine::render_detail::MakeTerrainTextures();
  constexpr int N = TerrainTextureSize;
  ASSERT_EQ(texels.size(), static_cast<std::size_t>(TerrainTextureLayers) * N * N * 4);
  for (int layer = 0; layer < TerrainTextureLayers; ++layer) {
    const std::uint8_t* t = &texels[static_cast<std::size_t>(layer) * N * N * 4];
    auto at = [t](int x, int y, int c) { return static_cast<int>(t[(y * N + x) * 4 + c]); };
    // Summed over a whole line of texel pairs: across the edge (last to first) and across the
    // middle, in both directions.
    long acrossEdge = 0, acrossMiddle = 0;
    for (int i = 0; i < N; ++i)
      for (int c = 0; c < 3; ++c) {
        acrossEdge += std::abs(at(N - 1, i, c) - at(0, i, c)) + std::abs(at(i, N - 1, c) - at(i, 0, c));
        acrossMiddle +=
            std::abs(at(N / 2 - 1, i, c) - at(N / 2, i, c)) + std::abs(at(i, N / 2 - 1, c) - at(i, N / 2, c));
      }
    EXPECT_LE(acrossEdge, acrossMiddle * 3 / 2 + 3 * N) << "layer " << layer;
  }
}

}  // namespace
