/*
 * Loads a named asset whole into memory through SDL, whether it sits in a folder or inside an APK.
 * The name is joined to the asset root, refused if it could climb out, then read in chunks under a
 * byte cap. Failures return nothing, with the reason in error if the caller passed one.
 */
#include "engine/services/assets.h"

#include <SDL_error.h>
#include <SDL_rwops.h>

#include <cstdint>

#include "engine/services/paths.h"

namespace engine {
namespace {

// Splits at both kinds of slash and refuses a part that is exactly "..", so "lang/../x" fails
// while "a..b" passes.
bool StaysInside(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  std::size_t at = 0;
  while (at <= name.size()) {
    std::size_t end = name.find_first_of("/\\", at);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(at, end - at) == "..") return false;
    at = end + 1;
  }
  return true;
}

}  // namespace

std::string AssetLocation(std::string_view name) {
  const std::filesystem::path root = Paths::AssetPath();
  if (root.empty()) return std::string(name);  // Android: a path inside the APK's assets
  return (root / std::string(name)).string();
}

std::optional<std::string> ReadAsset(std::string_view name, std::size_t maxBytes, std::string* error) {
  const std::string where = AssetLocation(name);
  if (!StaysInside(name)) {
    if (error) *error = where + ": not a name inside the asset folder";
    return std::nullopt;
  }
  SDL_RWops* rw = SDL_RWFromFile(where.c_str(), "rb");
  if (!rw) {
    if (error) *error = where + ": " + SDL_GetError();
    return std::nullopt;
  }
  std::string bytes;
  const Sint64 size = SDL_RWsize(rw);  // -1 when the stream cannot tell
  if (size > 0 && static_cast<std::uint64_t>(size) <= maxBytes) bytes.reserve(static_cast<std::size_t>(size));
  char chunk[16384];
  bool tooLarge = false;
  for (;;) {
    const std::size_t n = SDL_RWread(rw, chunk, 1, sizeof chunk);
    if (n == 0) break;
    // Tested before appending, so bytes stays within maxBytes even when the size was unknown.
    if (bytes.size() + n > maxBytes) {
      tooLarge = true;
      break;
    }
    bytes.append(chunk, n);
  }
  SDL_RWclose(rw);
  // SDL_RWread returns 0 at the end and on an error alike; the size, when known, tells them apart.
  if (!tooLarge && size >= 0 && bytes.size() != static_cast<std::uint64_t>(size)) {
    if (error) *error = where + ": read stopped early";
    return std::nullopt;
  }
  if (tooLarge) {
    if (error) *error = where + ": larger than " + std::to_string(maxBytes) + " bytes";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace engine
