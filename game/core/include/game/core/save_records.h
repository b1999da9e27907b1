#pragma once
// The save records and their files.
//   RoleData       the player state, "/BurrakData/CharacterData.txt"
//   OreSaveData    every ore, "/BurrakData/OreData.txt"
// A file is compact JSON (members in declaration order), DES-CBC encrypted, as Base64 text.
// Reading is strict about shape: a file that is not a record of the right shape and types, or
// names an unknown ore kind, or holds more than MaxSavedOres ores, is refused as a whole, so
// nothing starts from half a record. Values out of range are brought into range when applied.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/core/ore_type.h"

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
  glm::vec3 Position{0.0f};                 // relative to the ore manager
  glm::quat Angle{1.0f, 0.0f, 0.0f, 0.0f};  // relative to the ore manager
};

struct OreSaveData {
  std::vector<OreSave> oreSave;
};

// The compact JSON text of a record.
std::string ToJson(const RoleData& record);
std::string ToJson(const OreSaveData& record);

// The most ores a save may hold: far above what a game makes, low enough that loading them all
// stays quick. A file with more is refused.
inline constexpr std::size_t MaxSavedOres = 20000;

// A record from JSON text, or nothing with the reason in error. Text that is not a JSON object
// of the record's shape "is not a save"; values are taken as written (RoleManager::Load brings
// them into range).
std::optional<RoleData> RoleDataFromJson(std::string_view text, std::string* error = nullptr);
std::optional<OreSaveData> OreSaveDataFromJson(std::string_view text, std::string* error = nullptr);

// The JSON inside a save file's bytes (plain JSON passes through), logged.
std::string DecodeSaveText(const std::string& bytes);
// A continue's reason for refusing a file, in plain words: "the contents of OreData.txt are not
// a save", "OreData.txt: \"Money\" is not an integer".
std::string DescribeRefusal(std::string_view name, const std::string& error);

// Logs the JSON, encrypts it with the save key, creates the save folder when missing and writes
// the file atomically. False (logged) when the write failed; the old file is then untouched.
bool WriteSaveFile(const std::string& path, const std::string& json);
// The decrypted text of a save file (a file of plain JSON passes through), or nothing when it
// cannot be read. The text is logged.
std::optional<std::string> ReadSaveFile(const std::string& path, std::string* error = nullptr);

}  // namespace game
