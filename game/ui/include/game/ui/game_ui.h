#pragma once
// The game scene's interface, assembled from data/ui/: the canvas of data/ui/game_ui.json and,
// on it in the order that file lists, the HUD, the notices, the action bar and every panel, each
// from its own layout file. Widgets get their game components from the layouts' "component"
// and "props" keys (AttachUiComponent); the scene's own references come in GameUiRefs. The
// layers above (the menu, the settings panel) build their layouts here too and add their own
// components through a UiComponentHook.
//
//   BuildGameUi(scene, refs)       inside the "Digging" scene builder, after the settings panel
//                                  is made (EnsureSettingsPanel)
//   RegisterUiCommands(console)    the runner's "click <path>", "slide <path> <value>",
//                                  "uinav <up|down|left|right|submit|cancel>", "uitext <path>"

#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/scene.h"

namespace engine {
class InputKit;
}
namespace engine::ui {
class LayoutDocument;
}

namespace game {

class DebugConsole;

struct GameUiRefs {
  engine::GameObject* RespawnPoint = nullptr;  // the death panel's respawn point
  engine::GameObject* MarkerTarget = nullptr;  // what the HUD's marker points at
  // The player camera's projection of a world point into viewport coordinates (x, y 0..1,
  // z depth, negative behind); without it the marker stays hidden.
  std::function<glm::vec3(const glm::vec3&)> ViewportProjection = {};
  engine::InputKit* Input = nullptr;  // the touch controls the action bar shows and hides
  // What the HUD's settings button and the back key (with no panel open) do: open the settings.
  std::function<void()> OpenSettings = {};
};

void BuildGameUi(engine::Scene& scene, const GameUiRefs& refs = {});

// Adds a component the interface itself does not know (the menu's, the settings panel's) to a
// layout node: given the node's object, its "component" name and its "props" (an object, maybe
// empty). Returns whether it knew the name.
using UiComponentHook =
    std::function<bool(engine::GameObject& object, const std::string& component, const nlohmann::json& props)>;

// Builds one layout file of data/ui/ under parent (null: the scene's root), with the game's
// components attached (and, for the names the interface does not know, those of more). Returns
// its root, or null (logged) when the file cannot be used.
engine::GameObject* BuildUiLayout(engine::Scene& scene, const std::string& file, engine::Transform* parent = nullptr,
                                  const UiComponentHook& more = {});

// The layouts' node hook: adds the game component a node names and applies its props; a name
// the interface does not know goes to more, and is logged when more does not know it either.
void AttachUiComponent(const std::shared_ptr<const engine::ui::LayoutDocument>& document, engine::GameObject& object,
                       const nlohmann::json& node, const UiComponentHook& more = {});

void RegisterUiCommands(DebugConsole& console);

// Whether one of the game scene's panels (sell, workbench, save, death, bag, recharge) is shown
// in front of the game.
bool AnyGamePanelShown();

}  // namespace game
