#pragma once
// The physics layers of the "Digging" scene and the masks its components are given.

#include "engine/physics/physics_world.h"

namespace game::layers {

inline constexpr int Default = 0;
inline constexpr int Ground = 8;     // the terrain (tag "Ground")
inline constexpr int Ore = 9;        // ores in the world (tag "Ore")
inline constexpr int Lamp = 10;      // placed lamps (tag "Lamp")
inline constexpr int Station = 11;   // the stations (tag "Interact")
inline constexpr int Player = 12;    // the player's capsule
inline constexpr int Magma = 13;     // magma trigger volumes (tag "Magma")
inline constexpr int Dynamite = 14;  // thrown charges

// What the aim ray and the ore line-of-sight test hit: ground, lamps, stations and plain solids.
// Not the ores (the sight test aims inside the ore itself) and not the player.
inline constexpr engine::LayerMask AimMask =
    engine::LayerBit(Default) | engine::LayerBit(Ground) | engine::LayerBit(Lamp) | engine::LayerBit(Station);
inline constexpr engine::LayerMask OreMask = engine::LayerBit(Ore);
// A charge's downward probe finds the terrain; its blast removes ores and placed lamps.
inline constexpr engine::LayerMask DynamiteGroundMask = engine::LayerBit(Ground);
inline constexpr engine::LayerMask DynamiteDestroyMask = engine::LayerBit(Ore) | engine::LayerBit(Lamp);

}  // namespace game::layers
