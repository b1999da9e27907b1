#pragma once
// Clocks and the frame's time. The clock is injectable: the desktop game reads the steady clock,
// tests and the headless runner step a manual clock by a fixed frame time, so a run with the
// same seed gives the same result every time.

#include <chrono>
#include <cstdint>

namespace engine {

class Clock {
public:
  virtual ~Clock() = default;
  // Monotonic real time in seconds since an arbitrary origin.
  virtual double Now() const = 0;
};

class SteadyClock final : public Clock {
public:
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

class ManualClock final : public Clock {
public:
  double Now() const override { return m_Now; }
  void Advance(double seconds) { m_Now += seconds; }

private:
  double m_Now = 0.0;
};

// What the components read about time. Game time is scaled by TimeScale; real time is not.
// Inside a physics step, DeltaTime is the fixed step.
class FrameTime {
public:
  float DeltaTime() const { return m_InFixedStep ? FixedDeltaTime() : m_DeltaTime; }
  float UnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
  float FixedDeltaTime() const { return m_FixedDeltaTime; }
  void SetFixedDeltaTime(float seconds) { m_FixedDeltaTime = seconds; }
  float TimeScale() const { return m_TimeScale; }
  void SetTimeScale(float scale) { m_TimeScale = scale < 0.0f ? 0.0f : scale; }
  double Time() const { return m_Time; }                  // game time since start
  double UnscaledTime() const { return m_UnscaledTime; }  // real time since start
  std::uint64_t FrameCount() const { return m_FrameCount; }
  bool InFixedStep() const { return m_InFixedStep; }

  // A frame never advances more than this, so a stall does not turn into a burst of physics steps.
  static constexpr float MaximumDeltaTime = 1.0f / 3.0f;

private:
  friend class Engine;
  float m_DeltaTime = 0.0f;
  float m_UnscaledDeltaTime = 0.0f;
  float m_FixedDeltaTime = 0.02f;
  float m_TimeScale = 1.0f;
  double m_Time = 0.0;
  double m_UnscaledTime = 0.0;
  double m_FixedTime = 0.0;
  std::uint64_t m_FrameCount = 0;
  bool m_InFixedStep = false;
};

}  // namespace engine
