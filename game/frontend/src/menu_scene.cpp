/*
 * Builds the menu scene and the one settings panel from their JSON layouts, with
 * AttachFrontendComponent turning component names in a layout into C++ components.
 */
#include "game/frontend/menu_scene.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/event_system.h"
#include "game/frontend/main_menu_panel.h"
#include "game/frontend/settings_panel.h"
#include "game/ui/advert_overlay.h"
#include "game/ui/game_ui.h"

namespace game {
namespace {

// Does nothing when the object already has the component, so naming it twice adds it once.
template <class T>
void Add(engine::GameObject& object) {
  if (!object.GetComponent<T>()) object.AddComponent<T>();
}

}  // namespace

bool AttachFrontendComponent(engine::GameObject& object, const std::string& component, const nlohmann::json&) {
  if (component == "MainMenuPanel") {
    Add<MainMenuPanel>(object);
  } else if (component == "SettingsPanel") {
    Add<SettingsPanel>(object);
  } else {
    // False tells the caller that the name is not one of the two handled here.
    return false;
  }
  return true;
}

void EnsureSettingsPanel() {
  engine::Engine& engine = engine::Engine::Get();
  // The event system and the advert overlay are requested on every call, before the early return,
  // so they do not depend on the panel being new.
  engine::ui::EventSystem::Current();
  EnsureAdvertOverlay();
  if (engine.PersistentScene().FindObjectOfType<SettingsPanel>()) return;
  if (!BuildUiLayout(engine.PersistentScene(), "settings_panel.json", nullptr, AttachFrontendComponent))
    engine::Log::Line("The settings panel's layout could not be used; the panel has no widgets");
}

void OpenSettingsPanel() { SettingsPanel::Inst().SetActive(true); }

void RegisterMenuScene(engine::Engine& engine) {
  engine.RegisterScene("MenuUI", [](engine::Scene& scene) {
    // The panel comes first because the menu's settings button reaches it through
    // SettingsPanel::Inst().
    EnsureSettingsPanel();
    BuildUiLayout(scene, "main_menu.json", nullptr, AttachFrontendComponent);
  });
}

}  // namespace game
