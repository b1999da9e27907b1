/*
 * Puts one mixer stream under load from two threads and checks what must hold however they
 * interleave: samples stay within full scale and voices within their limit.
 */
#include "engine/audio/mixer_stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "audio_fixture.h"

namespace {

using engine::VoiceCommand;

// The main thread submits and changes volumes while another thread renders, as the device's
// audio thread does. Run under ThreadSanitizer (-DBURRAK_TSAN=ON) this shows the shared state
// is guarded.
TEST(MixerStreamTest, SubmitWhileAnotherThreadRenders) {
  engine::AudioMixer mixer;
  engine::MixerStream stream(mixer, 48000);
  std::atomic<bool> running{true};
  std::atomic<int> blocks{0};
  std::thread audio([&]() {
    std::vector<float> out(2 * 256);
    while (running.load()) {
      stream.Render(out.data(), 256);
      for (float x : out) ASSERT_LE(std::fabs(x), 1.0f);
      blocks.fetch_add(1);
    }
  });
  const engine::AudioClipRef clip = audiotest::ConstantClip("c", 0.05f, 0.1f, 48000);
  for (engine::VoiceId id = 1; id <= 2000; ++id) {
    std::vector<VoiceCommand> frame(2);
    frame[0].Type = VoiceCommand::Kind::Play;
    frame[0].Voice = id;
    frame[0].Clip = clip;
    frame[0].Loop = id % 3 == 0;
    frame[0].Group = id % 2 ? engine::MixerGroup::SFX : engine::MixerGroup::BGM;
    frame[1].Type = id % 5 == 0 ? VoiceCommand::Kind::Stop : VoiceCommand::Kind::SetVolume;
    // Aims at the voice started one round earlier; in the first round that is id 0, which was
    // never played.
    frame[1].Voice = id - 1;
    frame[1].Volume = 0.5f;
    stream.Submit(frame);
    mixer.SetFloat("SFXVolume", -static_cast<float>(id % 40));
    if (id % 100 == 0) std::this_thread::yield();
  }
  while (blocks.load() < 50) std::this_thread::yield();
  running = false;
  audio.join();
  // The counters are read after the join, when nothing renders any more.
  EXPECT_GE(stream.RenderedFrames(), 50u * 256u);
  EXPECT_LE(stream.Voices().ActiveVoices(), engine::VoiceMixer::MaxVoices);
}

}  // namespace
