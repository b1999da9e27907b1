/*
 * Builds an immutable clip, fixing channel count, whole frames and length once in the constructor,
 * so that the peak and hash scans can rely on them later.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

AudioClip::AudioClip(std::string name, int frequency, int channels, std::vector<float> samples)
    : m_Name(std::move(name)),
      m_Frequency(std::max(1, frequency)),
      m_Channels(std::clamp(channels, 1, 2)),
      m_Samples(std::move(samples)) {
  assert(frequency > 0 && (channels == 1 || channels == 2));
  // Must come before the length is computed, since Frames() counts what is left: 5 stereo samples
  // become 4, which is 2 frames.
  m_Samples.resize(m_Samples.size() - m_Samples.size() % static_cast<std::size_t>(m_Channels));
  m_Length = static_cast<float>(static_cast<double>(Frames()) / m_Frequency);
}

AudioClipRef AudioClip::Create(std::string name, int frequency, int channels, std::vector<float> samples) {
  return std::make_shared<const AudioClip>(std::move(name), frequency, channels, std::move(samples));
}

float AudioClip::Peak() const {
  float peak = 0.0f;
  for (float s : m_Samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

std::uint64_t AudioClip::ContentHash() const {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  auto mix = [&hash](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      hash ^= (value >> (8 * i)) & 0xffu;
      hash *= 0x100000001b3ull;
    }
  };
  mix(static_cast<std::uint32_t>(m_Frequency));
  mix(static_cast<std::uint32_t>(m_Channels));
  for (float s : m_Samples) {
    // Samples that round to the same 16-bit step hash alike; -1 becomes -32767.
    const long q = std::lrint(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    // The unsigned 16-bit step stops sign extension: -1 is mixed as 0x0000ffff, not 0xffffffff.
    mix(static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(q))));
  }
  return hash;
}

}  // namespace engine
