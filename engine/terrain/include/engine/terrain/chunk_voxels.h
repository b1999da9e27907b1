#pragma once
// ChunkVoxels: the samples one chunk keeps, ChunkSamples^3 of them (its own 32^3 and the first
// two layers of its +x, +y and +z neighbours), as two planes so the mesher reads densities only.
// Index(x, y, z) = x + 34 * (y + 34 * z), x fastest.
//   Density(x, y, z) / Material(...)   checked accessors (assert, then clamp)
//   Index / raw planes                 unchecked, for the hot loops

#include <array>
#include <cassert>
#include <cstdint>

#include "engine/terrain/voxel_types.h"

namespace engine::terrain {

struct ChunkVoxels {
  std::array<std::int8_t, ChunkSampleCount> Densities;
  std::array<std::uint8_t, ChunkSampleCount> Materials;

  static constexpr int Index(int x, int y, int z) { return x + ChunkSamples * (y + ChunkSamples * z); }
  static bool InRange(int x, int y, int z) {
    return x >= 0 && y >= 0 && z >= 0 && x < ChunkSamples && y < ChunkSamples && z < ChunkSamples;
  }

  std::int8_t Density(int x, int y, int z) const {
    assert(InRange(x, y, z));
    return InRange(x, y, z) ? Densities[static_cast<std::size_t>(Index(x, y, z))] : std::int8_t{0};
  }
  std::uint8_t Material(int x, int y, int z) const {
    assert(InRange(x, y, z));
    return InRange(x, y, z) ? Materials[static_cast<std::size_t>(Index(x, y, z))] : std::uint8_t{0};
  }
};

}  // namespace engine::terrain
