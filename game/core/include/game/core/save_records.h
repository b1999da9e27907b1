#pragma once
// The save records and their files.
//   RoleData       the player state, "/BurrakData/CharacterData.txt"
//   OreSaveData    every ore, "/BurrakData/OreData.txt"
// A file is compact JSON (members in declaration order), DES-CBC encrypted, as Base64 text.
// Reading is strict: a file that is not Base64 of the cipher, or not a record of the right shape
// and types, or holds values the game cannot use (a level outside 1-7, an unknown ore kind), is
// refused as a whole, so nothing starts from half a record.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/world/ore_type.h"

namespace game {

struct RoleData {
  int ShovelLevel = 1;
  int InventroyLevel = 1;  // spelled so in the file
  int BatteryLevel = 1;
  int JetPackLevel = 1;
  float CurrentBattery = 0.0f;
  float CurrentHP = 0.0f;
  int Money = 0;
  int DynamiteCount = 0;
  int LampCount = 0;
};

struct OreSave {
  OreType Type = OreType::Stone;  // written as "OreType", its integer value
  bool IsPickUp = false;
  glm::vec3 Position{0.0f};                     // relative to the ore manager
  glm::quat Angle{1.0f, 0.0f, 0.0f, 0.0f};      // relative to the ore manager
};

struct OreSaveData {
  std::vector<OreSave> oreSave;
};

// The compact JSON text of a record.
std::string ToJson(const RoleData& record);
std::string ToJson(const OreSaveData& record);

// A record from JSON text, or nothing with the reason in error.
std::optional<RoleData> RoleDataFromJson(std::string_view text, std::string* error = nullptr);
std::optional<OreSaveData> OreSaveDataFromJson(std::string_view text, std::string* error = nullptr);

// Logs the JSON, encrypts it with the save key, creates the save folder when missing and writes
// the file atomically. False (logged) when the write failed; the old file is then untouched.
bool WriteSaveFile(const std::string& path, const std::string& json);
// The decrypted text of a save file (a file of plain JSON passes through), or nothing when it
// cannot be read. The text is logged.
std::optional<std::string> ReadSaveFile(const std::string& path, std::string* error = nullptr);

}  // namespace game
