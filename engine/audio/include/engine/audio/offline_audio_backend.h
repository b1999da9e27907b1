#pragma once
// OfflineAudioBackend: hears the game without a device. It renders through the same MixerStream
// (voices, groups, master-bus limiter) the device's audio thread pulls from, but the frame clock
// pulls it: at the end of each frame it mixes the output frames up to that frame's real time,
// so a stepped run of ten minutes gives ten minutes of sound, as fast as the frames run. What
// a frame submits starts at the beginning of the stretch that frame renders.
//
//   OfflineAudioBackend backend(48000, "mix.wav");   // or no path: the levels only
//   ... frames ...
//   backend.Levels()      peak, RMS, samples at full scale, since the first frame
//
// The file is a WAV of 32-bit float stereo samples, written as the frames run (nothing of the
// whole run is kept in memory) and finished by Close. Paused, the mix stands still, as the
// device's does. Main thread only.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/mixer_stream.h"

namespace engine {

struct AudioLevels {
  std::uint64_t Frames = 0;
  float Peak = 0.0f;                   // largest absolute sample
  double SumOfSquares = 0.0;           // over both channels
  std::uint64_t FullScaleSamples = 0;  // |x| >= 0.999
  float PeakDecibels() const;
  float RmsDecibels() const;
  double Seconds(int frequency) const { return frequency > 0 ? static_cast<double>(Frames) / frequency : 0.0; }
};

class OfflineAudioBackend final : public AudioBackend {
public:
  static constexpr int DefaultFrequency = 48000;

  explicit OfflineAudioBackend(int frequency = DefaultFrequency, std::filesystem::path wavPath = {});
  ~OfflineAudioBackend() override;

  std::string Name() const override;
  void Open(const AudioMixer& mixer) override;
  void Submit(std::span<const VoiceCommand> commands) override;
  void Close() override;
  void EndFrame(double unscaledSeconds) override;

  int Frequency() const { return m_Frequency; }
  const AudioLevels& Levels() const { return m_Levels; }
  // False when a path was given and the file could not be written.
  bool FileOk() const { return m_FileOk; }
  const std::filesystem::path& Path() const { return m_Path; }
  // The stream, for tests (null before Open and after Close).
  const MixerStream* Stream() const { return m_Stream.get(); }

private:
  void Render(std::uint64_t frames);
  void WriteHeader(std::uint64_t frames);

  int m_Frequency;
  std::filesystem::path m_Path;
  std::ofstream m_File;
  bool m_FileOk = true;
  std::unique_ptr<MixerStream> m_Stream;
  std::vector<float> m_Block;
  AudioLevels m_Levels;
  bool m_Started = false;
  double m_LastTime = 0.0;
  double m_Owed = 0.0;  // output frames due, not yet rendered (a fraction of one)
};

}  // namespace engine
