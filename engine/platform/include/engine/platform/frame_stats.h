#pragma once
// FrameStats: the last frames' durations, for the F3 overlay and the benches: the latest, the
// mean, the median, the worst and the jitter (the standard deviation around the mean).

#include <array>
#include <cstddef>

namespace engine {

class FrameStats {
public:
  static constexpr std::size_t Window = 120;

  void Add(double milliseconds);
  std::size_t Count() const { return m_Count; }
  double Last() const { return m_Last; }
  double Mean() const;
  double Median() const;
  double Max() const;
  double Jitter() const;

private:
  std::array<double, Window> m_Samples{};
  std::size_t m_Next = 0;
  std::size_t m_Count = 0;
  double m_Last = 0.0;
};

}  // namespace engine
