/*
 * Turns the stored language choice into a text table and back, treating a value that names neither
 * table as the system choice, so the stored key and the running language service are changed
 * together.
 */
#include "game/frontend/language_setting.h"

#include "engine/core/trace.h"
#include "engine/services/device_locale.h"
#include "engine/services/services.h"

namespace game {
namespace {

// The match is exact, so a name in another case or with a suffix counts as no table.
bool IsTable(std::string_view c) { return c == engine::EnglishTable || c == engine::ChineseTable; }

}  // namespace

std::string LanguageSetting::Choice() {
  const std::string stored = engine::Services::Get().Prefs().GetString(engine::Services::LanguageKey);
  return IsTable(stored) ? stored : std::string(engine::SystemLanguage);
}

std::string LanguageSetting::LanguageFor(std::string_view choice) {
  return IsTable(choice) ? std::string(choice) : engine::DeviceLanguage();
}

void LanguageSetting::SetChoice(std::string_view choice) {
  // The choice is normalised before it is stored: "fr" is kept as "System", and LanguageFor then
  // gives the device's language.
  const std::string stored = IsTable(choice) ? std::string(choice) : std::string(engine::SystemLanguage);
  engine::Services& services = engine::Services::Get();
  services.Prefs().SetString(engine::Services::LanguageKey, stored);
  const std::string language = LanguageFor(stored);
  services.Lang().SetLanguage(language);
  BURRAK_TRACE("language", {{"choice", stored}, {"language", services.Lang().Language()}});
}

}  // namespace game
