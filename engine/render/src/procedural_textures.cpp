#include "procedural_textures.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include <glm/glm.hpp>

namespace engine::render_detail {
namespace {

constexpr int N = TerrainTextureSize;

std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

float Rand(int x, int y, std::uint32_t seed) {
  return static_cast<float>(Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) & 0xffffu) /
         65535.0f;
}

// Value noise that repeats every `period` cells, so the texture tiles without a seam.
float Noise(float x, float y, int period, std::uint32_t seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  auto at = [&](int ix, int iy) {
    return Rand(((ix % period) + period) % period, ((iy % period) + period) % period, seed);
  };
  const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return glm::mix(glm::mix(a, b, sx), glm::mix(c, d, sx), sy);
}

// Fractal sum over octaves, 0..1; u, v in 0..1 over the texture.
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
  return sum / norm;
}

// Ridges (thin bright lines where the noise crosses one half): cracks.
float Ridge(float u, float v, int period, std::uint32_t seed) {
  const float n = Fbm(u, v, period, 3, seed);
  return 1.0f - std::min(1.0f, std::abs(n - 0.5f) * 14.0f);
}

// The voxel kit's texture indices: 0 grass (these are its sides: soil), 1 dirt, 2 clay,
// 3 stone, 4 dark stone, 5 deep rock, 6 bedrock, 7 magma; 8 the grass of untouched tops.
glm::vec3 Layer(int layer, float u, float v) {
  switch (layer) {
    case 0: {  // soil under the grass: brown earth with small stones
      const float n = Fbm(u, v, 8, 5, 11);
      const float stones = Fbm(u, v, 32, 2, 12) > 0.68f ? 1.0f : 0.0f;
      glm::vec3 c = glm::mix(glm::vec3(0.30f, 0.21f, 0.14f), glm::vec3(0.50f, 0.37f, 0.25f), n);
      return glm::mix(c, glm::vec3(0.52f, 0.49f, 0.44f), stones * 0.7f);
    }
    case 1: {  // dirt a dig exposed: fresh, darker and redder, in bands, with the tool's scrapes
      const float n = Fbm(u, v, 8, 5, 21);
      const float bands = 0.5f + 0.5f * std::sin((v * 6.0f + Fbm(u, v, 4, 3, 22) * 2.0f) * 6.2831853f);
      // Stretched four to one along v, with whole periods both ways so the tile repeats seamlessly.
      const float scrape = Fbm(u, v * 4.0f, 8, 2, 23);
      glm::vec3 c = glm::mix(glm::vec3(0.24f, 0.15f, 0.1f), glm::vec3(0.44f, 0.29f, 0.19f), n);
      c *= 0.85f + 0.25f * bands;
      c *= 1.0f - 0.3f * glm::smoothstep(0.6f, 0.7f, scrape);  // soft-edged, not a hard cut-out
      return c;
    }
    case 2: {  // clay
      const float n = Fbm(u, v, 6, 4, 41);
      return glm::mix(glm::vec3(0.55f, 0.33f, 0.2f), glm::vec3(0.7f, 0.45f, 0.28f), n);
    }
    case 3: {  // stone: grey with cracks
      const float n = Fbm(u, v, 6, 5, 31);
      glm::vec3 c = glm::mix(glm::vec3(0.36f), glm::vec3(0.58f, 0.57f, 0.55f), n);
      return c * (1.0f - 0.45f * Ridge(u, v, 4, 32));
    }
    case 4: {  // dark stone
      const float n = Fbm(u, v, 6, 5, 61);
      glm::vec3 c = glm::mix(glm::vec3(0.2f, 0.21f, 0.24f), glm::vec3(0.36f, 0.37f, 0.4f), n);
      return c * (1.0f - 0.4f * Ridge(u, v, 3, 62));
    }
    case 5: {  // deep rock: speckled
      const float n = Fbm(u, v, 48, 2, 71);
      return glm::mix(glm::vec3(0.2f, 0.17f, 0.16f), glm::vec3(0.45f, 0.4f, 0.37f), n * n * 1.3f);
    }
    case 6: {  // bedrock
      const float n = Fbm(u, v, 5, 5, 81);
      return glm::mix(glm::vec3(0.07f, 0.07f, 0.08f), glm::vec3(0.18f, 0.17f, 0.17f), n);
    }
    case 7: {  // magma: glowing veins under a dark crust (the shader adds the glow)
      const float veins = Ridge(u, v, 4, 95);
      const float n = Fbm(u, v, 8, 4, 96);
      return glm::mix(glm::vec3(0.12f, 0.05f, 0.03f), glm::vec3(1.0f, 0.55f, 0.12f),
                      std::clamp(veins * 1.2f + n * 0.35f, 0.0f, 1.0f));
    }
    default: {  // grass
      const float n = Fbm(u, v, 8, 5, 91);
      const float blades = Fbm(u, v, 64, 2, 92);
      glm::vec3 c = glm::mix(glm::vec3(0.17f, 0.33f, 0.1f), glm::vec3(0.34f, 0.52f, 0.17f), n);
      return c * (0.8f + 0.35f * blades);
    }
  }
}

}  // namespace

std::vector<std::uint8_t> MakeTerrainTextures() {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(TerrainTextureLayers) * N * N * 4);
  auto fill = [&out](int layer) {
    std::uint8_t* p = &out[static_cast<std::size_t>(layer) * N * N * 4];
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        const glm::vec3 c =
            glm::clamp(Layer(layer, (static_cast<float>(x) + 0.5f) / N, (static_cast<float>(y) + 0.5f) / N),
                       glm::vec3(0.0f), glm::vec3(1.0f));
        *p++ = static_cast<std::uint8_t>(c.r * 255.0f + 0.5f);
        *p++ = static_cast<std::uint8_t>(c.g * 255.0f + 0.5f);
        *p++ = static_cast<std::uint8_t>(c.b * 255.0f + 0.5f);
        *p++ = 255;
      }
  };
  // One thread per layer: start-up is counted against the first frame.
  std::vector<std::thread> workers;
  for (int layer = 0; layer < TerrainTextureLayers; ++layer) workers.emplace_back(fill, layer);
  for (std::thread& t : workers) t.join();
  return out;
}

}  // namespace engine::render_detail
