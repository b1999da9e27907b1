#pragma once
// The game's tunables from data/tuning/*.json: the per-level tables of the role state and the
// digging tool, the ore rules, and how far a person sees. A missing or broken file is logged and the defaults below
// stay.

#include <array>
#include <string>
#include <vector>

#include "game/core/ore_type.h"
#include "game/core/tool_level_config.h"

namespace game {

struct OreRule {
  OreType Type = OreType::Stone;
  float MinHeight = -10.0f;
  float MaxHeight = -1.0f;
  int Count = 0;
};

// The movement controller's scene values, from player.json.
struct MovementTuning {
  float WalkSpeed = 5.0f;  // units per second
  float SprintSpeed = 10.0f;
  float LookSpeed = 20.0f;    // degrees per second per unit of look input
  float JumpSpeed = 5.0f;     // upward speed of a jump's push and of the jetpack before it lifts
  float GravityScale = 2.0f;  // times the world's gravity while airborne
};

// How far a person sees an ore by the light on it, from sight.json (the renderer's light follows
// the same figures): underground without a lamp, in a placed lamp's light, under the open sky.
struct SightTuning {
  float UnlitSight = 5.0f;  // units from the eye
  float LampSight = 12.0f;
  float LampReach = 5.0f;  // a point this close to a placed lamp is in its light
  float DaySight = 40.0f;
};

struct Tuning {
  std::array<int, 7> InventoryCapacities{8, 12, 18, 25, 35, 50, 70};
  std::array<int, 7> BatteryCapacities{100, 160, 250, 380, 550, 800, 1200};
  std::array<int, 7> JetpackSpeeds{0, 3, 4, 5, 6, 7, 9};
  std::vector<ToolLevelConfig> ToolLevels;  // seven, level order
  std::array<float, OreTypeCount> OreSizes{0.6f, 0.6f, 0.55f, 0.55f, 0.5f, 0.5f, 0.45f, 0.4f};
  std::vector<OreRule> OreRules;
  MovementTuning Movement;
  SightTuning Sight;

  // Reads data/tuning under the asset folder; errors collects a line per file that could not be used.
  static Tuning Load(std::vector<std::string>* errors = nullptr);
};

}  // namespace game
