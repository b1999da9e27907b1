#pragma once
// Names of the game scene's objects that the game and its tools look up. The "Digging" scene
// builder gives its objects these names; the interface, the autoplay, the runner's commands and
// the tests find them by the same names.

namespace game::names {

inline constexpr const char* Player = "Player";
inline constexpr const char* GameManager = "GameManager";
inline constexpr const char* OreManager = "OreManager";
inline constexpr const char* RespawnPoint = "RespawnPoint";
inline constexpr const char* TipsArrow = "TipsArrow";
inline constexpr const char* SellDesk = "SellDesk";
inline constexpr const char* Workbench = "Workbench";
inline constexpr const char* SaveStation = "SaveStation";
inline constexpr const char* Terrain = "Terrain";
inline constexpr const char* HurtFlash = "HurtFlash";

}  // namespace game::names
