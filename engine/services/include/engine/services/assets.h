#pragma once
// The one reader of the game's read-only assets (the data/ folder: tunables, localisation tables,
// layouts, fonts). Reads go through SDL_RWops, so the same call reads the APK's assets on Android
// and the asset folder (Paths::AssetPath) on a desktop.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The bytes of the asset at name ("tuning/tools.json"), or nothing when it is missing,
// unreadable or larger than maxBytes; *error then says why. Names are relative to the asset
// folder and may not climb out of it ("..", a leading '/').
std::optional<std::string> ReadAsset(std::string_view name, std::size_t maxBytes, std::string* error = nullptr);

// Where the asset at name is read from, for messages.
std::string AssetLocation(std::string_view name);

}  // namespace engine
