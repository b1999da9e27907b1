#include "engine/platform/sdl_audio_backend.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "audio_fixture.h"

namespace {

// SDL reads its driver from the environment each time its audio subsystem starts.
class SdlAudioBackendTest : public ::testing::Test {
protected:
  void SetDriver(const char* driver) { ::setenv("SDL_AUDIODRIVER", driver, 1); }
  void TearDown() override {
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
  }
};

TEST_F(SdlAudioBackendTest, WithoutARealDeviceFallsBackToTheNullBackend) {
  for (const char* driver : {"dummy", "no-such-driver"}) {
    SetDriver(driver);
    std::unique_ptr<engine::AudioBackend> backend = engine::SdlAudioBackend::Create();
    ASSERT_TRUE(backend);
    EXPECT_TRUE(backend->IsNull()) << driver;
  }
}

// SDL's disk driver is a device with a real audio thread that writes what it is given to a
// file: the voices are mixed on that thread and reach the file.
TEST_F(SdlAudioBackendTest, MixesOnTheDevicesAudioThread) {
  audiotest::DataFolder folder;
  const std::string file = (folder.Path() / "out.raw").string();
  SetDriver("disk");
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  engine::AudioMixer mixer;
  mixer.SetFloat("SFXVolume", -6.0206f);
  {
    std::unique_ptr<engine::AudioBackend> backend = engine::SdlAudioBackend::Create({48000, 256});
    ASSERT_FALSE(backend->IsNull());
    auto& device = static_cast<engine::SdlAudioBackend&>(*backend);
    EXPECT_EQ(device.DriverName(), "disk");
    backend->Open(mixer);
    std::vector<engine::VoiceCommand> play(1);
    play[0].Voice = 1;
    play[0].Clip = audiotest::ConstantClip("c", 1.0f, 0.5f, 48000);
    play[0].Loop = true;
    play[0].Group = engine::MixerGroup::SFX;
    backend->Submit(play);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (device.RenderedFrames() < 4096 && std::chrono::steady_clock::now() < deadline) {
      mixer.SetFloat("MasterVolume", 0.0f);  // volume changes race the audio thread safely
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(device.RenderedFrames(), 4096u);
    backend->Close();
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<float> samples;
  float x = 0.0f;
  while (in.read(reinterpret_cast<char*>(&x), sizeof x)) samples.push_back(x);
  ASSERT_GT(samples.size(), 2048u);
  int atQuarter = 0;
  for (float s : samples)
    if (std::fabs(s - 0.25f) < 1e-3f) ++atQuarter;
  EXPECT_GT(atQuarter, 1024) << "the clip at 0.5 on SFX at -6 dB";
}

}  // namespace
