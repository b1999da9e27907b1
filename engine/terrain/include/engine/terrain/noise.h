#pragma once
// Seeded gradient noise for terrain generators, in 2D and 3D. Integer hashing and plain float
// arithmetic only, so one seed gives the same terrain on every platform. Values lie in about
// [-1, 1]; features are about one unit across (scale the input for larger ones).

#include <cstdint>

namespace engine::terrain {

class GradientNoise {
public:
  explicit GradientNoise(std::uint64_t seed) : m_Seed(static_cast<std::uint32_t>(seed ^ (seed >> 32))) {}

  float Sample(float x, float y) const;
  float Sample(float x, float y, float z) const;
  // Sums octaves, each twice the frequency and half the amplitude of the one before,
  // normalised back to about [-1, 1].
  float Fractal(float x, float y, int octaves) const;
  float Fractal(float x, float y, float z, int octaves) const;

private:
  std::uint32_t Hash(int x, int y, int z) const;
  std::uint32_t m_Seed;
};

}  // namespace engine::terrain
