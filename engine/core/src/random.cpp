/*
 * Expands one 64-bit seed into four 32-bit state words and steps them once for each number drawn.
 * The float and integer draws go through the same step, so the order of calls decides what each
 * one gets, and the same seed with the same calls repeats the sequence.
 */
#include "engine/core/random.h"

namespace engine {
namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

void Random::Seed(std::uint64_t seed) {
  std::uint64_t x = seed;
  std::uint64_t a = SplitMix64(x);
  std::uint64_t b = SplitMix64(x);
  m_S[0] = static_cast<std::uint32_t>(a);
  m_S[1] = static_cast<std::uint32_t>(a >> 32);
  m_S[2] = static_cast<std::uint32_t>(b);
  m_S[3] = static_cast<std::uint32_t>(b >> 32);
  // All four words at zero would stay zero for good, since the step only xors, shifts and rotates
  // them.
  if ((m_S[0] | m_S[1] | m_S[2] | m_S[3]) == 0) m_S[0] = 1;
}

std::uint32_t Random::NextU32() {
  const std::uint32_t result = Rotl(m_S[1] * 5, 7) * 9;
  const std::uint32_t t = m_S[1] << 9;
  m_S[2] ^= m_S[0];
  m_S[3] ^= m_S[1];
  m_S[1] ^= m_S[2];
  m_S[0] ^= m_S[3];
  m_S[2] ^= t;
  m_S[3] = Rotl(m_S[3], 11);
  return result;
}

float Random::Value() {
  // 24 bits fit a float's mantissa exactly; dividing by 2^24 - 1 makes 1.0 reachable.
  return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

// The result runs from min up to but not including max; an empty or reversed range returns min and
// takes no step. With Range(0, 10) a draw of 0x80000000 scales to 5.
int Random::Range(int min, int max) {
  if (max <= min) return min;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Lemire's multiply-shift; the tiny bias for spans near 2^32 does not matter to a game.
  const std::uint64_t scaled = static_cast<std::uint64_t>(NextU32()) * span;
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(scaled >> 32));
}

}  // namespace engine
