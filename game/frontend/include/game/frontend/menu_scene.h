#pragma once
// The menu scene and the settings panel that outlives every scene.
//   RegisterMenuScene(engine)   registers "MenuUI", built from data/ui/main_menu.json
//   EnsureSettingsPanel()       builds data/ui/settings_panel.json into the persistent scene
//                               unless a settings panel is already there (both scene builders
//                               call it, so there is only ever one)

#include "engine/core/engine.h"

namespace game {

void RegisterMenuScene(engine::Engine& engine);
void EnsureSettingsPanel();

}  // namespace game
