/*
 * Turns a stereo stream down before a loud peak is heard. The gain each frame needs goes through
 * an instant-fall, slow-rise release, a sliding minimum over L frames and a mean over L frames,
 * and the result scales the frame of L - 1 frames ago. Rings, sum and frame count carry over
 * between Process calls, so a stream may be split into blocks.
 */
#include "engine/audio/peak_limiter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.h"

namespace engine {

// A ceiling above 0 dB counts as 0; -6 dB gives about 0.501. m_HoldSum must start as the total of
// m_Holds, L ones.
PeakLimiter::PeakLimiter(int frequency, float ceilingDecibels, float lookAheadSeconds, float releaseSeconds)
    : m_Ceiling(DetMath::Pow(10.0f, std::min(ceilingDecibels, 0.0f) / 20.0f)),
      m_Window(
          std::max(1, static_cast<int>(std::lround(lookAheadSeconds * static_cast<float>(std::max(1, frequency)))))),
      m_ReleaseStep(1.0f -
                    DetMath::Exp(-1.0f / std::max(1.0f, releaseSeconds * static_cast<float>(std::max(1, frequency))))),
      m_Minima(static_cast<std::size_t>(m_Window)),
      m_Holds(static_cast<std::size_t>(m_Window), 1.0f),
      m_HoldSum(static_cast<double>(m_Window)),
      m_Delay(static_cast<std::size_t>(m_Window) * 2, 0.0f) {}

void PeakLimiter::Process(float* stereo, int frames) {
  const auto window = static_cast<std::size_t>(m_Window);
  const float ceiling = m_Ceiling;
  const float inverseWindow = 1.0f / static_cast<float>(m_Window);
  float lowest = m_LowestGain;
  float gain = m_LastGain;
  for (int i = 0; i < frames; ++i) {
    float left = stereo[2 * i];
    float right = stereo[2 * i + 1];
    float peak = std::max(std::fabs(left), std::fabs(right));
    if (!(peak <= 1e30f)) {  // NaN or infinite: a broken voice is heard as silence
      left = right = peak = 0.0f;
    }
    const float need = peak > ceiling ? ceiling / peak : 1.0f;
    m_Release = std::min(need, m_Release + (1.0f - m_Release) * m_ReleaseStep);

    // The lowest release value of the last L frames: the oldest minimum leaves first, so the
    // ring never holds more than L.
    if (m_MinCount > 0 && m_Minima[m_MinHead].Frame <= m_Frame - m_Window) {
      m_MinHead = (m_MinHead + 1) % window;
      --m_MinCount;
    }
    // Entries not below the new value can't be the minimum again, as the new one leaves later.
    // Values so rise from the head: 0.9, 0.5, 0.7 leaves 0.5, 0.7.
    while (m_MinCount > 0) {
      const Minimum& back = m_Minima[(m_MinHead + m_MinCount - 1) % window];
      if (back.Value < m_Release) break;
      --m_MinCount;
    }
    m_Minima[(m_MinHead + m_MinCount) % window] = {m_Release, m_Frame};
    ++m_MinCount;
    const float hold = m_Minima[m_MinHead].Value;

    // Its mean over the last L frames, and the frame of L - 1 frames ago.
    m_HoldSum += static_cast<double>(hold) - static_cast<double>(m_Holds[m_Slot]);
    m_Holds[m_Slot] = hold;
    m_Delay[2 * m_Slot] = left;
    m_Delay[2 * m_Slot + 1] = right;
    m_Slot = m_Slot + 1 == window ? 0 : m_Slot + 1;
    // Each hold in this mean covers the delayed frame, so the mean stays, rounding aside, within
    // that frame's own need.
    gain = std::min(1.0f, static_cast<float>(m_HoldSum) * inverseWindow);
    lowest = std::min(lowest, gain);
    stereo[2 * i] = std::clamp(m_Delay[2 * m_Slot] * gain, -ceiling, ceiling);
    stereo[2 * i + 1] = std::clamp(m_Delay[2 * m_Slot + 1] * gain, -ceiling, ceiling);
    ++m_Frame;
  }
  m_LastGain = gain;
  m_LowestGain = lowest;
}

}  // namespace engine
