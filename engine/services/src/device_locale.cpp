#include "engine/services/device_locale.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

LocaleSource* g_Source = nullptr;

// "zh_Hans-CN" -> {"zh", "hans", "cn"}: lower case, split at '-' and '_'; "@..." and ".UTF-8"
// tails (POSIX locale names) dropped.
std::vector<std::string> Parts(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  std::vector<std::string> parts(1);
  for (char c : locale) {
    if (c == '-' || c == '_') {
      parts.emplace_back();
      continue;
    }
    parts.back().push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return parts;
}

// The table a single locale asks for, or empty when the game has none for it.
std::string TableFor(std::string_view locale) {
  const std::vector<std::string> parts = Parts(locale);
  const std::string& language = parts[0];
  if (language == "en") return std::string(EnglishTable);
  if (language != "zh") return {};
  // Chinese: Simplified unless the script or the region says Traditional.
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (p == "hans") return std::string(ChineseTable);
    if (p == "hant" || p == "tw" || p == "hk" || p == "mo") return {};
  }
  return std::string(ChineseTable);
}

bool IsTable(std::string_view name) { return name == EnglishTable || name == ChineseTable; }

}  // namespace

LocaleSource* LocaleSource::Installed() { return g_Source; }
void LocaleSource::Install(LocaleSource* source) { g_Source = source; }

std::string TableForLocales(const std::vector<std::string>& locales) {
  for (const std::string& locale : locales)
    if (std::string table = TableFor(locale); !table.empty()) return table;
  return std::string(EnglishTable);
}

std::string DeviceLanguage() {
  const LocaleSource* source = LocaleSource::Installed();
  return TableForLocales(source ? source->PreferredLocales() : std::vector<std::string>{});
}

std::string ChooseLanguage(std::string_view envOverride, std::string_view stored,
                           const std::vector<std::string>& deviceLocales) {
  if (IsTable(envOverride)) return std::string(envOverride);
  if (IsTable(stored)) return std::string(stored);
  return TableForLocales(deviceLocales);
}

}  // namespace engine
