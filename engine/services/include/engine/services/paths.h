#pragma once
// Where things live on disk.
//   PersistentDataPath  the per-application data folder: saves, preferences, the terrain, logs.
//                       A --data-dir flag (SetPersistentDataPath) wins; then BURRAK_DATA_DIR; then
//                       the platform's folder (SetPlatformDataPath: SDL's preference path); then
//                       $XDG_DATA_HOME/burrak or ~/.local/share/burrak.
//   AssetPath           the read-only data/ folder of tunables, localisation tables, layouts and
//                       fonts (read through ReadAsset). BURRAK_ASSET_DIR wins; then SetAssetPath;
//                       then a "data" folder next to the program or above it (the build copies
//                       data/ and the fonts into its tree), or share/burrak/data of an install.
//                       Empty on Android, where asset names open the APK's assets.

#include <filesystem>
#include <string>

namespace engine {

class Paths {
public:
  // Called once at start-up, by the platform layer or a command-line flag.
  static void SetPersistentDataPath(const std::filesystem::path& path);
  static void SetPlatformDataPath(const std::filesystem::path& path);
  static void SetAssetPath(const std::filesystem::path& path);

  // Without a trailing separator, so "/BurrakData/..." can be appended as text.
  static std::string PersistentDataPath();
  static std::filesystem::path AssetPath();
  static std::filesystem::path Asset(const std::string& relative) { return AssetPath() / relative; }
};

}  // namespace engine
