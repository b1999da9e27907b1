/*
 * Turns the recipes into audio clips and finds them again by name. Synthesize makes the set
 * through Make, keeps it for the process and adds it to a library; the lookups build names and ask
 * the audio engine's library for them. The two halves meet only in the names, so a name built here
 * must match its recipe's or the clip is not found.
 */
#include "game/audio/game_sounds.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/audio/audio_engine.h"
#include "engine/core/side_threads.h"
#include "sound_recipes.h"

namespace game {
namespace {

// Numbers start at 1, and out-of-range ones take the nearest end: with a count of 7, level 0 gives
// 1 and level 9 gives 7.
std::string Numbered(const char* stem, int n, int count) { return stem + std::to_string(std::clamp(n, 1, count)); }

// Names without a clip are skipped, so the result can be shorter than names, or empty, but holds
// no null.
std::vector<engine::AudioClipRef> Lookup(const std::vector<std::string>& names) {
  std::vector<engine::AudioClipRef> clips;
  for (const std::string& name : names)
    if (engine::AudioClipRef clip = GameSounds::Clip(name)) clips.push_back(std::move(clip));
  return clips;
}

}  // namespace

std::vector<engine::AudioClipRef> GameSounds::Make(int threads) {
  const std::vector<recipes::Recipe> all = recipes::All();
  std::vector<engine::AudioClipRef> clips(all.size());
  // The long ones (the stereo music) first, so they do not finish last on their own.
  std::vector<std::size_t> order(all.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Only the order of work changes; each clip is still stored at its recipe's own index.
  std::stable_partition(order.begin(), order.end(), [&all](std::size_t i) { return all[i].Channels == 2; });
  std::atomic<std::size_t> next{0};
  auto work = [&]() {
    // fetch_add hands each position to exactly one thread, so no two threads write the same
    // element of clips and the vector needs no lock.
    for (std::size_t k = next.fetch_add(1); k < order.size(); k = next.fetch_add(1)) {
      const recipes::Recipe& recipe = all[order[k]];
      clips[order[k]] = engine::AudioClip::Create(recipe.Name, Frequency, recipe.Channels, recipe.Make());
    }
  };
  unsigned count = threads > 0 ? static_cast<unsigned>(threads) : std::min(8u, std::thread::hardware_concurrency());
  // hardware_concurrency may return 0, which becomes 1 here; more threads than recipes would find
  // no work.
  count = std::clamp(count, 1u, static_cast<unsigned>(all.size()));
  engine::SideThreads helpers;
  // Starts at 1 because the calling thread does a share of the work too.
  for (unsigned t = 1; t < count; ++t) helpers.Start(work);
  work();
  // The helpers use this function's locals by reference, so they must end before clips is
  // returned.
  helpers.JoinAll();
  return clips;
}

std::mutex GameSounds::s_SharedMutex;
std::vector<engine::AudioClipRef> GameSounds::s_Shared;

int GameSounds::Synthesize(engine::ClipLibrary& library) {
  std::vector<engine::AudioClipRef> clips;
  {
    std::lock_guard<std::mutex> lock(s_SharedMutex);
    // Made under the lock, so a second caller arriving meanwhile waits for the finished set
    // instead of making its own.
    if (s_Shared.empty()) s_Shared = Make();
    clips = s_Shared;
  }
  // Moves from the local copy of the references, so s_Shared stays filled for the next call and
  // the library is changed outside the lock.
  for (engine::AudioClipRef& clip : clips) library.Add(std::move(clip));
  return static_cast<int>(clips.size());
}

std::vector<std::string> GameSounds::AllNames() {
  std::vector<std::string> names;
  for (const recipes::Recipe& recipe : recipes::All()) names.push_back(recipe.Name);
  return names;
}

std::vector<std::string> GameSounds::EventClipNames(SoundType type) {
  const std::string stem = SoundTypeName(type);
  int count = 1;
  if (type == SoundType::PickUp) count = 3;
  if (type == SoundType::OreDestroy) count = 2;
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(stem + std::to_string(i));
  return names;
}

std::string GameSounds::CrunchName(StrikeMaterial material, int variant) {
  return Numbered((std::string("Crunch") + StrikeMaterialName(material)).c_str(), variant, CrunchVariants);
}

std::vector<engine::AudioClipRef> GameSounds::Crunches(StrikeMaterial material) {
  std::vector<std::string> names;
  for (int v = 1; v <= CrunchVariants; ++v) names.push_back(CrunchName(material, v));
  return Lookup(names);
}

float GameSounds::CrunchPitch(float depth, std::uint32_t strike) {
  const float deep = std::clamp(depth / 150.0f, 0.0f, 1.0f);
  // A small hash of the count, spread over [-1, 1].
  std::uint32_t h = strike * 2654435761u;
  // Mixes the high bits into the low ones before the remainder is taken; the unsigned product
  // above wraps by design.
  h ^= h >> 15;
  const float jitter = static_cast<float>(h % 2001u) / 1000.0f - 1.0f;
  // At 75 m deep is 0.5, giving 0.9; strike 0 hashes to 0, so jitter is -1 and the result is 0.9 *
  // 0.97 = 0.873.
  return (1.0f - 0.2f * deep) * (1.0f + 0.03f * jitter);
}

std::string GameSounds::DigStrikeName(int level) { return Numbered("DigStrike", level, ToolLevels); }
std::string GameSounds::DigDrillName(int level) { return Numbered("DigDrill", level, ToolLevels); }
std::string GameSounds::GroundStepName(int variant) { return Numbered("StepGround", variant, StepVariants); }
std::string GameSounds::OtherStepName(int variant) { return Numbered("StepOther", variant, StepVariants); }

engine::AudioClipRef GameSounds::Clip(std::string_view name) {
  engine::AudioEngine* audio = engine::AudioEngine::TryGet();
  return audio ? audio->Clips().Find(name) : nullptr;
}

std::vector<engine::AudioClipRef> GameSounds::EventClips(SoundType type) { return Lookup(EventClipNames(type)); }
engine::AudioClipRef GameSounds::DigStrike(int level) { return Clip(DigStrikeName(level)); }
engine::AudioClipRef GameSounds::DigDrill(int level) { return Clip(DigDrillName(level)); }

std::vector<engine::AudioClipRef> GameSounds::GroundSteps() {
  std::vector<std::string> names;
  for (int v = 1; v <= StepVariants; ++v) names.push_back(GroundStepName(v));
  return Lookup(names);
}

std::vector<engine::AudioClipRef> GameSounds::OtherSteps() {
  std::vector<std::string> names;
  for (int v = 1; v <= StepVariants; ++v) names.push_back(OtherStepName(v));
  return Lookup(names);
}

std::vector<SoundGroup> GameSounds::DefaultSoundGroups() {
  std::vector<SoundGroup> groups;
  for (int t = 0; t < SoundTypeCount; ++t) {
    const auto type = static_cast<SoundType>(t);
    std::vector<engine::AudioClipRef> clips = EventClips(type);
    // Leaving out empty kinds keeps the rule that a SoundGroup has at least one clip for
    // RandomClip to pick.
    if (!clips.empty()) groups.push_back({type, std::move(clips)});
  }
  return groups;
}

engine::AudioMixer& GameSounds::Mixer() { return engine::AudioEngine::Get().Mixer(); }

}  // namespace game
