#pragma once
// AudioEngine: the audio system of a running program. Made once by the program (the desktop
// game, the headless runner, a test fixture) after the Engine, and reached as AudioEngine::Get().
//   Mixer       the game's mixer (groups Master, BGM, SFX; exposed decibel parameters)
//   Clips       the clips by name
//   SetBackend  the device backend; the null one until a program sets another
//   Submit      audio sources queue voice commands here; they go to the backend at the end of
//               the frame (EndFrame), in the order they were made
// Audio sources measure playback by the frame's real time (FrameTime::UnscaledTime), so a sound
// keeps its length whatever the time scale, and runs the same with every backend. A backend set
// while sounds play does not hear those sounds; programs set it once, at start-up.
// Main thread only.

#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/clip_library.h"
#include "engine/audio/voice_mixer.h"
#include "engine/core/engine.h"

namespace engine {

class AudioEngine final : public EngineSystem {
public:
  explicit AudioEngine(Engine& engine);
  ~AudioEngine() override;
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  static AudioEngine& Get();
  static AudioEngine* TryGet();

  AudioMixer& Mixer() { return m_Mixer; }
  ClipLibrary& Clips() { return m_Clips; }
  // Closes the old backend and opens this one; null means the null backend.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& Backend() { return *m_Backend; }

  VoiceId NewVoice() { return m_NextVoice++; }
  void Submit(VoiceCommand command) { m_Queue.push_back(std::move(command)); }
  // Hands the queued commands to the backend now (EndFrame does it every frame).
  void Flush();
  std::size_t QueuedCommands() const { return m_Queue.size(); }

  // Flushes, then tells the backend the frame's time.
  void EndFrame() override;

private:
  Engine& m_Engine;
  AudioMixer m_Mixer;
  ClipLibrary m_Clips;
  std::unique_ptr<AudioBackend> m_Backend;
  std::vector<VoiceCommand> m_Queue;
  VoiceId m_NextVoice = 1;
};

}  // namespace engine
