#pragma once
// How a terrain's materials look. A terrain's meshes carry a material number per vertex
// (0 .. TerrainMaterialCount - 1); its palette gives each number a tiling texture layer, made
// from a recipe (a function of the point on the tile) rather than an image file, and a glow of
// its own. A TerrainView carries its terrain's palette; the renderer makes the texels the first
// time it draws the view, and again after the GL context was lost.
//
//   TerrainLayer, TerrainPalette   the recipes, the glow, the layer a material shows on its tops
//   MakeTerrainTexels              the RGBA8 texels of every layer, as the renderer uploads them
//   PlainTerrainPalette            a small palette for terrains that bring none (and the engine's tests)
//   tile_noise::                   seamless value noise the recipes are made of

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

inline constexpr int TerrainTextureSize = 256;  // texels along each side of a layer
inline constexpr int TerrainPaletteMaxLayers = 16;

struct TerrainLayer {
  // The colour (sRGB, each channel 0..1; beyond is clamped) at u, v on the tile, both 0..1,
  // rows from the top. The tile repeats, so what it gives near u = 1 should meet what it gives
  // near u = 0 (tile_noise does). Called on a worker thread of its own, once per texel.
  std::function<glm::vec3(float u, float v)> Colour;
  // The material shines by itself, in its texture's colour and breathing slowly: 0 not at all,
  // 1 about twice as bright as full daylight would light it. Read for materials only (the first
  // TerrainMaterialCount layers).
  float Glow = 0.0f;
  // The layer shown where the material's surface faces up (grass over the soil of its sides);
  // -1 (or a layer that does not exist): this one.
  int Top = -1;
};

struct TerrainPalette {
  // The materials' layers by their number, then any further layers the materials' Top names.
  // A material past the last layer shows the last one. At most TerrainPaletteMaxLayers are made;
  // an empty palette draws as PlainTerrainPalette.
  std::vector<TerrainLayer> Layers;
};

// Every layer's texels one after the other, rows top first, TerrainTextureSize^2 * 4 bytes a
// layer (alpha 255); the layers are made at once, one thread each. A layer without a recipe is
// mid grey.
std::vector<std::uint8_t> MakeTerrainTexels(const TerrainPalette& palette);

// Earth with a grassy top, dug earth, sand, rock, dark rock, and a glowing ember seam, for
// materials 0 to 5 (the grass is layer 6).
std::shared_ptr<const TerrainPalette> PlainTerrainPalette();

namespace tile_noise {

// Value noise over a grid of period x period cells that repeats every period cells; x, y in cells.
float Noise(float x, float y, int period, std::uint32_t seed);
// Octaves of Noise on u, v in 0..1 over the tile, the first of basePeriod cells, each next one
// twice as fine at half the weight; 0..1. Repeats at the tile's edges.
float Fbm(float u, float v, int basePeriod, int octaves, std::uint32_t seed);
// Thin lines (1 on them, 0 away) where three octaves of Fbm cross one half: cracks and veins.
float Ridge(float u, float v, int period, std::uint32_t seed);

}  // namespace tile_noise

}  // namespace engine
