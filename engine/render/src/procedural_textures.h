#pragma once
// The terrain's textures, made at start-up from seeded noise (no image files): one tiling
// RGBA8 layer per terrain material, and a grass layer for the tops of untouched ground.

#include <cstdint>
#include <vector>

namespace engine::render_detail {

inline constexpr int TerrainTextureSize = 256;
inline constexpr int TerrainGrassLayer = 8;
inline constexpr int TerrainTextureLayers = 9;

// Layer after layer, rows top first; TerrainTextureSize^2 * 4 bytes each.
std::vector<std::uint8_t> MakeTerrainTextures();

}  // namespace engine::render_detail
