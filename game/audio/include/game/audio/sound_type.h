#pragma once

namespace game {

// The game's event sounds, played through AudioManager::PlaySound.
enum class SoundType : int {
  PickUp = 0,
  InventoryFull = 1,
  OreDestroy = 2,
  Sell = 3,
  Upgrade = 4,
  FindOre = 5,
  PlaceLamp = 6,
  DestroyLamp = 7,
  BatteryTips = 8,
  // The game's own cues, after the kinds above.
  OutOfReach = 9,     // the digging tool pressed with nothing in its reach
  RoofBump = 10,      // the head hit a roof going up
  BatteryEmpty = 11,  // the battery ran out (the player dies of it)
};

inline constexpr int SoundTypeCount = 12;

inline const char* SoundTypeName(SoundType type) {
  static constexpr const char* Names[SoundTypeCount] = {"PickUp",      "InventoryFull", "OreDestroy", "Sell",
                                                        "Upgrade",     "FindOre",       "PlaceLamp",  "DestroyLamp",
                                                        "BatteryTips", "OutOfReach",    "RoofBump",   "BatteryEmpty"};
  const int i = static_cast<int>(type);
  return i >= 0 && i < SoundTypeCount ? Names[i] : "Unknown";
}

}  // namespace game
