/*
 * Keeps int, float and string settings in one map in memory and stores them as a JSON file with a
 * section for each type. The constructor loads the file, setters and deletes change only the map
 * and mark it dirty, and Save writes everything out. The destructor saves if changes are still
 * pending.
 */
#include "engine/services/preferences.h"

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "engine/services/json_limits.h"

namespace engine {
namespace {
// Floats are kept as floats, so what was set reads back bit for bit.
using PrefsJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;
}  // namespace

Preferences::Preferences(std::filesystem::path file) : m_File(std::move(file)) {
  std::optional<std::string> text = ReadFile(m_File, 4u << 20);
  // Without text to read the map stays empty, and getters give their fallbacks.
  if (!text) return;
  std::string error;
  std::optional<PrefsJson> doc = ParseJsonLimited<PrefsJson>(*text, &error, 4);
  if (!doc || !doc->is_object()) {
    Log::Line("Preferences file ", m_File.string(), " is unreadable (", error.empty() ? "not an object" : error,
              "); starting from defaults");
    return;
  }
  // Skips a section that is absent or not an object. The sections share one map, so a key found in
  // two of them ends up with the value read last: "string" wins over "int".
  auto read = [&](const char* section, auto apply) {
    auto it = doc->find(section);
    if (it == doc->end() || !it->is_object()) return;
    for (auto& [key, value] : it->items()) apply(key, value);
  };
  read("int", [&](const std::string& key, const PrefsJson& v) {
    if (v.is_number_integer()) m_Values[key] = static_cast<int>(v.get<std::int64_t>());
  });
  read("float", [&](const std::string& key, const PrefsJson& v) {
    // Whole numbers count too, so 3 in this section is read as 3.0.
    if (v.is_number()) m_Values[key] = v.get<float>();
  });
  read("string", [&](const std::string& key, const PrefsJson& v) {
    if (v.is_string()) m_Values[key] = v.get<std::string>();
  });
}

Preferences::~Preferences() {
  if (m_Dirty) Save();
}

// Types are not converted: after SetFloat on a key, GetInt for it returns the fallback.
int Preferences::GetInt(std::string_view key, int fallback) const {
  auto it = m_Values.find(key);
  if (it == m_Values.end()) return fallback;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : fallback;
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
  auto it = m_Values.find(key);
  if (it == m_Values.end()) return fallback;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) const {
  auto it = m_Values.find(key);
  if (it == m_Values.end()) return std::string(fallback);
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(fallback);
}

void Preferences::SetInt(std::string_view key, int value) {
  // Replaces a value of another type as well, so a key has one type at a time.
  m_Values.insert_or_assign(std::string(key), value);
  m_Dirty = true;
}
void Preferences::SetFloat(std::string_view key, float value) {
  m_Values.insert_or_assign(std::string(key), value);
  m_Dirty = true;
}
void Preferences::SetString(std::string_view key, std::string_view value) {
  m_Values.insert_or_assign(std::string(key), std::string(value));
  m_Dirty = true;
}
bool Preferences::HasKey(std::string_view key) const { return m_Values.find(key) != m_Values.end(); }
void Preferences::DeleteKey(std::string_view key) {
  // An absent key changes nothing and so causes no save.
  if (auto it = m_Values.find(key); it != m_Values.end()) {
    m_Values.erase(it);
    m_Dirty = true;
  }
}
void Preferences::DeleteAll() {
  m_Values.clear();
  m_Dirty = true;
}

bool Preferences::Save() {
  // All three sections are written even when empty; each value's stored type picks its section,
  // which is how the type survives a reload.
  PrefsJson doc = {{"int", PrefsJson::object()}, {"float", PrefsJson::object()}, {"string", PrefsJson::object()}};
  for (const auto& [key, value] : m_Values) {
    if (const int* i = std::get_if<int>(&value))
      doc["int"][key] = *i;
    else if (const float* f = std::get_if<float>(&value))
      doc["float"][key] = *f;
    else
      doc["string"][key] = std::get<std::string>(value);
  }
  std::error_code ec;
  if (!m_File.parent_path().empty()) std::filesystem::create_directories(m_File.parent_path(), ec);
  // A failed write is logged once and retried at the next change, not every frame.
  m_Dirty = false;
  return WriteFileAtomic(m_File, doc.dump(1));
}

}  // namespace engine
