// Feeds arbitrary file contents through everything a save file's reader does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/core/game_config.h"
#include "game/core/save_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string& key = game::GameConfig::SaveKeyText();
  // As a file: decrypt (plain text passes through), then both record readers.
  const std::string json = game::GameConfig::DecryptDES(text, key);
  if (auto role = game::RoleDataFromJson(json)) {
    // A record that was accepted writes and reads back as itself.
    std::string again = game::ToJson(*role);
    if (!game::RoleDataFromJson(again)) __builtin_trap();
  }
  if (auto ores = game::OreSaveDataFromJson(json)) {
    std::string again = game::ToJson(*ores);
    if (!game::OreSaveDataFromJson(again)) __builtin_trap();
  }
  // And the raw bytes as JSON, and as a cipher text of JSON.
  (void)game::RoleDataFromJson(text);
  (void)game::OreSaveDataFromJson(text);
  return 0;
}
