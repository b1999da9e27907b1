#pragma once
// The game's scenes, assembled from data/: "Digging" (the game) and, when the menu is built,
// "MenuUI". Programs call RegisterGameScenes once after making the engine and its services.
// The names its objects are given (names::Player, names::SellDesk, ...) come with it.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/terrain_palette.h"
#include "game/core/ore_type.h"
#include "game/core/scene_names.h"
#include "game/scenes/tuning.h"

namespace game {

// What the scenes clone: kept alive as long as the scenes are registered.
struct GameAssets {
  Tuning Tune;
  std::array<engine::ObjectTemplate, OreTypeCount> OreTemplates;
  // The digging-tool model of each level (Tune.ToolLevels[i].ModelTemplate points here), the
  // lamp and the dynamite charge the player clones.
  std::vector<engine::ObjectTemplate> DigToolTemplates;
  engine::ObjectTemplate LampTemplate;
  engine::ObjectTemplate DynamiteTemplate;
  // How the dig site's materials look: one palette for every game, so its textures are made once.
  std::shared_ptr<const engine::TerrainPalette> TerrainPalette;
  // Each frame waits for the terrain's carving (see TerrainHost): the headless runner's runs then
  // come out the same every time.
  bool TerrainWaitsEachFrame = false;
};

// Extension points for what a test or a bench adds to the scene. Each runs at the end of the
// scene build, after every object of the game exists.
struct SceneExtensions {
  std::vector<std::function<void(engine::Scene&, GameAssets&)>> Digging;
};

std::shared_ptr<GameAssets> RegisterGameScenes(engine::Engine& engine, SceneExtensions extensions = {});

}  // namespace game
