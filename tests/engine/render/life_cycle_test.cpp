// The phone's life cycle in an offscreen run: SDL's background, foreground, low-memory and
// terminating events pushed into the queue as the system would send them.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/audio_engine.h"
#include "engine/core/object.h"
#include "engine/platform/sdl_audio_backend.h"
#include "engine/render/sample_scene.h"
#include "engine/services/files.h"
#include "engine_services.h"
#include "offscreen_rig.h"

namespace {

constexpr int Width = 320;
constexpr int Height = 180;

int DifferentPixels(const engine::Image& a, const engine::Image& b) {
  if (a.Width != b.Width || a.Height != b.Height) return a.Width * a.Height + 1;
  int different = 0;
  for (std::size_t i = 0; i < a.Rgba.size(); i += 4)
    if (std::abs(a.Rgba[i] - b.Rgba[i]) + std::abs(a.Rgba[i + 1] - b.Rgba[i + 1]) +
            std::abs(a.Rgba[i + 2] - b.Rgba[i + 2]) >
        6)
      ++different;
  return different;
}

// The services, and the preferences' folder, are the fixture's; the engine is the rig's.
class LifeCycle : public ::testing::Test, public testsupport::EngineServices {
protected:
  void SetUp() override {
    if (!Rig.Start(Width, Height)) GTEST_SKIP() << "no offscreen OpenGL context: " << Rig.Error();
    StartServices(Rig.Engine());
    // SDL's disk driver: a real audio thread that pulls the mix into a file.
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", (Dir.Path() / "audio.raw").c_str(), 1);
    Audio = std::make_unique<engine::AudioEngine>(Rig.Engine());
    Audio->SetBackend(engine::SdlAudioBackend::Create({48000, 256}));
    Rig.App().OnLifeCycle.Subscribe([this](engine::LifeCycle e) { Told.push_back(e); });
    Rig.Load([](engine::Scene& s) { engine::BuildSampleScene(s); });
    Rig.Render(4);
  }
  void TearDown() override {
    Audio.reset();
    StopEngine();
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
  }

