/*
 * Renders the mix in step with the frame clock, measures it and, if a path was given, streams it
 * to a WAV. Open creates the stream and writes a provisional header, EndFrame turns elapsed time
 * into whole output frames, Render mixes and measures them block by block, and Close rewrites the
 * header with the final count.
 */
#include "engine/audio/offline_audio_backend.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/det_math.h"
#include "engine/core/log.h"

namespace engine {
namespace {

constexpr std::uint64_t BlockFrames = 1024;
// 12 bytes for RIFF and WAVE, 8 + 18 for fmt, 8 + 4 for fact and 8 for the head of data make 58.
constexpr std::size_t HeaderBytes = 58;  // RIFF, fmt (18 bytes: float needs the extension size), fact, data

// Low byte first whatever the host's byte order, as RIFF wants: 0x0102 is written as 02 01.
void PutU16(char* at, std::uint16_t v) {
  at[0] = static_cast<char>(v & 0xff);
  at[1] = static_cast<char>(v >> 8);
}

// A chunk's four-letter name (no terminating zero in the file).
void PutTag(char* at, std::string_view tag) {
  for (std::size_t i = 0; i < 4; ++i) at[i] = tag[i];
}

void PutU32(char* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// The floor meets the curve, as 20 * log10(1e-9) is -180, and keeps zero away from the logarithm.
float Decibels(double linear) { return linear > 1e-9 ? 20.0f * DetMath::Log10(static_cast<float>(linear)) : -180.0f; }

}  // namespace

float AudioLevels::PeakDecibels() const { return Decibels(Peak); }

float AudioLevels::RmsDecibels() const {
  // Two samples per frame go into the sum, hence 2 * Frames: a constant 0.5 on both channels reads
  // about -6 dB.
  return Frames == 0 ? -180.0f : Decibels(std::sqrt(SumOfSquares / static_cast<double>(2 * Frames)));
}

OfflineAudioBackend::OfflineAudioBackend(int frequency, std::filesystem::path wavPath)
    : m_Frequency(std::clamp(frequency, 8000, 192000)), m_Path(std::move(wavPath)) {}

OfflineAudioBackend::~OfflineAudioBackend() { Close(); }

std::string OfflineAudioBackend::Name() const { return "offline " + std::to_string(m_Frequency) + " Hz"; }

void OfflineAudioBackend::Open(const AudioMixer& mixer) {
  m_Stream = std::make_unique<MixerStream>(mixer, m_Frequency);
  m_Block.assign(BlockFrames * VoiceMixer::OutputChannels, 0.0f);
  if (m_Path.empty() || m_File.is_open()) return;
  m_File.open(m_Path, std::ios::binary | std::ios::trunc);
  m_FileOk = m_File.is_open();
  if (!m_FileOk) {
    Log::Line("Audio: cannot write ", m_Path.string());
    return;
  }
  // Takes up the header's bytes so that samples can follow; the counts are filled in by Close.
  WriteHeader(0);
}

void OfflineAudioBackend::Submit(std::span<const VoiceCommand> commands) {
  if (m_Stream) m_Stream->Submit(commands);
}

void OfflineAudioBackend::EndFrame(double unscaledSeconds) {
  if (!m_Stream) return;
  if (!m_Started) {
    // The recording starts with the first frame that ends.
    m_Started = true;
    m_LastTime = unscaledSeconds;
    return;
  }
  // A clock that steps back counts as no time, since a negative amount must not reach the unsigned
  // cast below.
  const double elapsed = std::max(0.0, unscaledSeconds - m_LastTime);
  // Updated before the pause test, so paused time is dropped and not rendered in one lump on
  // resuming.
  m_LastTime = unscaledSeconds;
  if (m_Paused) return;  // the mix stands still while paused
  m_Owed += elapsed * static_cast<double>(m_Frequency);
  const auto frames = static_cast<std::uint64_t>(m_Owed);
  // The fraction is carried over so rounding does not drift: at 48000 Hz a frame of 1/256 s is
  // 187.5 output frames, rendered as 187 and then 188.
  m_Owed -= static_cast<double>(frames);
  Render(frames);
}

void OfflineAudioBackend::Render(std::uint64_t frames) {
  // With zero frames the stream is not called at all, and submitted commands wait in it for the
  // next stretch. Otherwise 2500 frames go out as 1024, 1024 and 452, so m_Block never has to
  // grow.
  while (frames > 0) {
    const std::uint64_t n = std::min(frames, BlockFrames);
    m_Stream->Render(m_Block.data(), static_cast<int>(n));
    const std::size_t samples = static_cast<std::size_t>(n) * VoiceMixer::OutputChannels;
    float peak = m_Levels.Peak;
    double sum = 0.0;
    std::uint64_t full = 0;
    for (std::size_t i = 0; i < samples; ++i) {
      const float a = std::fabs(m_Block[i]);
      peak = std::max(peak, a);
      // Summed in double, because over a long run a float total would swallow small squares.
      sum += static_cast<double>(m_Block[i]) * static_cast<double>(m_Block[i]);
      full += a >= 0.999f ? 1 : 0;
    }
    m_Levels.Peak = peak;
    m_Levels.SumOfSquares += sum;
    m_Levels.FullScaleSamples += full;
    m_Levels.Frames += n;
    if (m_File.is_open()) {
      // The samples as little-endian floats, which every platform the game runs on has.
      m_File.write(reinterpret_cast<const char*>(m_Block.data()),
                   static_cast<std::streamsize>(samples * sizeof(float)));
      // A failed write is remembered, while mixing and measuring go on.
      if (!m_File) m_FileOk = false;
    }
    frames -= n;
  }
}

void OfflineAudioBackend::WriteHeader(std::uint64_t frames) {
  constexpr std::uint16_t Channels = VoiceMixer::OutputChannels;
  constexpr std::uint16_t BytesPerFrame = Channels * sizeof(float);
  // A WAV holds at most 4 GiB: a longer run keeps its samples but says the most it can.
  const std::uint64_t limit = (0xffffffffull - HeaderBytes) / BytesPerFrame;
  const auto data = static_cast<std::uint32_t>(std::min(frames, limit) * BytesPerFrame);
  char h[HeaderBytes] = {};
  PutTag(h, "RIFF");
  // The RIFF size leaves out its own tag and size field, 8 bytes, so it is 50 plus the sample
  // data.
  PutU32(h + 4, static_cast<std::uint32_t>(HeaderBytes - 8) + data);
  PutTag(h + 8, "WAVE");
  PutTag(h + 12, "fmt ");
  PutU32(h + 16, 18);
  PutU16(h + 20, 3);  // IEEE float
  PutU16(h + 22, Channels);
  PutU32(h + 24, static_cast<std::uint32_t>(m_Frequency));
  PutU32(h + 28, static_cast<std::uint32_t>(m_Frequency) * BytesPerFrame);
  PutU16(h + 32, BytesPerFrame);
  PutU16(h + 34, 32);
  PutU16(h + 36, 0);
  PutTag(h + 38, "fact");
  PutU32(h + 42, 4);
  // Counts sample frames, not single samples, under the same limit as the data size.
  PutU32(h + 46, static_cast<std::uint32_t>(std::min(frames, limit)));
  PutTag(h + 50, "data");
  PutU32(h + 54, data);
  // Back to the start, so on Close this replaces the provisional header and leaves the samples
  // after it untouched.
  m_File.seekp(0);
  m_File.write(h, HeaderBytes);
  if (!m_File) m_FileOk = false;
}

void OfflineAudioBackend::Close() {
  // A second call, such as the destructor's after an explicit Close, finds no open file and skips
  // the header.
  if (m_File.is_open()) {
    WriteHeader(m_Levels.Frames);
    m_File.close();
    // Closing flushes what is still buffered, so a write error may show up only here.
    if (m_File.fail()) m_FileOk = false;
  }
  m_Stream.reset();
}

}  // namespace engine
