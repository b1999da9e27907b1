#pragma once
// The preferences store: int, float and string values by key, kept in one file in the data
// folder ("prefs.json"). Changes are written atomically at the end of the frame they were made
// in, and on Save() or destruction. A key holds one type; reading it as another gives the default.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/engine.h"

namespace engine {

class Preferences final : public EngineSystem {
public:
  // Reads the file when it exists. A broken file is logged and left alone until the next write.
  explicit Preferences(std::filesystem::path file);
  ~Preferences() override;

  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  bool Save();
  const std::filesystem::path& File() const { return m_File; }

  void EndFrame() override {
    if (m_Dirty) Save();
  }

private:
  using Value = std::variant<int, float, std::string>;
  std::filesystem::path m_File;
  std::map<std::string, Value, std::less<>> m_Values;
  bool m_Dirty = false;
};

}  // namespace engine
