// The game's mix over a whole bot run: ten minutes of play, music, strikes, pick-ups, sales,
// purchases, alerts and blasts, rendered offline through the master bus as the device would play
// it. Nothing may come near full scale.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/audio/offline_audio_backend.h"
#include "engine/core/trace.h"
#include "game/audio/background_music.h"
#include "game/scenes/headless_game.h"
#include "temp_dir.h"

namespace {

TEST(Mix, TenMinutesOfBotPlayStayUnderMinusOneDbfs) {
  testsupport::TempDir dir;
  engine::OfflineAudioBackend* mix = nullptr;
  game::HeadlessOptions options;
  options.DataDir = dir.Path();
  options.Seed = 1;
  options.MakeAudioBackend = [&mix]() {
    auto backend = std::make_unique<engine::OfflineAudioBackend>();
    mix = backend.get();
    return backend;
  };
  std::map<std::string, int> sounds;
  int strikes = 0;
  engine::Trace::SetSink([&](const nlohmann::json& e) {
    const std::string type = e.value("type", "");
    if (type == "sound") ++sounds[e.value("name", "")];
    if (type == "dig") ++strikes;
  });
  {
    game::HeadlessGame sim(std::move(options));
    ASSERT_TRUE(sim.Start());
    ASSERT_TRUE(mix);
    game::EnsureBackgroundMusic();
    ASSERT_TRUE(sim.Console().Execute("bot").Ok);
    sim.RunFor(600.0);
    const engine::AudioLevels& levels = mix->Levels();
    EXPECT_NEAR(levels.Seconds(mix->Frequency()), 600.0, 0.1);
    EXPECT_LT(levels.PeakDecibels(), -1.0f);
    EXPECT_EQ(levels.FullScaleSamples, 0u);
    EXPECT_GT(levels.RmsDecibels(), -40.0f) << "the run is heard";
    std::printf("mix of 600 s of bot play: peak %.2f dBFS, RMS %.1f dBFS, %d strikes\n", levels.PeakDecibels(),
                levels.RmsDecibels(), strikes);
    for (const auto& [name, count] : sounds) std::printf("  %-14s %d\n", name.c_str(), count);
  }
  engine::Trace::SetSink(nullptr);
  // What the run had to carry: the layered and the loud moments.
  EXPECT_GT(strikes, 200);
  EXPECT_GT(sounds["PickUp"], 10);
  EXPECT_GT(sounds["FindOre"], 2);
  EXPECT_GT(sounds["Sell"], 2);
  EXPECT_GT(sounds["Upgrade"], 2);
}

}  // namespace
