#include "engine/services/paths.h"

#include <cstdlib>
#include <mutex>

#ifndef BURRAK_DEFAULT_ASSET_DIR
#define BURRAK_DEFAULT_ASSET_DIR "data"
#endif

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
  return BURRAK_DEFAULT_ASSET_DIR;
}

}  // namespace engine
