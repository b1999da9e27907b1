#pragma once
// LanguageSetting: the player's language choice, kept in the preferences ("Language") and changed
// from the settings panel.
//   Choice()          "en", "zh-Hans" or "System" (the device's language; also what an absent or
//                     unknown stored value means)
//   SetChoice(c)      stores the choice and switches the game to it at once: every text on
//                     screen is looked up again (no restart)
//   LanguageFor(c)    the table a choice stands for ("System": the device's, via LocaleSource)
// The language a run starts in is chosen where the services are made (BURRAK_LANG first).

#include <string>
#include <string_view>

namespace game {

class LanguageSetting {
public:
  LanguageSetting() = delete;

  static std::string Choice();
  static void SetChoice(std::string_view choice);
  static std::string LanguageFor(std::string_view choice);
};

}  // namespace game
