#pragma once
// The recipes of the game's synthesised clips (used by GameSounds).

#include <functional>
#include <string>
#include <vector>

namespace game::recipes {

struct Recipe {
  std::string Name;
  int Channels;  // 1, or 2 for interleaved stereo
  std::function<std::vector<float>()> Make;
};

// Every clip of the game, in a fixed order.
std::vector<Recipe> All();

}  // namespace game::recipes
