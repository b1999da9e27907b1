// burrak-bench audio [--json]: what sound costs.
//   synthesis_ms                every clip of the game made at start-up, on the machine's threads
//   synthesis_single_thread_ms  the same on one thread (what a phone with one free core would see)
//   mix_us_per_block            mixing one 10 ms block (480 frames at 48 kHz) with 32 voices of the
//                               game's clips, resampled from 44.1 kHz, on the SFX and BGM groups
//   mix_cpu_percent             that as a share of one core's real time
//   limiter_ns_per_frame        the master bus's peak limiter on a loud stereo mix, per frame
// Each is the median of several runs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_registry.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/peak_limiter.h"
#include "engine/audio/voice_mixer.h"
#include "game/audio/game_sounds.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int RunAudioBench(int argc, char** argv) {
  const bool json = bench::HasFlag(argc, argv, "--json");
  constexpr int SynthRuns = 7;
  std::vector<double> parallel, single;
  std::vector<engine::AudioClipRef> clips;
  for (int run = 0; run < SynthRuns; ++run) {
    auto t0 = Clock::now();
    clips = game::GameSounds::Make();
    auto t1 = Clock::now();
    game::GameSounds::Make(1);
    auto t2 = Clock::now();
    parallel.push_back(Ms(t0, t1));
    single.push_back(Ms(t1, t2));
  }

  // 32 voices: every clip in turn, all looping so none drops out during the measurement.
  constexpr int OutputRate = 48000;
  constexpr int BlockFrames = OutputRate / 100;
  constexpr int Voices = 32;
  engine::AudioMixer mixer;
  mixer.SetFloat("SFXVolume", -6.0f);
  engine::VoiceMixer voices(OutputRate);
  for (int v = 0; v < Voices; ++v) {
    engine::VoiceCommand play;
    play.Voice = static_cast<engine::VoiceId>(v + 1);
    play.Clip = clips[static_cast<std::size_t>(v) % clips.size()];
    play.Loop = true;
    play.Volume = 0.5f;
    play.Group = play.Clip->Channels() == 2 ? engine::MixerGroup::BGM : engine::MixerGroup::SFX;
    voices.Apply(play);
  }
  std::vector<float> out(static_cast<std::size_t>(BlockFrames) * 2);
  constexpr int BlocksPerRun = 500;
  std::vector<double> perBlockUs;
  float sink = 0.0f;
  for (int run = 0; run < 9; ++run) {
    auto t0 = Clock::now();
    for (int b = 0; b < BlocksPerRun; ++b) {
      voices.Render(out.data(), BlockFrames, mixer);
      sink += out[static_cast<std::size_t>(b) % out.size()];
    }
    auto t1 = Clock::now();
    perBlockUs.push_back(Ms(t0, t1) * 1000.0 / BlocksPerRun);
  }
  const double mixUs = Median(perBlockUs);

  // The limiter on the 32 voices' mix, which is far over full scale: it works on every frame.
  constexpr int LimiterFrames = OutputRate;
  std::vector<float> loud(static_cast<std::size_t>(LimiterFrames) * 2);
  for (int at = 0; at < LimiterFrames; at += BlockFrames) {
    voices.Render(out.data(), BlockFrames, mixer);
    std::copy(out.begin(), out.end(), loud.begin() + static_cast<std::ptrdiff_t>(at) * 2);
  }
  std::vector<double> limiterNs;
  for (int run = 0; run < 9; ++run) {
    std::vector<float> pass = loud;
    engine::PeakLimiter limiter(OutputRate);
    auto t0 = Clock::now();
    limiter.Process(pass.data(), LimiterFrames);
    auto t1 = Clock::now();
    sink += pass[static_cast<std::size_t>(run)];
    limiterNs.push_back(Ms(t0, t1) * 1e6 / LimiterFrames);
  }
  const double limiterNsPerFrame = Median(limiterNs);

  const double synthesisMs = Median(parallel);
  const double singleMs = Median(single);
  std::printf("audio: %zu clips\n", clips.size());
  std::printf("  synthesis            %7.1f ms (one thread: %.1f ms)\n", synthesisMs, singleMs);
  std::printf("  mix 10 ms, %d voices %7.1f us (%.2f %% of a core; %d voices active)\n", Voices, mixUs, mixUs / 100.0,
              voices.ActiveVoices());
  std::printf("  limiter              %7.1f ns a frame (%.2f %% of a core at %d Hz)\n", limiterNsPerFrame,
              limiterNsPerFrame * OutputRate * 1e-7, OutputRate);
  if (sink == 12345.0f) std::printf(" ");  // keeps the mixing from being optimised away
  if (json) {
    nlohmann::json result{{"clips", clips.size()},
                          {"synthesis_ms", synthesisMs},
                          {"synthesis_single_thread_ms", singleMs},
                          {"mix_voices", Voices},
                          {"mix_us_per_block", mixUs},
                          {"mix_cpu_percent", mixUs / 100.0},
                          {"limiter_ns_per_frame", limiterNsPerFrame}};
    std::printf("%s\n", result.dump().c_str());
  }
  return 0;
}

}  // namespace

BURRAK_BENCH_COMMAND("audio", RunAudioBench);
