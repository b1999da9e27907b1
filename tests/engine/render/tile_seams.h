#pragma once
// Whether a terrain texture layer repeats without a seam: across the tile's edge, neighbouring
// texels differ no more than neighbours across its middle do.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/render/terrain_palette.h"

namespace testsupport {

// Layer's texels in MakeTerrainTexels' layout. Summed over a whole line of texel pairs, across
// the edge (last to first) and across the middle, both ways.
inline bool TilesWithoutASeam(const std::vector<std::uint8_t>& texels, int layer) {
  constexpr int N = engine::TerrainTextureSize;
  const std::uint8_t* t = &texels[static_cast<std::size_t>(layer) * N * N * 4];
  auto at = [t](int x, int y, int c) { return static_cast<int>(t[(y * N + x) * 4 + c]); };
  long acrossEdge = 0, acrossMiddle = 0;
  for (int i = 0; i < N; ++i)
    for (int c = 0; c < 3; ++c) {
      acrossEdge += std::abs(at(N - 1, i, c) - at(0, i, c)) + std::abs(at(i, N - 1, c) - at(i, 0, c));
      acrossMiddle += std::abs(at(N / 2 - 1, i, c) - at(N / 2, i, c)) + std::abs(at(i, N / 2 - 1, c) - at(i, N / 2, c));
    }
  return acrossEdge <= acrossMiddle * 3 / 2 + 3 * N;
}

}  // namespace testsupport
