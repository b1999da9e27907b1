/*
 * Carries voice commands from the submitting thread to the rendering one, then mixes the voices
 * and limits the sum in place. The lock covers only the command list and the frame count, so a
 * Submit does not wait for the mixing.
 */
#include "engine/audio/mixer_stream.h"

namespace engine {

MixerStream::MixerStream(const AudioMixer& mixer, int outputFrequency)
    : m_Mixer(mixer), m_Voices(outputFrequency), m_Limiter(outputFrequency) {
  m_Pending.reserve(256);
  m_Applying.reserve(256);
}

void MixerStream::Submit(std::span<const VoiceCommand> commands) {
  if (commands.empty()) return;
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Pending.insert(m_Pending.end(), commands.begin(), commands.end());
}

void MixerStream::Render(float* out, int frames) {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Applying.swap(m_Pending);  // no allocation: both keep their capacity
    m_RenderedFrames += static_cast<std::uint64_t>(frames);
  }
  // Applied in the order submitted and before any mixing, so the whole batch takes effect at this
  // block's first frame.
  for (const VoiceCommand& command : m_Applying) m_Voices.Apply(command);
  m_Applying.clear();
  m_Voices.Render(out, frames, m_Mixer);
  m_Limiter.Process(out, frames);
}

std::uint64_t MixerStream::RenderedFrames() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_RenderedFrames;
}

}  // namespace engine
