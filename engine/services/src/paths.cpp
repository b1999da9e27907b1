#include "engine/services/paths.h"

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>

#include <cstdlib>
#include <mutex>

namespace engine {
namespace {

struct PathState {
  std::mutex Mutex;
  std::filesystem::path Data;
  std::filesystem::path Platform;
  std::filesystem::path Assets;
};

PathState& State() {
  static PathState state;
  return state;
}

std::string WithoutTrailingSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// The asset folder of a build or an installed copy: "data" next to the program or in one of the
// folders above it (the build tree keeps the programs in subfolders), or share/burrak/data of an
// install prefix. Found by its localisation tables.
std::filesystem::path FindAssetsNearProgram() {
  char* base = SDL_GetBasePath();
  if (!base) return {};
  std::filesystem::path dir = base;
  SDL_free(base);
  std::error_code ec;
  for (int up = 0; up <= 4 && !dir.empty(); ++up) {
    for (const char* candidate : {"data", "share/burrak/data"}) {
      const std::filesystem::path assets = dir / candidate;
      if (std::filesystem::is_directory(assets / "lang", ec)) return assets;
    }
    const std::filesystem::path parent = dir.parent_path();
    if (parent == dir) break;
    dir = parent;
  }
  return {};
}

}  // namespace

void Paths::SetPersistentDataPath(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(State().Mutex);
  State().Data = path;
}

void Paths::SetPlatformDataPath(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(State().Mutex);
  State().Platform = path;
}

void Paths::SetAssetPath(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(State().Mutex);
  State().Assets = path;
}

std::string Paths::PersistentDataPath() {
  {
    std::lock_guard<std::mutex> lock(State().Mutex);
    if (!State().Data.empty()) return WithoutTrailingSlash(State().Data.string());
  }
  if (const char* env = std::getenv("BURRAK_DATA_DIR"); env && *env) return WithoutTrailingSlash(env);
  {
    std::lock_guard<std::mutex> lock(State().Mutex);
    if (!State().Platform.empty()) return WithoutTrailingSlash(State().Platform.string());
  }
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return WithoutTrailingSlash(xdg) + "/burrak";
  if (const char* home = std::getenv("HOME"); home && *home) return WithoutTrailingSlash(home) + "/.local/share/burrak";
  return "burrak-data";
}

std::filesystem::path Paths::AssetPath() {
  if (const char* env = std::getenv("BURRAK_ASSET_DIR"); env && *env) return env;
  std::lock_guard<std::mutex> lock(State().Mutex);
  if (!State().Assets.empty()) return State().Assets;
#ifdef __ANDROID__
  return {};  // names are opened inside the APK's assets
#else
  static const std::filesystem::path nearProgram = FindAssetsNearProgram();
  if (!nearProgram.empty()) return nearProgram;
  return "data";  // the working folder's, as a last resort
#endif
}

}  // namespace engine
