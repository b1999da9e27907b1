#pragma once
// The seedable random generator every draw of the game goes through (xoshiro128**, so a seed
// gives the same sequence on every compiler and platform).
//   Range(float, float)  both ends included
//   Range(int, int)      lower included, upper excluded

#include <cstdint>

namespace engine {

class Random {
public:
  explicit Random(std::uint64_t seed = 1) { Seed(seed); }

  void Seed(std::uint64_t seed);
  std::uint32_t NextU32();
  // Uniform in [0, 1], both ends reachable.
  float Value();
  float Range(float min, float max);
  int Range(int min, int max);

private:
  std::uint32_t m_S[4]{};
};

}  // namespace engine
