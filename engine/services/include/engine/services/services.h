#pragma once
// Services: the engine services a running game uses, made once by the program (the desktop
// game, the headless runner, a test fixture) and hooked into the engine's frame loop.
// Game code reaches them as Services::Get().

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/services/dispatcher.h"
#include "engine/services/localisation.h"
#include "engine/services/preferences.h"
#include "engine/services/timers.h"
#include "engine/services/tweens.h"

namespace engine {

class Services {
public:
  // Preferences live in <persistent data folder>/prefs.json; localisation tables are read from
  // the asset folder's lang/. The language is BURRAK_LANG's when it names a table, else the
  // player's choice stored under LanguageKey, else the device's (LocaleSource).
  explicit Services(Engine& engine);
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  static Services& Get();
  static Services* TryGet();

  TimerService& Timers() { return m_Timers; }
  TweenService& Tweens() { return m_Tweens; }
  MainThreadDispatcher& Dispatcher() { return m_Dispatcher; }
  Preferences& Prefs() { return m_Prefs; }
  Localisation& Lang() { return m_Lang; }

  // The preference holding the player's language: "en", "zh-Hans" or "System" (the device's).
  static constexpr const char* LanguageKey = "Language";

private:
  Engine& m_Engine;
  TimerService m_Timers;
  TweenService m_Tweens;
  MainThreadDispatcher m_Dispatcher;
  Preferences m_Prefs;
  Localisation m_Lang;
};

}  // namespace engine
