#pragma once
// MixerStream: a VoiceMixer shared between the main thread, which submits voice commands, and
// an audio thread, which pulls samples. The commands wait in a queue guarded by a mutex that
// either side holds only to append or to swap the queue; the voices themselves belong to the
// rendering thread alone, and the mixer's volumes are atomics.
//   Submit   main thread: queues commands, applied at the start of the next Render
//   Render   audio thread: applies what was queued, mixes frames, and runs them through the
//            master bus's PeakLimiter, so what comes out never passes its ceiling (-1.5 dBFS)
// Every way the game is heard renders through one of these: the device's audio thread, and the
// offline renderer of a stepped run.
// The mixer passed in must outlive every Render call.

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/peak_limiter.h"
#include "engine/audio/voice_mixer.h"

namespace engine {

class MixerStream {
public:
  MixerStream(const AudioMixer& mixer, int outputFrequency);

  void Submit(std::span<const VoiceCommand> commands);
  void Render(float* out, int frames);

  int OutputFrequency() const { return m_Voices.OutputFrequency(); }
  // Read from the rendering thread, or once it has stopped.
  const VoiceMixer& Voices() const { return m_Voices; }
  const PeakLimiter& Limiter() const { return m_Limiter; }
  // Frames rendered so far (any thread).
  std::uint64_t RenderedFrames() const;

private:
  const AudioMixer& m_Mixer;
  mutable std::mutex m_Mutex;
  std::vector<VoiceCommand> m_Pending;   // guarded by m_Mutex
  std::uint64_t m_RenderedFrames = 0;    // guarded by m_Mutex
  std::vector<VoiceCommand> m_Applying;  // rendering thread only
  VoiceMixer m_Voices;                   // rendering thread only
  PeakLimiter m_Limiter;                 // rendering thread only
};

}  // namespace engine
