#pragma once
// SdlAudioBackend: the audio device. Opens SDL's default output (stereo float) and mixes the
// game's voices on SDL's audio thread through a MixerStream.
//
//   std::unique_ptr<AudioBackend> backend = SdlAudioBackend::Create();
//   audioEngine.SetBackend(std::move(backend));   // once, at start-up, on the main thread
//
// Create initialises SDL's audio subsystem itself (SDL counts the initialisations, so the window
// code may do the same) and gives the null backend instead, with a log line, when there is no
// device to open or when SDL's driver is "dummy" (SDL_AUDIODRIVER=dummy: headless machines).
// The backend closes the device when the audio engine closes it or drops it.
// This header does not include SDL.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"
#include "engine/audio/mixer_stream.h"

namespace engine {

struct SdlAudioOptions {
  int Frequency = 48000;   // asked for; the device may give another, which the mixer then uses
  int BufferFrames = 512;  // frames per callback (about 11 ms at 48 kHz)
};

class SdlAudioBackend final : public AudioBackend {
public:
  static std::unique_ptr<AudioBackend> Create(const SdlAudioOptions& options = {});
  ~SdlAudioBackend() override;

  std::string Name() const override;
  void Open(const AudioMixer& mixer) override;
  void Submit(std::span<const VoiceCommand> commands) override;
  void Close() override;
  void SetPaused(bool paused) override;

  int DeviceFrequency() const { return m_Frequency; }
  const std::string& DriverName() const { return m_Driver; }
  // Frames the device has pulled so far (0 before Open).
  std::uint64_t RenderedFrames() const;

  // SDL's callback; not for callers.
  void FillBuffer(std::uint8_t* bytes, int length);

private:
  SdlAudioBackend(std::uint32_t device, int frequency, int bufferFrames, std::string driver);

  std::uint32_t m_Device;  // SDL_AudioDeviceID, 0 once closed
  int m_Frequency;
  int m_BufferFrames;
  std::string m_Driver;
  std::unique_ptr<MixerStream> m_Stream;  // set in Open, under the device lock
  std::vector<float> m_Scratch;           // audio thread only
};

}  // namespace engine
