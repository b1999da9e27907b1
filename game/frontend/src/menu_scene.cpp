#include "game/frontend/menu_scene.h"

#include "engine/core/log.h"
#include "engine/ui/event_system.h"
#include "game/frontend/settings_panel.h"
#include "game/ui/advert_overlay.h"
#include "game/ui/game_ui.h"

namespace game {

void EnsureSettingsPanel() {
  engine::Engine& engine = engine::Engine::Get();
  engine::ui::EventSystem::Current();
  EnsureAdvertOverlay();
  if (engine.PersistentScene().FindObjectOfType<SettingsPanel>()) return;
  if (!BuildUiLayout(engine.PersistentScene(), "settings_panel.json"))
    engine::Log::Line("The settings panel's layout could not be used; the panel has no widgets");
}

void RegisterMenuScene(engine::Engine& engine) {
  engine.RegisterScene("MenuUI", [](engine::Scene& scene) {
    EnsureSettingsPanel();
    BuildUiLayout(scene, "main_menu.json");
  });
}

}  // namespace game
