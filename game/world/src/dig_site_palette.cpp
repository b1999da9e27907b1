/*
 * Paints the dig site's terrain textures by formula: each recipe turns a tile coordinate (u, v)
 * into a colour by blending two tones with noise, then darkening or overlaying detail.
 * DigSitePalette() stores the recipes as function pointers in a list indexed by material number,
 * with one extra layer for the grass top.
 */
#include "game/world/dig_site_palette.h"

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.h"
#include "game/world/dig_site_generator.h"

namespace game {
namespace {

using engine::tile_noise::Fbm;
using engine::tile_noise::Ridge;

glm::vec3 Soil(float u, float v) {  // under the grass: brown earth with small stones
  const float n = Fbm(u, v, 8, 5, 11);
  const float stones = Fbm(u, v, 32, 2, 12) > 0.68f ? 1.0f : 0.0f;
  glm::vec3 c = glm::mix(glm::vec3(0.30f, 0.21f, 0.14f), glm::vec3(0.50f, 0.37f, 0.25f), n);
  // The stone mask is 0 or 1, so a stone takes 70% of the grey and keeps 30% of the soil tone
  // beneath.
  return glm::mix(c, glm::vec3(0.52f, 0.49f, 0.44f), stones * 0.7f);
}

glm::vec3 Dirt(float u, float v) {  // what a dig exposes: fresh, darker and redder, in bands, with the tool's scrapes
  const float n = Fbm(u, v, 8, 5, 21);
  // The factor 6 is whole, so v from 0 to 1 spans six full bands and the pattern meets itself at
  // the tile's edge; a fraction would leave a seam. The noise only bends the bands.
  const float bands = 0.5f + 0.5f * engine::DetMath::Sin((v * 6.0f + Fbm(u, v, 4, 3, 22) * 2.0f) * 6.2831853f);
  // Stretched four to one along v, with whole periods both ways so the tile repeats seamlessly.
  const float scrape = Fbm(u, v * 4.0f, 8, 2, 23);
  glm::vec3 c = glm::mix(glm::vec3(0.24f, 0.15f, 0.1f), glm::vec3(0.44f, 0.29f, 0.19f), n);
  c *= 0.85f + 0.25f * bands;
  c *= 1.0f - 0.3f * glm::smoothstep(0.6f, 0.7f, scrape);  // soft-edged, not a hard cut-out
  return c;
}

glm::vec3 Clay(float u, float v) {
  const float n = Fbm(u, v, 6, 4, 41);
  return glm::mix(glm::vec3(0.55f, 0.33f, 0.2f), glm::vec3(0.7f, 0.45f, 0.28f), n);
}

glm::vec3 Stone(float u, float v) {  // grey with cracks
  const float n = Fbm(u, v, 6, 5, 31);
  glm::vec3 c = glm::mix(glm::vec3(0.36f), glm::vec3(0.58f, 0.57f, 0.55f), n);
  return c * (1.0f - 0.45f * Ridge(u, v, 4, 32));
}

glm::vec3 DarkStone(float u, float v) {
  const float n = Fbm(u, v, 6, 5, 61);
  glm::vec3 c = glm::mix(glm::vec3(0.2f, 0.21f, 0.24f), glm::vec3(0.36f, 0.37f, 0.4f), n);
  return c * (1.0f - 0.4f * Ridge(u, v, 3, 62));
}

glm::vec3 DeepRock(float u, float v) {  // speckled
  const float n = Fbm(u, v, 48, 2, 71);
  // Squaring keeps middling noise dark, so only peaks show as specks: n = 0.5 gives a blend of
  // 0.325, n = 0.8 gives 0.832.
  return glm::mix(glm::vec3(0.2f, 0.17f, 0.16f), glm::vec3(0.45f, 0.4f, 0.37f), n * n * 1.3f);
}

glm::vec3 Bedrock(float u, float v) {
  const float n = Fbm(u, v, 5, 5, 81);
  return glm::mix(glm::vec3(0.07f, 0.07f, 0.08f), glm::vec3(0.18f, 0.17f, 0.17f), n);
}

glm::vec3 Magma(float u, float v) {  // glowing veins under a dark crust
  const float veins = Ridge(u, v, 4, 95);
  const float n = Fbm(u, v, 8, 4, 96);
  // The weights add up to more than 1 and glm::mix does not clamp, so the clamp stops strong veins
  // overshooting the bright tone.
  return glm::mix(glm::vec3(0.12f, 0.05f, 0.03f), glm::vec3(1.0f, 0.55f, 0.12f),
                  std::clamp(veins * 1.2f + n * 0.35f, 0.0f, 1.0f));
}

glm::vec3 Grass(float u, float v) {
  const float n = Fbm(u, v, 8, 5, 91);
  const float blades = Fbm(u, v, 64, 2, 92);
  glm::vec3 c = glm::mix(glm::vec3(0.17f, 0.33f, 0.1f), glm::vec3(0.34f, 0.52f, 0.17f), n);
  return c * (0.8f + 0.35f * blades);
}

}  // namespace

std::shared_ptr<const engine::TerrainPalette> DigSitePalette() {
  auto palette = std::make_shared<engine::TerrainPalette>();
  // Must come before the set() calls, which index the list without growing it. Materials use 0 to
  // 7, so a new material numbered 8 would collide with the grass top.
  palette->Layers.resize(GrassTopLayer + 1);
  auto set = [&palette](int layer, glm::vec3 (*colour)(float, float)) {
    palette->Layers[static_cast<std::size_t>(layer)].Colour = colour;
  };
  set(materials::Grass, Soil);
  set(materials::Dirt, Dirt);
  set(materials::Clay, Clay);
  set(materials::Stone, Stone);
  set(materials::DarkStone, DarkStone);
  set(materials::DeepRock, DeepRock);
  set(materials::Bedrock, Bedrock);
  set(materials::Magma, Magma);
  set(GrassTopLayer, Grass);
  palette->Layers[materials::Grass].Top = GrassTopLayer;
  palette->Layers[materials::Magma].Glow = 1.0f;
  return palette;
}

}  // namespace game
