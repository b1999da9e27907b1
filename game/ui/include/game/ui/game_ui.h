#pragma once
// The game scene's interface, assembled from data/ui/: the canvas of data/ui/game_ui.json and,
// on it in the order that file lists, the HUD, the notices, the action bar and every panel, each
// from its own layout file. Widgets get their game components from the layouts' "component"
// and "props" keys (AttachUiComponent); the scene's own references come in GameUiRefs.
//
//   BuildGameUi(scene, refs)       inside the "Digging" scene builder
//   RegisterUiCommands(console)    the runner's "click <path>", "slide <path> <value>",
//                                  "uinav <up|down|left|right|submit|cancel>", "uitext <path>"

#include <functional>
#include <memory>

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
};

void BuildGameUi(engine::Scene& scene, const GameUiRefs& refs = {});

// Builds one layout file of data/ui/ under parent (null: the scene's root), with the game's
// components attached. Returns its root, or null (logged) when the file cannot be used.
engine::GameObject* BuildUiLayout(engine::Scene& scene, const std::string& file, engine::Transform* parent = nullptr);

// The layouts' node hook: adds the game component a node names and applies its props.
void AttachUiComponent(const std::shared_ptr<const engine::ui::LayoutDocument>& document, engine::GameObject& object,
                       const nlohmann::json& node);

void RegisterUiCommands(DebugConsole& console);

// Whether one of the game scene's panels (sell, workbench, save, death, bag, recharge) is shown
// in front of the game.
bool AnyGamePanelShown();

}  // namespace game
