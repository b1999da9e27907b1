/*
 * Keeps the latest frame times, up to Window of them, in a ring and computes statistics from them
 * on demand. Once the ring is full, Add overwrites the oldest sample. The readers scan the first
 * m_Count slots without regard to age, since order does not affect their results, and give 0 when
 * there are no samples.
 */
#include "engine/platform/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

void FrameStats::Add(double ms) {
  m_Samples[m_Next] = ms;
  m_Next = (m_Next + 1) % Window;
  m_Count = std::min(m_Count + 1, Window);
  m_Last = ms;
}

double FrameStats::Mean() const {
  if (m_Count == 0) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < m_Count; ++i) sum += m_Samples[i];
  return sum / static_cast<double>(m_Count);
}

double FrameStats::Median() const {
  if (m_Count == 0) return 0.0;
  std::vector<double> v(m_Samples.begin(), m_Samples.begin() + static_cast<std::ptrdiff_t>(m_Count));
  const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  if (v.size() % 2 == 1) return *mid;
  const double upper = *mid;
  // With an even count, nothing before mid exceeds it after nth_element, so the maximum there is
  // the other middle value: 4, 1, 3, 2 yields 3 and 2, hence 2.5.
  const double lower = *std::max_element(v.begin(), mid);
  return (lower + upper) * 0.5;
}

double FrameStats::Max() const {
  if (m_Count == 0) return 0.0;
  return *std::max_element(m_Samples.begin(), m_Samples.begin() + static_cast<std::ptrdiff_t>(m_Count));
}

double FrameStats::Jitter() const {
  if (m_Count < 2) return 0.0;
  const double mean = Mean();
  double sum = 0.0;
  for (std::size_t i = 0; i < m_Count; ++i) sum += (m_Samples[i] - mean) * (m_Samples[i] - mean);
  return std::sqrt(sum / static_cast<double>(m_Count));
}

}  // namespace engine
