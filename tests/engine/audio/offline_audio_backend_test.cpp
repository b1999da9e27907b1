/*
 * Drives an offline audio backend with stepped game time and checks how many frames it mixes, the
 * levels it measures and the WAV file it writes. UseOffline hands a new backend to Audio and keeps
 * a plain pointer for reading the results, Speaker makes a source to play, and Step moves the
 * clock that the mixing follows. The first step after the backend is installed only starts the
 * recording, so the expected counts leave it out.
 */
#include "engine/audio/offline_audio_backend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "audio_fixture.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"

namespace {

using engine::OfflineAudioBackend;

class OfflineAudioBackendTest : public audiotest::AudioFixture {
protected:
  // The pointer is borrowed: Audio owns the backend, so it must not be used after the next
  // SetBackend.
  OfflineAudioBackend* UseOffline(std::filesystem::path file = {}) {
    auto backend = std::make_unique<OfflineAudioBackend>(8000, std::move(file));
    OfflineAudioBackend* raw = backend.get();
    Audio.SetBackend(std::move(backend));
    return raw;
  }
  engine::AudioSource* Speaker(engine::AudioClipRef clip) {
    auto* source = Eng.CreateObject("speaker")->AddComponent<engine::AudioSource>();
    source->SetClip(std::move(clip));
    return source;
  }
};

// Copies the bytes because a field may sit at an unaligned offset, such as 54. The caller makes
// sure that at + 4 stays within b.
std::uint32_t U32(const std::vector<char>& b, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, &b[at], 4);
  return v;
}

// The stepped clock decides how much is mixed: frames of 1/60 s give 8000 frames a second of
// game time, whatever a frame's share rounds to; a paused backend mixes nothing.
TEST_F(OfflineAudioBackendTest, MixesAsMuchAsTheClockRan) {
  OfflineAudioBackend* mix = UseOffline();
  engine::AudioSource* source = Speaker(audiotest::ConstantClip("c", 0.5f, 0.5f, 8000));
  Step(1.0 / 60.0);  // the recording starts at the end of this frame
  source->Play();
  // 120 frames are 2 s, so 16000 frames. One step's share is 133.33, and dropping the fraction
  // each time would give only 15960.
  for (int i = 0; i < 120; ++i) Step(1.0 / 60.0);
  EXPECT_EQ(mix->Levels().Frames, 16000u);
  EXPECT_NEAR(mix->Levels().Peak, 0.5f, 1e-6f);
  // Half a second of 0.5 in two seconds: -6 dB for the peak, -12 dB for the whole's RMS.
  EXPECT_NEAR(mix->Levels().PeakDecibels(), -6.02f, 0.01f);
  // The mean square is 0.25 * 0.25 = 0.0625, whose root 0.25 is -12.04 dB.
  EXPECT_NEAR(mix->Levels().RmsDecibels(), -12.04f, 0.05f);
  mix->SetPaused(true);
  for (int i = 0; i < 30; ++i) Step(1.0 / 60.0);
  EXPECT_EQ(mix->Levels().Frames, 16000u);
  mix->SetPaused(false);
  for (int i = 0; i < 30; ++i) Step(1.0 / 60.0);
  // Half a second more adds 4000 frames; the paused half second is not caught up.
  EXPECT_EQ(mix->Levels().Frames, 20000u);
}

TEST_F(OfflineAudioBackendTest, WritesAFloatWavThatEndsWhereTheMixEnds) {
  const std::filesystem::path file = Data.Path() / "mix.wav";
  OfflineAudioBackend* mix = UseOffline(file);
  ASSERT_TRUE(mix->FileOk());
  engine::AudioSource* source = Speaker(audiotest::ConstantClip("c", 1.0f, 3.0f, 8000));
  Step(0.25);
  source->Play();
  // One second of a three-second clip, so the last sample written still carries sound.
  for (int i = 0; i < 4; ++i) Step(0.25);
  EXPECT_EQ(mix->Levels().Frames, 8000u);
  EXPECT_LE(mix->Levels().Peak, 0.85f) << "the master bus's limiter is in the way";
  EXPECT_EQ(mix->Levels().FullScaleSamples, 0u);
  Audio.SetBackend(nullptr);  // closes the file
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The samples start at byte 58, and a frame takes 8 bytes: two channels of 4-byte floats. That
  // makes 64058 bytes.
  ASSERT_EQ(bytes.size(), 58u + 8000u * 8u);
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
  // The RIFF size leaves out its own tag and size field, 8 bytes.
  EXPECT_EQ(U32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(std::string(&bytes[8], 8), "WAVEfmt ");
  EXPECT_EQ(bytes[20], 3) << "IEEE float";
  EXPECT_EQ(U32(bytes, 24), 8000u);
  EXPECT_EQ(std::string(&bytes[50], 4), "data");
  EXPECT_EQ(U32(bytes, 54), 8000u * 8u);
  float last = 0.0f;
  std::memcpy(&last, &bytes[bytes.size() - 4], 4);
  EXPECT_GT(last, 0.8f) << "the sound is still playing at the end";
}

TEST_F(OfflineAudioBackendTest, AFolderThatCannotBeWrittenIsReported) {
  OfflineAudioBackend* mix = UseOffline(Data.Path() / "no-such-folder" / "mix.wav");
  EXPECT_FALSE(mix->FileOk());
  Step(0.1);
  Step(0.1);
  // Only the second step counts: 0.1 s at 8000 Hz.
  EXPECT_EQ(mix->Levels().Frames, 800u) << "the levels are measured all the same";
}

}  // namespace
