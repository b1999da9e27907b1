/*
 * Makes the terrain's texture layers from colour functions over the unit square. The noise
 * functions wrap their lattice at a whole period, so what is built from them repeats without a
 * seam. PlainTerrainPalette combines them into a default set of materials, and MakeTerrainTexels
 * samples any palette into one block of RGBA bytes, a thread for each layer.
 */
#include "engine/render/terrain_palette.h"

#include <algorithm>
#include <cmath>

#include "engine/core/side_threads.h"

namespace engine {
namespace tile_noise {
namespace {

std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

// The low 16 bits give a value from 0 to 1, both ends included.
float Rand(int x, int y, std::uint32_t seed) {
  return static_cast<float>(Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) & 0xffffu) /
         65535.0f;
}

}  // namespace

// Blends the four lattice values around the point with smoothstep weights, so the slope is
// continuous across cells.
float Noise(float x, float y, int period, std::uint32_t seed) {
  period = std::max(1, period);
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  auto at = [&](int ix, int iy) {
    // The remainder of a negative number is negative in C++, so the period is added and taken
    // again: with period 8, -1 becomes 7.
    return Rand(((ix % period) + period) % period, ((iy % period) + period) % period, seed);
  };
  const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return glm::mix(glm::mix(a, b, sx), glm::mix(c, d, sx), sy);
}

// Each octave doubles the period and halves the weight. Dividing by the summed weights keeps the
// result in 0 to 1 for any number of octaves; none gives 0.
float Fbm(float u, float v, int basePeriod, int octaves, std::uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  int period = basePeriod;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * Noise(u * static_cast<float>(period), v * static_cast<float>(period), period,
                       seed + static_cast<std::uint32_t>(o) * 101u);
    norm += amp;
    amp *= 0.5f;
    period *= 2;
  }
  return norm > 0.0f ? sum / norm : 0.0f;
}

// Peaks at 1 where the noise crosses 0.5 and falls to 0 about 0.07 to either side, which draws
// thin lines.
float Ridge(float u, float v, int period, std::uint32_t seed) {
  const float n = Fbm(u, v, period, 3, seed);
  return 1.0f - std::min(1.0f, std::abs(n - 0.5f) * 14.0f);
}

}  // namespace tile_noise

// Layers follow one another, rows within them, and those past TerrainPaletteMaxLayers are dropped.
std::vector<std::uint8_t> MakeTerrainTexels(const TerrainPalette& palette) {
  constexpr int N = TerrainTextureSize;
  const int layers = std::min(static_cast<int>(palette.Layers.size()), TerrainPaletteMaxLayers);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(layers) * N * N * 4);
  auto fill = [&out, &palette](int layer) {
    const std::function<glm::vec3(float, float)>& colour = palette.Layers[static_cast<std::size_t>(layer)].Colour;
    std::uint8_t* p = &out[static_cast<std::size_t>(layer) * N * N * 4];
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        const glm::vec3 raw =
            colour ? colour((static_cast<float>(x) + 0.5f) / N, (static_cast<float>(y) + 0.5f) / N) : glm::vec3(0.5f);
        const glm::vec3 c = glm::clamp(raw, glm::vec3(0.0f), glm::vec3(1.0f));
        *p++ = static_cast<std::uint8_t>(c.r * 255.0f + 0.5f);
        *p++ = static_cast<std::uint8_t>(c.g * 255.0f + 0.5f);
        *p++ = static_cast<std::uint8_t>(c.b * 255.0f + 0.5f);
        *p++ = 255;
      }
  };
  // One thread per layer: the first frame that shows the terrain waits for them.
  SideThreads workers;
  // The buffer has its full size already and each thread writes only its own layer's slice, so no
  // lock is needed. The colour functions run at the same time as one another, so they must not
  // change shared state.
  for (int layer = 0; layer < layers; ++layer) workers.Start(fill, layer);
  // The threads write into a local buffer, so they must finish before it is returned.
  workers.JoinAll();
  return out;
}

// A layer's position is its material number. The 6 on the earth entry is the position of grass, so
// inserting a layer before grass means changing it too.
std::shared_ptr<const TerrainPalette> PlainTerrainPalette() {
  using tile_noise::Fbm;
  using tile_noise::Ridge;
  auto palette = std::make_shared<TerrainPalette>();
  palette->Layers = {
      {[](float u, float v) {  // earth
         return glm::mix(glm::vec3(0.32f, 0.23f, 0.15f), glm::vec3(0.48f, 0.36f, 0.24f), Fbm(u, v, 8, 4, 1));
       },
       0.0f, 6},
      {[](float u, float v) {  // dug earth: darker, in bands
        const float bands = 0.5f + 0.5f * std::sin((v * 4.0f + Fbm(u, v, 4, 2, 3)) * 6.2831853f);
        return glm::mix(glm::vec3(0.25f, 0.16f, 0.1f), glm::vec3(0.4f, 0.27f, 0.18f), Fbm(u, v, 8, 4, 2)) *
               (0.85f + 0.25f * bands);
      }},
      {[](float u, float v) {  // sand
        return glm::mix(glm::vec3(0.62f, 0.53f, 0.36f), glm::vec3(0.76f, 0.67f, 0.47f), Fbm(u, v, 32, 2, 4));
      }},
      {[](float u, float v) {  // rock: grey with cracks
        return glm::mix(glm::vec3(0.38f), glm::vec3(0.56f, 0.55f, 0.53f), Fbm(u, v, 6, 4, 5)) *
               (1.0f - 0.4f * Ridge(u, v, 4, 6));
      }},
      {[](float u, float v) {  // dark rock
        return glm::mix(glm::vec3(0.18f, 0.19f, 0.22f), glm::vec3(0.32f, 0.33f, 0.36f), Fbm(u, v, 6, 4, 7));
      }},
      {[](float u, float v) {  // ember seam: glowing lines in black rock
         return glm::mix(glm::vec3(0.1f, 0.05f, 0.04f), glm::vec3(0.95f, 0.45f, 0.1f),
                         std::clamp(Ridge(u, v, 4, 8) * 1.2f, 0.0f, 1.0f));
       },
       1.0f},
      {[](float u, float v) {  // grass
        return glm::mix(glm::vec3(0.2f, 0.36f, 0.12f), glm::vec3(0.34f, 0.5f, 0.18f), Fbm(u, v, 8, 4, 9)) *
               (0.85f + 0.3f * Fbm(u, v, 64, 2, 10));
      }},
  };
  return palette;
}

}  // namespace engine
