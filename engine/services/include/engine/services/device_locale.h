#pragma once
// The device's language, and which of the game's tables serves it.
//
//   LocaleSource                  what the device prefers, most wanted first ("zh-CN", "en-GB");
//                                 the platform layer installs the real one (SDL's preferred
//                                 locales, which on a phone are the phone's), tests their own
//   TableForLocales(locales)      the table a list of locales asks for: the first Simplified
//                                 Chinese or English entry decides ("zh", "zh-CN", "zh-SG",
//                                 "zh-Hans..." -> "zh-Hans"; "en..." -> "en"); other languages,
//                                 Traditional Chinese among them, are passed over; nothing -> "en"
//   ChooseLanguage(...)           the language a run starts in: the BURRAK_LANG override, else
//                                 the player's stored choice, else the device's

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LocaleSource {
public:
  virtual ~LocaleSource() = default;
  // Called on the main thread when the language is chosen (start-up, "System" picked).
  virtual std::vector<std::string> PreferredLocales() const = 0;

  // The source in use, or null (no device to ask: the headless runner, tests).
  static LocaleSource* Installed();
  static void Install(LocaleSource* source);
};

// The tables the game ships.
inline constexpr std::string_view EnglishTable = "en";
inline constexpr std::string_view ChineseTable = "zh-Hans";
// The stored choice that follows the device.
inline constexpr std::string_view SystemLanguage = "System";

std::string TableForLocales(const std::vector<std::string>& locales);
// The device's table through the installed source ("en" without one).
std::string DeviceLanguage();
// envOverride: BURRAK_LANG's value (empty when unset); stored: the "Language" preference ("en",
// "zh-Hans", "System" or empty). An override or a stored name that is no table is ignored.
std::string ChooseLanguage(std::string_view envOverride, std::string_view stored,
                           const std::vector<std::string>& deviceLocales);

}  // namespace engine
