#pragma once
// The pieces of the "Digging" scene's layout: the templates the player clones, the player with
// its camera, the stations, the magma volumes, the sky and the terrain's view, and the spawn point. BuildDigging puts
// them together; the bench and the tests reuse them.

#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/scene.h"
#include "game/scenes/game_scenes.h"

namespace engine {
class Camera;
class Transform;
namespace terrain {
class VoxelTerrain;
}
}  // namespace engine

namespace game {

class RoleManager;
class ToolController;
class MoveController;

// The dig site's fixed places, around the ore field (which spans +-26 units of the centre). The
// player starts at the back of the yard between the arena's wall and the field, facing +z: the
// stations stand on both sides of the yard, their fronts to its middle, and the field lies
// straight ahead. The way between the yard and the field is its mouth, on the middle line.
namespace layout {
inline constexpr glm::vec3 SpawnPoint{0.0f, 0.0f, -34.5f};  // y: on the ground there
inline constexpr glm::vec3 SellDesk{-3.0f, 0.0f, -28.5f};
inline constexpr glm::vec3 Workbench{3.0f, 0.0f, -28.5f};
inline constexpr glm::vec3 SaveStation{-3.0f, 0.0f, -31.0f};
// Turns about y, degrees: a station's front (its local -z) faces the yard's middle line.
inline constexpr float SellDeskYaw = -90.0f;
inline constexpr float WorkbenchYaw = 90.0f;
inline constexpr float SaveStationYaw = -90.0f;
inline constexpr glm::vec3 YardMouth{0.0f, 0.0f, -26.5f};
// Where a player stands to use a station, this far in front of it.
inline constexpr float StationStandOff = 2.2f;
// The ore manager sits below the lowest valley of the surface, so every ore lies underground.
inline constexpr float OreFieldTop = -3.6f;
// The player's capsule; its origin is the capsule's centre, the eye 0.7 above it.
inline constexpr float PlayerHeight = 1.8f;
inline constexpr float PlayerRadius = 0.4f;
inline constexpr float EyeHeight = 0.7f;
}  // namespace layout

// Height of the undug ground at (x, z): the terrain kit's when the scene has one, else 0.
using GroundHeight = std::function<float(float x, float z)>;

// Fills assets' tool models (one per level, ModelTemplate of each level pointing at its own),
// the lamp and the dynamite charge, and gives the ore templates their colliders. Once, when the
// scenes are registered.
void BuildPlayerTemplates(GameAssets& assets);

struct PlayerParts {
  engine::GameObject* Player = nullptr;
  RoleManager* Role = nullptr;
  ToolController* Tools = nullptr;
  MoveController* Move = nullptr;
  engine::Camera* Camera = nullptr;
};

// The player standing at position (the capsule's centre), facing +z.
PlayerParts BuildPlayer(engine::Scene& scene, GameAssets& assets, glm::vec3 position);
// The three stations standing on the ground.
void BuildStations(engine::Scene& scene, const GroundHeight& ground);
// The spot distance in front of a station (at its height), facing it.
glm::vec3 StationFront(const engine::Transform& station, float distance = layout::StationStandOff);
// A flat plane of ground at height 0 (tag "Ground"), where the scene has no terrain kit.
engine::GameObject* BuildFlatGround(engine::Scene& scene, float halfWidth = 40.0f);
// One "Magma" trigger volume, with the glow of its cavern.
engine::GameObject* BuildMagmaVolume(engine::Scene& scene, glm::vec3 center, float radius);
// The sky, the sun, the light a person carries underground (it reads as far as the sight
// tuning's "UnlitSight") and the view that draws the voxel terrain's meshes in the palette.
void BuildSkyAndTerrainView(engine::Scene& scene, const engine::terrain::VoxelTerrain& terrain,
                            std::shared_ptr<const engine::TerrainPalette> palette, const SightTuning& sight);

}  // namespace game
