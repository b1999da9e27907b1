#pragma once
// The localisation lookup: phrase name -> text in the current language, the name itself when
// the phrase has no text. Tables are JSON objects of phrase name to text, one file per language
// under data/lang/ ("en.json", "zh-Hans.json"). In a text, "{br}" stands for a line break.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"

namespace engine {

class Localisation {
public:
  // Loads the asset lang/<language>.json; false (and logged) when missing or broken.
  bool LoadLanguage(const std::string& language);
  // Loads a table from JSON text directly (tests, tools).
  bool LoadTable(const std::string& language, std::string_view jsonText);
  // Switches to a loaded table (false, and nothing changes, for one that is not loaded). A real
  // change raises OnLanguageChanged, after which every text on screen is looked up again.
  bool SetLanguage(const std::string& language);
  const std::string& Language() const { return m_Language; }
  Event<const std::string&> OnLanguageChanged;

  bool Has(std::string_view phrase) const;
  bool HasIn(std::string_view language, std::string_view phrase) const;
  // The loaded tables' names, and one table's phrase names (empty for an unknown table).
  std::vector<std::string> Languages() const;
  std::vector<std::string> Phrases(std::string_view language) const;
  // The text of phrase in the current language, or fallback; tokens replaced.
  std::string Get(std::string_view phrase, std::string_view fallback) const;
  std::string Get(std::string_view phrase) const { return Get(phrase, phrase); }

private:
  using Table = std::map<std::string, std::string, std::less<>>;
  std::map<std::string, Table, std::less<>> m_Tables;
  std::string m_Language = "en";
};

}  // namespace engine
