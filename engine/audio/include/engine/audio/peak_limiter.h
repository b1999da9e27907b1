#pragma once
// PeakLimiter: the master bus's last stage. It keeps every output sample at or under Ceiling by
// turning the gain down ahead of each peak and letting it back up slowly, so a pile of sounds
// that start together is heard a little quieter instead of clipped.
//
//   Process(stereo, frames)   in place, interleaved stereo; the output lags the input by
//                             LatencyFrames (the look-ahead)
//
// How the gain is made, per frame (cheap: a handful of adds and compares, one division only
// while a peak is over the ceiling):
//   need      Ceiling / |peak of the frame| when that is over the ceiling, else 1
//   release   follows need down at once and climbs back towards 1 with ReleaseSeconds
//   hold      the lowest release value of the last L frames (L = the look-ahead), kept by a
//             queue of rising minima
//   gain      the mean of the last L hold values: a ramp down over L frames instead of a step
// The signal is delayed by L - 1 frames. Every hold value averaged for a frame covers that
// frame's own need, so the gain a frame gets is never above what it needs: no sample passes the
// ceiling (a last clamp catches the rounding of the running sum), and the gain moves in ramps
// of at least L frames, which do not click.
// One thread (whoever renders).

#include <cstdint>
#include <vector>

namespace engine {

class PeakLimiter {
public:
  static constexpr float DefaultCeilingDecibels = -1.5f;
  static constexpr float DefaultLookAheadSeconds = 0.004f;
  static constexpr float DefaultReleaseSeconds = 0.15f;

  explicit PeakLimiter(int frequency, float ceilingDecibels = DefaultCeilingDecibels,
                       float lookAheadSeconds = DefaultLookAheadSeconds, float releaseSeconds = DefaultReleaseSeconds);

  void Process(float* stereo, int frames);

  float Ceiling() const { return m_Ceiling; }
  int LatencyFrames() const { return m_Window - 1; }
  // The gain applied to the last frame out, and the lowest since the start (1: never acted).
  float Gain() const { return m_LastGain; }
  float LowestGain() const { return m_LowestGain; }

private:
  struct Minimum {
    float Value;
    std::int64_t Frame;
  };

  float m_Ceiling;
  int m_Window;         // L, frames of look-ahead
  float m_ReleaseStep;  // share of the way back to 1 climbed per frame
  float m_Release = 1.0f;
  std::int64_t m_Frame = 0;
  // The rising minima of the release values of the last L frames, oldest first, in a ring.
  std::vector<Minimum> m_Minima;
  std::size_t m_MinHead = 0;
  std::size_t m_MinCount = 0;
  // The last L hold values and their sum, for the mean.
  std::vector<float> m_Holds;
  double m_HoldSum;
  // The last L - 1 input frames (the delay line), interleaved.
  std::vector<float> m_Delay;
  std::size_t m_Slot = 0;  // into m_Holds and m_Delay, which share the index
  float m_LastGain = 1.0f;
  float m_LowestGain = 1.0f;
};

}  // namespace engine
