/*
 * Seeded gradient noise in two and three dimensions. Hash picks a direction for each lattice
 * corner around a point, Sample blends the corners' dot products with faded weights, and Fractal
 * sums octaves of Sample. The result depends only on the seed and the coordinates, so neighbouring
 * cells agree on the corners they share.
 */
#include "engine/terrain/noise.h"

#include <cmath>

namespace engine::terrain {
namespace {

// Twelve edge directions of a cube for 3D, the first eight reused as 2D directions on the plane.
constexpr float Grad3[12][3] = {{1, 1, 0},  {-1, 1, 0},  {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                {1, 0, -1}, {-1, 0, -1}, {0, 1, 1},  {0, -1, 1},  {0, 1, -1}, {0, -1, -1}};
// Gives the diagonals length one, like the axis directions.
constexpr float Diag = 0.70710678f;
constexpr float Grad2[8][2] = {{1, 0},       {-1, 0},       {0, 1},        {0, -1},
                               {Diag, Diag}, {-Diag, Diag}, {Diag, -Diag}, {-Diag, -Diag}};

// The slope is zero at t = 0 and t = 1, so the blend has no crease where cells meet.
inline float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// The cast cuts towards zero, so negatives need the step down: -1.5 becomes -1, then -2, while
// -2.0 stays. The value must fit an int.
inline int FloorToInt(float v) {
  int i = static_cast<int>(v);
  return (static_cast<float>(i) > v) ? i - 1 : i;
}

}  // namespace

// Unsigned products wrap, so negative coordinates hash too. The shifts bring high bits down to the
// low ones that choose a direction.
std::uint32_t GradientNoise::Hash(int x, int y, int z) const {
  std::uint32_t h = m_Seed;
  h ^= static_cast<std::uint32_t>(x) * 0x8da6b343u;
  h ^= static_cast<std::uint32_t>(y) * 0xd8163841u;
  h ^= static_cast<std::uint32_t>(z) * 0xcb1ab31fu;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

float GradientNoise::Sample(float x, float y) const {
  const int ix = FloorToInt(x), iy = FloorToInt(y);
  const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
  auto corner = [&](int dx, int dy) {
    const float* g = Grad2[Hash(ix + dx, iy + dy, 0) & 7u];
    return g[0] * (fx - static_cast<float>(dx)) + g[1] * (fy - static_cast<float>(dy));
  };
  const float u = Fade(fx), v = Fade(fy);
  const float a = Lerp(corner(0, 0), corner(1, 0), u);
  const float b = Lerp(corner(0, 1), corner(1, 1), u);
  // At a cell's centre, four diagonals pointing inwards give 0.7071 each; the factor brings that
  // to about 1.
  return Lerp(a, b, v) * 1.4142135f;
}

float GradientNoise::Sample(float x, float y, float z) const {
  const int ix = FloorToInt(x), iy = FloorToInt(y), iz = FloorToInt(z);
  const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy), fz = z - static_cast<float>(iz);
  auto corner = [&](int dx, int dy, int dz) {
    const float* g = Grad3[Hash(ix + dx, iy + dy, iz + dz) % 12u];
    return g[0] * (fx - static_cast<float>(dx)) + g[1] * (fy - static_cast<float>(dy)) +
           g[2] * (fz - static_cast<float>(dz));
  };
  const float u = Fade(fx), v = Fade(fy), w = Fade(fz);
  const float x00 = Lerp(corner(0, 0, 0), corner(1, 0, 0), u);
  const float x10 = Lerp(corner(0, 1, 0), corner(1, 1, 0), u);
  const float x01 = Lerp(corner(0, 0, 1), corner(1, 0, 1), u);
  const float x11 = Lerp(corner(0, 1, 1), corner(1, 1, 1), u);
  // Needs no factor: at the centre an edge direction already gives 0.5 + 0.5 = 1.
  return Lerp(Lerp(x00, x10, v), Lerp(x01, x11, v), w);
}

float GradientNoise::Fractal(float x, float y, int octaves) const {
  float sum = 0.0f, amplitude = 1.0f, norm = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    sum += amplitude * Sample(x, y);
    norm += amplitude;
    amplitude *= 0.5f;
    x = x * 2.0f + 17.3f;  // offset so octaves do not share their lattice origin
    y = y * 2.0f - 9.1f;
  }
  // Dividing by the summed amplitudes, 1.75 for three octaves, keeps Sample's range. Octaves must
  // be at least 1, or this is 0 / 0.
  return sum / norm;
}

float GradientNoise::Fractal(float x, float y, float z, int octaves) const {
  float sum = 0.0f, amplitude = 1.0f, norm = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    sum += amplitude * Sample(x, y, z);
    norm += amplitude;
    amplitude *= 0.5f;
    x = x * 2.0f + 17.3f;
    y = y * 2.0f - 9.1f;
    z = z * 2.0f + 4.7f;
  }
  return sum / norm;
}

}  // namespace engine::terrain
