#pragma once
// AudioClip: a sound held in memory as PCM samples (32-bit float, interleaved when stereo).
// Clips never change once made, so the main thread and the audio thread share them freely
// through AudioClipRef.
//   Create        builds a clip from samples
//   Length        seconds, the figure every end-of-sound timer uses
//   ContentHash   a fingerprint of the samples (16-bit quantised), for determinism checks

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
  // channels is 1 (mono) or 2 (interleaved stereo); frequency in samples per second per channel.
  // A trailing partial frame is dropped.
  static AudioClipRef Create(std::string name, int frequency, int channels, std::vector<float> samples);

  const std::string& Name() const { return m_Name; }
  int Frequency() const { return m_Frequency; }
  int Channels() const { return m_Channels; }
  std::size_t Frames() const { return m_Samples.size() / static_cast<std::size_t>(m_Channels); }
  // Seconds: frames / frequency.
  float Length() const { return m_Length; }
  const std::vector<float>& Samples() const { return m_Samples; }
  // Sample of one channel at one frame, no bounds check (hot loops).
  float SampleNoCheck(std::size_t frame, int channel) const {
    return m_Samples[frame * static_cast<std::size_t>(m_Channels) + static_cast<std::size_t>(channel)];
  }
  // Largest absolute sample.
  float Peak() const;
  // FNV-1a over the samples rounded to 16 bits, with the frequency and channel count.
  std::uint64_t ContentHash() const;

  AudioClip(std::string name, int frequency, int channels, std::vector<float> samples);

private:
  std::string m_Name;
  int m_Frequency;
  int m_Channels;
  float m_Length;
  std::vector<float> m_Samples;
};

}  // namespace engine
