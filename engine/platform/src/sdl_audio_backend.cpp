/*
 * Plays mixed voices through an SDL audio device, falling back to a NullAudioBackend when no
 * usable device exists. Create opens the device, which SDL leaves paused; Open attaches a
 * MixerStream and starts playback. From then on SDL's audio thread calls FillBuffer, which pulls
 * samples from the stream, while Submit hands voice commands to the same stream. The stream and
 * scratch buffer are shared with that thread, so they are replaced under the device lock and freed
 * only after the device is closed.
 */
#include "engine/platform/sdl_audio_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"

namespace engine {
namespace {

void SDLCALL AudioCallback(void* userdata, Uint8* stream, int length) {
  static_cast<SdlAudioBackend*>(userdata)->FillBuffer(stream, length);
}

}  // namespace

std::unique_ptr<AudioBackend> SdlAudioBackend::Create(const SdlAudioOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Line("Audio: no audio subsystem (", SDL_GetError(), "); sounds are silent");
    return std::make_unique<NullAudioBackend>();
  }
  const char* driverName = SDL_GetCurrentAudioDriver();
  const std::string driver = driverName ? driverName : "";
  if (driver == "dummy") {
    // No backend object exists yet to do this in its destructor, so the successful init is
    // balanced here.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Log::Line("Audio: SDL's dummy driver; sounds are silent");
    return std::make_unique<NullAudioBackend>();
  }
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = std::clamp(options.Frequency, 8000, 192000);
  want.format = AUDIO_F32SYS;
  want.channels = VoiceMixer::OutputChannels;
  want.samples = static_cast<Uint16>(std::clamp(options.BufferFrames, 64, 8192));
  want.callback = AudioCallback;
  // The backend's address is not known before it exists, so the callback reads it from a
  // holder filled in just below, before the device is unpaused in Open.
  auto holder = std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(0, want.freq, want.samples, driver));
  want.userdata = holder.get();
  SDL_AudioSpec have;
  SDL_zero(have);
  // Only the rate and buffer size may differ from the request. SDL converts format and channel
  // count itself, so FillBuffer can rely on interleaved floats with OutputChannels channels.
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device == 0) {
    Log::Line("Audio: cannot open a device on '", driver, "' (", SDL_GetError(), "); sounds are silent");
    holder.reset();  // its destructor quits the audio subsystem
    return std::make_unique<NullAudioBackend>();
  }
  holder->m_Device = device;
  // The device may have chosen other values, and Open sizes the scratch buffer and sets the
  // stream's rate from these.
  holder->m_Frequency = have.freq;
  holder->m_BufferFrames = have.samples;
  return holder;
}

SdlAudioBackend::SdlAudioBackend(std::uint32_t device, int frequency, int bufferFrames, std::string driver)
    : m_Device(device), m_Frequency(frequency), m_BufferFrames(bufferFrames), m_Driver(std::move(driver)) {}

SdlAudioBackend::~SdlAudioBackend() {
  Close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudioBackend::Name() const { return "sdl:" + m_Driver + " " + std::to_string(m_Frequency) + " Hz"; }

void SdlAudioBackend::Open(const AudioMixer& mixer) {
  // Device 0 means none is held, which is also the state after Close, so a closed backend cannot
  // be reopened.
  if (m_Device == 0) return;
  // Built before taking the lock, so the audio callback is held up only for the swap.
  auto stream = std::make_unique<MixerStream>(mixer, m_Frequency);
  SDL_LockAudioDevice(m_Device);
  m_Scratch.assign(static_cast<std::size_t>(m_BufferFrames) * VoiceMixer::OutputChannels, 0.0f);
  m_Stream = std::move(stream);
  SDL_UnlockAudioDevice(m_Device);
  // A pause requested before Open was only remembered in m_Paused and takes effect here.
  SDL_PauseAudioDevice(m_Device, m_Paused ? 1 : 0);
}

void SdlAudioBackend::SetPaused(bool paused) {
  m_Paused = paused;
  if (m_Device != 0 && m_Stream) SDL_PauseAudioDevice(m_Device, paused ? 1 : 0);
}

void SdlAudioBackend::Submit(std::span<const VoiceCommand> commands) {
  if (m_Stream) m_Stream->Submit(commands);
}

void SdlAudioBackend::Close() {
  if (m_Device == 0) return;
  SDL_CloseAudioDevice(m_Device);  // waits for the audio thread to finish
  // Zeroing the id makes a second Close, such as the destructor's, return early.
  m_Device = 0;
  m_Stream.reset();
}

std::uint64_t SdlAudioBackend::RenderedFrames() const { return m_Stream ? m_Stream->RenderedFrames() : 0; }

void SdlAudioBackend::FillBuffer(std::uint8_t* bytes, int length) {
  const std::size_t total = static_cast<std::size_t>(std::max(0, length));
  if (!m_Stream || m_Scratch.empty()) {
    std::memset(bytes, 0, total);
    return;
  }
  constexpr std::size_t frameBytes = sizeof(float) * VoiceMixer::OutputChannels;
  const std::size_t chunkFrames = m_Scratch.size() / VoiceMixer::OutputChannels;
  std::size_t done = 0;
  // Renders in chunks no larger than the scratch buffer, because SDL's request may be longer. With
  // 2 channels a frame is 8 bytes, so 10004 bytes and a 512-frame scratch give chunks of 512, 512
  // and 226 frames, and the last 4 bytes are zeroed below.
  while (done + frameBytes <= total) {
    const std::size_t frames = std::min(chunkFrames, (total - done) / frameBytes);
    m_Stream->Render(m_Scratch.data(), static_cast<int>(frames));
    std::memcpy(bytes + done, m_Scratch.data(), frames * frameBytes);
    done += frames * frameBytes;
  }
  if (done < total) std::memset(bytes + done, 0, total - done);
}

}  // namespace engine
