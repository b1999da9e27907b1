#pragma once
// GameConfig: what many parts of the game share. No instances.
//   constants      touch-control names, scene tags
//   tables         OrePrices, RechargeReward, RechargePrice, SaveIv (the save cipher's IV)
//   settings       MasterVolume, BGMVolume, SFXVolume, Sensitivity (preference-backed, read once)
//   flags          IsContinue, IsInGame (carry the menu's choice into the game scene)
//   helpers        GetLean, RandomItem, LinearToDecibel
//   save files     CharacterPath, OreSavePath, HasSave, EncryptDES, DecryptDES

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "game/core/ore_type.h"

namespace game {

class GameConfig {
public:
  GameConfig() = delete;

  static constexpr const char* InputTouchPad = "TouchPad";
  static constexpr const char* InputDynamite = "Dynamite";
  static constexpr const char* InputLamp = "Lamp";
  static constexpr const char* InputInteract = "Interact";
  static constexpr const char* InputShoot = "Shoot";

  static constexpr const char* TagOre = "Ore";
  static constexpr const char* TagGround = "Ground";
  static constexpr const char* TagMagma = "Magma";
  static constexpr const char* TagLamp = "Lamp";
  static constexpr const char* TagInteract = "Interact";

  static constexpr std::array<int, OreTypeCount> OrePrices{1, 2, 5, 10, 20, 50, 100, 250};
  static constexpr std::array<int, 4> RechargeReward{50, 500, 1000, 2000};
  static constexpr std::array<float, 4> RechargePrice{0.0f, 1.99f, 2.99f, 3.99f};
  // The save cipher's initialisation vector (the build setting BURRAK_SAVE_IV).
  static const std::array<std::uint8_t, 8>& SaveIv();
  // The same vector under the name of the game's constants table.
  static const std::array<std::uint8_t, 8>& Keys() { return SaveIv(); }
  // The save cipher's key text (a build setting).
  static const std::string& SaveKeyText();

  static int OrePrice(OreType type) { return OrePrices[static_cast<std::size_t>(type)]; }

  // Preference-backed settings, linear 0..1 for the volumes. Read from the store at most once per run.
  static float MasterVolume();
  static void SetMasterVolume(float value);
  static float BGMVolume();
  static void SetBGMVolume(float value);
  static float SFXVolume();
  static void SetSFXVolume(float value);
  static float Sensitivity();
  static void SetSensitivity(float value);
  // Forgets the cached settings, as a program restart would (the runner and tests recreate services).
  static void ResetSettingsCache();

  static bool IsContinue;
  static bool IsInGame;

  // The localised text of a phrase, the phrase name when it has none.
  static std::string GetLean(std::string_view key);

  template <class T, std::size_t N>
  static const T& RandomItem(const std::array<T, N>& items) {
    return items[static_cast<std::size_t>(engine::Engine::Get().Rand().Range(0, static_cast<int>(N)))];
  }
  template <class T>
  static const T& RandomItem(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(engine::Engine::Get().Rand().Range(0, static_cast<int>(items.size())))];
  }

  // 20 * log10(v); -144 for exactly 0.
  static float LinearToDecibel(float linearVolume);

  // Save files (under the persistent data folder).
  static std::string CharacterPath();
  static std::string OreSavePath();
  static bool HasSave();
  // DES-CBC, PKCS#7, Base64. Both return their input unchanged on any failure.
  static std::string EncryptDES(const std::string& encryptString, const std::string& encryptKey);
  static std::string DecryptDES(const std::string& decryptString, const std::string& decryptKey);
};

}  // namespace game
