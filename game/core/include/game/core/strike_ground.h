#pragma once
// What a strike of the digging tool meets, by the sound it makes: soft soil near the top, clay,
// stone, dark stone and deep rock further down, bedrock that gives nothing, and magma. The scene
// tells the tool controller what lies where; the tool plays the crunch of it (GameSounds).

namespace game {

enum class StrikeMaterial : int { Soil, Clay, Stone, DarkStone, DeepRock, Bedrock, Magma };
inline constexpr int StrikeMaterialCount = 7;

// "Soil", "Clay", ...; the clip names are made of them.
const char* StrikeMaterialName(StrikeMaterial material);

// The ground under a strike: its material and how far below the undug surface it lies (metres).
struct StrikeGround {
  StrikeMaterial Material = StrikeMaterial::Soil;
  float Depth = 0.0f;
};

}  // namespace game
