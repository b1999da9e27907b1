#pragma once
// How the dig site's materials look (materials:: in dig_site_generator.h): one texture recipe for
// each, and the grass its untouched ground shows on top. Magma glows by itself.

#include <memory>

#include "engine/render/terrain_palette.h"

namespace game {

// The layer untouched ground (materials::Grass) shows where it faces up; its sides are soil.
inline constexpr int GrassTopLayer = 8;

// A new palette each call; the scenes make one and hand it to every terrain view of the dig site.
std::shared_ptr<const engine::TerrainPalette> DigSitePalette();

}  // namespace game
