#pragma once
// GameSounds: every clip the game plays, synthesised at start-up, and where to find them.
//
// Start-up (the program, once, after making the AudioEngine):
//   GameSounds::Synthesize(engine::AudioEngine::Get().Clips());
// The clips come out the same on every run (fixed seeds, no clock). Names:
//   event sounds     "PickUp1".."PickUp3", "InventoryFull1", "OreDestroy1", "OreDestroy2",
//                    "Sell1", "Upgrade1", "FindOre1", "PlaceLamp1", "DestroyLamp1", "BatteryTips1",
//                    "OutOfReach1", "RoofBump1", "BatteryEmpty1"
//   digging tool     "DigStrike1".."DigStrike7" (a tap tool's swing and clink), "DigDrill1"..
//                    "DigDrill7" (a drill, made to loop), by tool level
//   strike crunch    "CrunchSoil1", "CrunchSoil2", ... one pair per StrikeMaterial: what the
//                    struck ground gives back, played over the tool's own sound, lower the
//                    deeper the strike (CrunchPitch)
//   footsteps        "StepGround1".."StepGround4" (tag "Ground"), "StepOther1".."StepOther4"
//   jetpack          "Jetpack" (loops)
//   dynamite         "DynamiteThrow", "DynamiteFuse" (loops), "DynamiteExplode"
//   music            "MusicCalm" (stereo, loops; plays on the BGM group)
// The lookups below read AudioEngine::Get().Clips() and give null for a clip that is missing
// (no audio engine, or Synthesize not run).

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/clip_library.h"
#include "game/audio/sound_group.h"
#include "game/audio/sound_type.h"
#include "game/core/strike_ground.h"

namespace game {

class GameSounds {
public:
  GameSounds() = delete;

  static constexpr int Frequency = 44100;
  static constexpr int ToolLevels = 7;
  static constexpr int StepVariants = 4;
  static constexpr int CrunchVariants = 2;

  static constexpr const char* Jetpack = "Jetpack";
  static constexpr const char* DynamiteThrow = "DynamiteThrow";
  static constexpr const char* DynamiteFuse = "DynamiteFuse";
  static constexpr const char* DynamiteExplode = "DynamiteExplode";
  static constexpr const char* MusicCalm = "MusicCalm";

  // Makes every clip, on up to `threads` threads (0: as many as the machine has, at most 8), in
  // AllNames order. Touches nothing else, so a program may run it on a thread of its own early
  // in start-up and add the clips to the library later.
  static std::vector<engine::AudioClipRef> Make(int threads = 0);
  // Puts every clip into library (replacing clips of the same names); returns how many. The
  // clips are made by the first call in the process and shared after that (they never change),
  // so a program that starts many games (tests, the runner) makes them once.
  static int Synthesize(engine::ClipLibrary& library);
  // Every name Synthesize makes, in a fixed order.
  static std::vector<std::string> AllNames();

  static std::vector<std::string> EventClipNames(SoundType type);
  static std::string DigStrikeName(int level);  // level 1..7, clamped
  static std::string DigDrillName(int level);
  static std::string GroundStepName(int variant);  // 1..4
  static std::string OtherStepName(int variant);
  static std::string CrunchName(StrikeMaterial material, int variant);  // variant 1..2, clamped

  static engine::AudioClipRef Clip(std::string_view name);
  static std::vector<engine::AudioClipRef> EventClips(SoundType type);
  static engine::AudioClipRef DigStrike(int level);
  static engine::AudioClipRef DigDrill(int level);
  static std::vector<engine::AudioClipRef> GroundSteps();
  static std::vector<engine::AudioClipRef> OtherSteps();
  static std::vector<engine::AudioClipRef> Crunches(StrikeMaterial material);
  // The playback speed of a crunch at a depth (metres below the surface): 1 at the top, falling
  // to 0.8 at 150 m, so deeper strikes sound heavier; strike (a count) adds a small variation
  // of its own, +-3 %, so a run of strikes is not one sound repeated.
  static float CrunchPitch(float depth, std::uint32_t strike);
  // One group per sound kind with its clips, in SoundType order (kinds without clips are left out).
  static std::vector<SoundGroup> DefaultSoundGroups();

  // The game's mixer (exposed parameters "MasterVolume", "BGMVolume", "SFXVolume", in dB).
  static engine::AudioMixer& Mixer();

private:
  static std::mutex s_SharedMutex;
  static std::vector<engine::AudioClipRef> s_Shared;  // guarded by s_SharedMutex
};

}  // namespace game
