/*
 * Builds the engine's service objects as one unit and publishes it through a global pointer. The
 * constructor registers four of them as engine systems and picks the starting language; the
 * destructor undoes the registration. Get needs a live instance, while TryGet returns null without
 * one.
 */
#include "engine/services/services.h"

#include <cassert>
#include <cstdlib>

#include "engine/services/device_locale.h"
#include "engine/services/paths.h"

namespace engine {
namespace {
Services* g_Services = nullptr;
}

Services::Services(Engine& engine)
    : m_Engine(engine),
      m_Timers(engine),
      m_Tweens(engine),
      m_Prefs(std::filesystem::path(Paths::PersistentDataPath()) / "prefs.json") {
  assert(!g_Services && "one set of services at a time");
  g_Services = this;
  engine.AddSystem(m_Dispatcher, SystemOrder::Dispatcher);
  engine.AddSystem(m_Timers, SystemOrder::Timers);
  engine.AddSystem(m_Tweens, SystemOrder::Tweens);
  engine.AddSystem(m_Prefs, SystemOrder::Preferences);
  m_Lang.LoadLanguage("en");
  m_Lang.LoadLanguage("zh-Hans");
  const char* lang = std::getenv("BURRAK_LANG");
  const LocaleSource* device = LocaleSource::Installed();
  // The choice is offered the environment variable, the saved preference and the device's locales,
  // and each of them may be empty.
  m_Lang.SetLanguage(ChooseLanguage(lang ? lang : "", m_Prefs.GetString(LanguageKey),
                                    device ? device->PreferredLocales() : std::vector<std::string>{}));
}

Services::~Services() {
  // The engine must let go of these members before they are destroyed along with this object.
  m_Engine.RemoveSystem(m_Dispatcher);
  m_Engine.RemoveSystem(m_Timers);
  m_Engine.RemoveSystem(m_Tweens);
  m_Engine.RemoveSystem(m_Prefs);
  if (g_Services == this) g_Services = nullptr;
}

Services& Services::Get() {
  assert(g_Services && "no services");
  return *g_Services;
}

Services* Services::TryGet() { return g_Services; }

}  // namespace engine
