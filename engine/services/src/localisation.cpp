/*
 * Holds one phrase table per language and looks phrases up in the table of the selected language.
 * A table has to be loaded before SetLanguage accepts its language; LoadLanguage fetches the JSON
 * from the assets and passes it to LoadTable, which can also be given text directly. Get falls
 * back to the caller's text when the language or phrase is missing.
 */
#include "engine/services/localisation.h"

#include "engine/core/log.h"
#include "engine/services/assets.h"
#include "engine/services/json_limits.h"

namespace engine {
namespace {

std::string ReplaceTokens(std::string text) {
  static constexpr std::string_view Break = "{br}";
  // The search resumes just past the inserted newline, so "a{br}{br}b" becomes a, two newlines and
  // b.
  for (std::size_t at = text.find(Break); at != std::string::npos; at = text.find(Break, at + 1))
    text.replace(at, Break.size(), "\n");
  return text;
}

}  // namespace

bool Localisation::LoadLanguage(const std::string& language) {
  std::string error;
  std::optional<std::string> text = ReadAsset("lang/" + language + ".json", 8u << 20, &error);
  if (!text) {
    Log::Line("No localisation table for '", language, "': ", error);
    return false;
  }
  return LoadTable(language, *text);
}

bool Localisation::LoadTable(const std::string& language, std::string_view jsonText) {
  std::string error;
  std::optional<nlohmann::json> doc = ParseJsonLimited(jsonText, &error, 2);
  if (!doc || !doc->is_object()) {
    Log::Line("Localisation table '", language, "' is broken: ", error.empty() ? "not an object" : error);
    return false;
  }
  // Filled apart from m_Tables, then moved in whole: a broken document leaves the earlier table as
  // it was, and a good one replaces it rather than merging.
  Table table;
  for (auto& [key, value] : doc->items())
    if (value.is_string()) table[key] = value.get<std::string>();
  m_Tables[language] = std::move(table);
  return true;
}

bool Localisation::SetLanguage(const std::string& language) {
  if (m_Tables.find(language) == m_Tables.end()) return false;
  if (language == m_Language) return true;
  // Set before the event, so listeners that call Get already see the new language.
  m_Language = language;
  OnLanguageChanged.Invoke(m_Language);
  return true;
}

bool Localisation::HasIn(std::string_view language, std::string_view phrase) const {
  auto table = m_Tables.find(language);
  return table != m_Tables.end() && table->second.find(phrase) != table->second.end();
}

std::vector<std::string> Localisation::Languages() const {
  std::vector<std::string> out;
  for (const auto& [name, table] : m_Tables) out.push_back(name);
  return out;
}

std::vector<std::string> Localisation::Phrases(std::string_view language) const {
  std::vector<std::string> out;
  auto table = m_Tables.find(language);
  if (table == m_Tables.end()) return out;
  for (const auto& [phrase, text] : table->second) out.push_back(phrase);
  return out;
}

bool Localisation::Has(std::string_view phrase) const {
  auto table = m_Tables.find(m_Language);
  return table != m_Tables.end() && table->second.find(phrase) != table->second.end();
}

std::string Localisation::Get(std::string_view phrase, std::string_view fallback) const {
  auto table = m_Tables.find(m_Language);
  if (table != m_Tables.end()) {
    auto it = table->second.find(phrase);
    if (it != table->second.end()) return ReplaceTokens(it->second);
  }
  // The fallback gets the same line breaks as table text.
  return ReplaceTokens(std::string(fallback));
}

}  // namespace engine
