#pragma once
// File helpers. Every file the game writes goes through WriteFileAtomic: the bytes go to a
// temporary file in the same folder, are flushed to disk, and the temporary is renamed over the
// target, so a crash leaves either the old file or the new one, never half of one.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The whole file, or nothing when it cannot be read. maxBytes guards against a file that is
// far larger than anything the game writes.
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::size_t maxBytes = 256u << 20);

// Returns false (and logs) when the folder is missing or the write fails; the old file is untouched then.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

}  // namespace engine
