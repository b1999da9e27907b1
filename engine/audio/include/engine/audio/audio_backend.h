#pragma once
// AudioBackend: where the voices are heard. The audio engine owns one and talks to it from the
// main thread only:
//   Open     once, when the engine takes the backend; the mixer stays alive until Close
//   Submit   at the end of every frame, with that frame's voice commands in the order made
//   Close    once, before the engine lets go of the backend or its mixer
//   EndFrame at the end of every frame, after Submit, with the frame's real time (a backend
//            that renders by the frame clock instead of a device's, the offline one, mixes then)
// What a sound does in the game (its length, when it stops, which player the pool hands out)
// is decided on the main thread from the frame clock, not by the backend, so every backend
// (the device, the null one) gives the game the same timing.
//
// NullAudioBackend: hears nothing. Used headless, in tests, and when no device can be opened.

#include <cstdint>
#include <span>
#include <string>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/voice_mixer.h"

namespace engine {

class AudioBackend {
public:
  virtual ~AudioBackend() = default;
  // "null", or the device and driver ("sdl:pulseaudio 48000 Hz").
  virtual std::string Name() const = 0;
  virtual bool IsNull() const { return false; }
  virtual void Open(const AudioMixer& mixer) = 0;
  virtual void Submit(std::span<const VoiceCommand> commands) = 0;
  virtual void Close() = 0;
  virtual void EndFrame(double /*unscaledSeconds*/) {}
  // Paused, the device plays nothing and the mix stands still (the game is in the background);
  // unpaused it carries on where it stopped.
  virtual void SetPaused(bool paused) { m_Paused = paused; }
  bool IsPaused() const { return m_Paused; }

protected:
  bool m_Paused = false;
};

class NullAudioBackend final : public AudioBackend {
public:
  std::string Name() const override { return "null"; }
  bool IsNull() const override { return true; }
  void Open(const AudioMixer& /*mixer*/) override { m_Open = true; }
  void Submit(std::span<const VoiceCommand> commands) override { m_Submitted += commands.size(); }
  void Close() override { m_Open = false; }

  bool IsOpen() const { return m_Open; }
  std::uint64_t SubmittedCommands() const { return m_Submitted; }

private:
  bool m_Open = false;
  std::uint64_t m_Submitted = 0;
};

}  // namespace engine
