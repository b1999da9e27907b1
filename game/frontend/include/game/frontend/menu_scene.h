#pragma once
// The menu scene and the settings panel that outlives every scene.
//   RegisterMenuScene(engine)   registers "MenuUI", built from data/ui/main_menu.json
//   EnsureSettingsPanel()       builds data/ui/settings_panel.json into the persistent scene
//                               unless a settings panel is already there (both scene builders
//                               call it, so there is only ever one)
//   OpenSettingsPanel()         shows it: what the HUD's settings button and back key do
//   AttachFrontendComponent     the layouts' hook for the menu's and the settings panel's
//                               components ("MainMenuPanel", "SettingsPanel"), a UiComponentHook

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/engine.h"

namespace engine {
class GameObject;
}

namespace game {

void RegisterMenuScene(engine::Engine& engine);
void EnsureSettingsPanel();
void OpenSettingsPanel();
bool AttachFrontendComponent(engine::GameObject& object, const std::string& component, const nlohmann::json& props);

}  // namespace game