  // Frames through the application, as the game runs them: events first.
  bool Frames(int n) {
    for (int i = 0; i < n; ++i)
      if (!Rig.App().Frame()) return false;
    return true;
  }
  engine::Image Picture() {
    engine::Image image;
    Rig.Renderer().ReadPixels(image);
    return image;
  }
  std::uint64_t AudioFrames() {
    auto* device = dynamic_cast<engine::SdlAudioBackend*>(&Audio->Backend());
    return device ? device->RenderedFrames() : 0;
  }
  // Whether the audio device pulls frames over a while.
  bool AudioRuns() {
    const std::uint64_t before = AudioFrames();
    for (int i = 0; i < 50 && AudioFrames() == before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return AudioFrames() != before;
  }

  OffscreenRig Rig;
  std::unique_ptr<engine::AudioEngine> Audio;
  std::vector<engine::LifeCycle> Told;
};

TEST_F(LifeCycle, BackgroundPausesAndSilencesAndSavesTheForegroundResumes) {
  const bool audio = AudioFrames() > 0 || AudioRuns();
  Svc->Prefs().SetInt("LifeCycleProbe", 7);  // written at the end of a frame, or on the way out
  const std::uint64_t frame = Rig.Engine().Time().FrameCount();

  Rig.App().PushLifeCycleEvent(engine::LifeCycle::Background);
  ASSERT_TRUE(Frames(3));
  EXPECT_TRUE(Rig.App().InBackground());
  EXPECT_TRUE(Rig.App().IsPaused());
  EXPECT_EQ(Rig.Engine().Time().FrameCount(), frame) << "the engine ran frames in the background";
  EXPECT_TRUE(Audio->Backend().IsPaused());
  if (audio) {
    const std::uint64_t heard = AudioFrames();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(AudioFrames(), heard) << "sound went on in the background";
  }
  const std::optional<std::string> prefs = engine::ReadFile(Svc->Prefs().File());
  ASSERT_TRUE(prefs);
  EXPECT_NE(prefs->find("LifeCycleProbe"), std::string::npos) << *prefs;

  Rig.App().PushLifeCycleEvent(engine::LifeCycle::Foreground);
  ASSERT_TRUE(Frames(2));
  EXPECT_FALSE(Rig.App().InBackground());
  EXPECT_FALSE(Rig.App().IsPaused());
  EXPECT_GT(Rig.Engine().Time().FrameCount(), frame);
  EXPECT_FALSE(Audio->Backend().IsPaused());
  if (audio) {
    EXPECT_TRUE(AudioRuns()) << "sound did not come back";
  }
  EXPECT_EQ(Rig.App().ContextsMade(), 1) << "a context that survived was replaced";
  EXPECT_EQ(Told, (std::vector{engine::LifeCycle::Background, engine::LifeCycle::Foreground}));
}

TEST_F(LifeCycle, ALostContextIsMadeAgainAndTheFrameIsTheSame) {
  ASSERT_TRUE(Frames(2));
  const engine::Image before = Picture();
  ASSERT_EQ(before.Width, Width);

  EXPECT_FALSE(Rig.App().LoseContext()) << "only a context in the background can be lost";
  Rig.App().PushLifeCycleEvent(engine::LifeCycle::Background);
  ASSERT_TRUE(Frames(1));
  ASSERT_TRUE(Rig.App().LoseContext());
  Rig.App().PushLifeCycleEvent(engine::LifeCycle::Foreground);
  ASSERT_TRUE(Frames(3));
  EXPECT_EQ(Rig.App().ContextsMade(), 2);
  const engine::Image after = Picture();
  EXPECT_LE(DifferentPixels(before, after), Width * Height / 500) << "the frame after the new context differs";
  // Text too: the font atlas went up again.
  Rig.Renderer().Ui().Text({10, 10, 200, 30}, "Burrak", engine::TextStyle{});
  ASSERT_TRUE(Frames(1));
  EXPECT_GT(DifferentPixels(after, Picture()), 20) << "text drawn after the new context does not show";
}

TEST_F(LifeCycle, LowMemoryDropsCachesAndTerminatingSavesAndQuits) {
  ASSERT_TRUE(Frames(2));
  const engine::Image before = Picture();
  // A crowd of objects made and gone, as when a scene is left: their blocks are kept for reuse.
  for (int i = 0; i < 5000; ++i) Rig.Engine().Destroy(Rig.Engine().CreateObject("Crowd"));
  ASSERT_TRUE(Frames(1));
  const std::size_t kept = engine::detail::PoolKeptBytes();
  Rig.App().PushLifeCycleEvent(engine::LifeCycle::LowMemory);
  ASSERT_TRUE(Frames(2));
  EXPECT_LE(DifferentPixels(before, Picture()), Width * Height / 500) << "dropped GPU copies did not come back";
  if (kept > 0) {  // nothing is kept where every block goes straight to the heap (AddressSanitizer)
    EXPECT_GE(kept, std::size_t{5000} * 64);
    EXPECT_LT(engine::detail::PoolKeptBytes(), kept / 20) << "the kept object blocks were not given back";
  }

  Svc->Prefs().SetInt("SavedOnTerminating", 9);
  Rig.App().PushLifeCycleEvent(engine::LifeCycle::Terminating);
  EXPECT_FALSE(Rig.App().Frame()) << "the run went on after terminating";
  const std::optional<std::string> prefs = engine::ReadFile(Svc->Prefs().File());
  ASSERT_TRUE(prefs);
  EXPECT_NE(prefs->find("SavedOnTerminating"), std::string::npos) << *prefs;
  EXPECT_EQ(Told, (std::vector{engine::LifeCycle::LowMemory, engine::LifeCycle::Terminating}));
}

}  // namespace
