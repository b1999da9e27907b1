// How loud each of the game's sounds is heard, at the volumes the game plays them with, through
// the master bus (voices, groups, limiter) every way of hearing the game renders through. The
// figures it prints are the mix's table: ctest -R MixLevels -V.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio_fixture.h"
#include "engine/audio/mixer_stream.h"
#include "game/audio/background_music.h"
#include "game/audio/game_sounds.h"

namespace {

using engine::AudioClipRef;
using game::GameSounds;
using game::SoundType;
using game::StrikeMaterial;

constexpr int Rate = 48000;

struct Voice {
  AudioClipRef Clip;
  float Pitch = 1.0f;
  engine::MixerGroup Group = engine::MixerGroup::SFX;
  float Volume = 1.0f;
};

struct Levels {
  float PeakDb = -180.0f;
  float LoudestDb = -180.0f;  // RMS of the loudest 300 ms (the whole, if shorter)
  float RawPeak = 0.0f;       // the voices' sum before the master bus
};

float Db(double linear) { return linear > 1e-9 ? static_cast<float>(20.0 * std::log10(linear)) : -180.0f; }

// Plays the voices together from the start for seconds and measures what is heard.
Levels Measure(const std::vector<Voice>& voices, float seconds) {
  engine::AudioMixer mixer;
  std::vector<engine::VoiceCommand> play;
  for (std::size_t i = 0; i < voices.size(); ++i) {
    engine::VoiceCommand c;
    c.Voice = static_cast<engine::VoiceId>(i + 1);
    c.Clip = voices[i].Clip;
    c.Pitch = voices[i].Pitch;
    c.Group = voices[i].Group;
    c.Volume = voices[i].Volume;
    c.Loop = c.Clip->Channels() == 2;  // the music
    play.push_back(c);
  }
  const auto frames = static_cast<int>(seconds * Rate);
  std::vector<float> raw(static_cast<std::size_t>(frames) * 2);
  engine::VoiceMixer sum(Rate);
  for (const engine::VoiceCommand& c : play) sum.Apply(c);
  sum.Render(raw.data(), frames, mixer);
  std::vector<float> heard(raw.size());
  engine::MixerStream stream(mixer, Rate);
  stream.Submit(play);
  stream.Render(heard.data(), frames);

  Levels l;
  for (float x : raw) l.RawPeak = std::max(l.RawPeak, std::fabs(x));
  float peak = 0.0f;
  for (float x : heard) peak = std::max(peak, std::fabs(x));
  l.PeakDb = Db(peak);
  const int window = std::min(frames, Rate * 3 / 10);
  const int hop = Rate / 100;
  double loudest = 0.0;
  for (int at = 0; at + window <= frames; at += hop) {
    double energy = 0.0;
    for (int i = 2 * at; i < 2 * (at + window); ++i) energy += static_cast<double>(heard[i]) * heard[i];
    loudest = std::max(loudest, energy / (2.0 * window));
  }
  l.LoudestDb = Db(std::sqrt(loudest));
  return l;
}

class MixLevelsTest : public audiotest::AudioFixture {
protected:
  static void SetUpTestSuite() { s_Clips = GameSounds::Make(); }
  static void TearDownTestSuite() { s_Clips.clear(); }
  void SetUp() override {
    for (const AudioClipRef& clip : s_Clips) Audio.Clips().Add(clip);
  }
  static Voice Sfx(const std::string& name, float pitch = 1.0f) { return {GameSounds::Clip(name), pitch}; }
  static Voice Event(SoundType type) { return Sfx(GameSounds::EventClipNames(type).front()); }
  static inline std::vector<AudioClipRef> s_Clips;
};

TEST_F(MixLevelsTest, TheMixHasItsOrder) {
  const Voice music{GameSounds::Clip(GameSounds::MusicCalm), 1.0f, engine::MixerGroup::BGM,
                    game::BackgroundMusic{}.Volume};
  ASSERT_TRUE(music.Clip);
  struct Row {
    std::string Name;
    std::vector<Voice> Voices;
    float Seconds;
    Levels L;
    float Over = 6.0f;  // dB over the music it must be heard at
  };
  std::vector<Row> strikes;
  for (int m = 0; m < game::StrikeMaterialCount; ++m) {
    const auto material = static_cast<StrikeMaterial>(m);
    for (const auto& [level, depth] : {std::pair{1, 0.0f}, std::pair{4, 60.0f}, std::pair{7, 150.0f}})
      strikes.push_back({std::string("strike ") + game::StrikeMaterialName(material) + " L" + std::to_string(level) +
                             " " + std::to_string(static_cast<int>(depth)) + " m",
                         {Sfx(GameSounds::DigStrikeName(level)),
                          Sfx(GameSounds::CrunchName(material, 1), GameSounds::CrunchPitch(depth, 0))},
                         0.4f,
                         {}});
  }
  std::vector<Row> events{
      {"pick-up", {Event(SoundType::PickUp)}, 0.4f, {}},
      {"pick-up + new kind", {Event(SoundType::PickUp), Event(SoundType::FindOre)}, 1.4f, {}},
      {"sale", {Event(SoundType::Sell)}, 1.0f, {}},
      {"purchase", {Event(SoundType::Upgrade)}, 1.0f, {}},
      {"alert: bag full", {Event(SoundType::InventoryFull)}, 0.5f, {}},
      {"alert: ore lost, bag full", {Event(SoundType::OreDestroy)}, 0.5f, {}},
      {"alert: battery low", {Event(SoundType::BatteryTips)}, 0.5f, {}},
      {"alert: battery flat", {Event(SoundType::BatteryEmpty)}, 0.9f, {}},
      {"alert: out of reach", {Event(SoundType::OutOfReach)}, 0.3f, {}},
      {"roof bump", {Event(SoundType::RoofBump)}, 0.5f, {}},
      {"lamp placed", {Event(SoundType::PlaceLamp)}, 0.4f, {}},
      {"drill (loop)", {Sfx(GameSounds::DigDrillName(5))}, 1.0f, {}},
      {"jetpack (loop)", {Sfx(GameSounds::Jetpack)}, 2.0f, {}},
      {"fuse (loop)", {Sfx(GameSounds::DynamiteFuse)}, 1.5f, {}},
      {"footstep", {Sfx(GameSounds::GroundStepName(1))}, 0.25f, {}, 2.0f},
  };
  Row blast{"blast", {Sfx(GameSounds::DynamiteExplode)}, 1.9f, {}};
  Row alone{"music alone", {music}, 25.6f, {}};
  for (Row* r : {&blast, &alone}) r->L = Measure(r->Voices, r->Seconds);
  for (Row& r : strikes) r.L = Measure(r.Voices, r.Seconds);
  for (Row& r : events) r.L = Measure(r.Voices, r.Seconds);
  // The music's loudest 300 ms, the level a sound has to rise over.
  const float musicDb = alone.L.LoudestDb;

  std::printf("%-34s %9s %12s %9s\n", "sound, at the game's volumes", "peak dB", "loudest RMS", "raw peak");
  auto print = [](const Row& r) {
    std::printf("%-34s %9.1f %12.1f %9.2f\n", r.Name.c_str(), r.L.PeakDb, r.L.LoudestDb, r.L.RawPeak);
  };
  print(alone);
  for (const Row& r : strikes) print(r);
  for (const Row& r : events) print(r);
  print(blast);

  for (const Row& r : strikes) {
    EXPECT_GE(r.L.LoudestDb, musicDb + 10.0f) << r.Name << " sits clearly over the music";
    EXPECT_LT(r.L.RawPeak, 0.89f) << r.Name << " needs no limiting";
  }
  for (const Row& r : events) {
    EXPECT_LT(r.L.PeakDb, -1.0f) << r.Name;
    EXPECT_LT(r.L.RawPeak, 0.89f) << r.Name << ", layered or not, fits under -1 dBFS before the limiter";
    EXPECT_GE(r.L.LoudestDb, musicDb + r.Over) << r.Name << " is heard over the music";
    EXPECT_LE(r.L.LoudestDb, blast.L.LoudestDb - 5.0f) << r.Name << " is well under the blast";
  }
  for (const Row& r : strikes) EXPECT_LE(r.L.LoudestDb, blast.L.LoudestDb - 5.0f) << r.Name;
  EXPECT_LT(blast.L.PeakDb, -1.0f);
}

}  // namespace
