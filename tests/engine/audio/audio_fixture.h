#pragma once
// A running engine with its services and the audio engine on the null backend, in a temp data
// folder, stepped by a manual clock.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/services/paths.h"
#include "engine/services/services.h"

namespace audiotest {

// Points the persistent data folder at a fresh temp folder for as long as it lives.
class DataFolder {
public:
  DataFolder() {
    static std::atomic<int> counter{0};
    m_Path = std::filesystem::temp_directory_path() /
             ("burrak-audio-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(m_Path);
    engine::Paths::SetPersistentDataPath(m_Path);
  }
  ~DataFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  const std::filesystem::path& Path() const { return m_Path; }

private:
  std::filesystem::path m_Path;
};

// A clip of constant value, length seconds long at frequency.
inline engine::AudioClipRef ConstantClip(const std::string& name, float seconds, float value = 0.5f,
                                         int frequency = 1000, int channels = 1) {
  const auto frames = static_cast<std::size_t>(seconds * static_cast<float>(frequency) + 0.5f);
  return engine::AudioClip::Create(name, frequency, channels,
                                   std::vector<float>(frames * static_cast<std::size_t>(channels), value));
}

class AudioFixture : public ::testing::Test {
protected:
  DataFolder Data;
  engine::ManualClock Clock;
  engine::Engine Eng{Clock};
  engine::Services Svc{Eng};
  engine::AudioEngine Audio{Eng};

  void Step(double seconds) {
    Clock.Advance(seconds);
    Eng.Frame();
  }
  // Steps seconds / frameTime frames. The default frame (1/64 s) and durations in multiples of
  // it add up exactly, so a test can step to the very frame a sound ends on.
  void RunFor(double seconds, double frameTime = 1.0 / 64.0) {
    const long frames = std::lround(seconds / frameTime);
    for (long i = 0; i < frames; ++i) Step(frameTime);
  }
};

}  // namespace audiotest
