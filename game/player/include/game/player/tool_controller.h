#pragma once
// ToolController: the player's hands, on the player object, run once per frame. Each frame it
// casts the aim ray from the screen centre, remembers the last ground point, moves the lamp
// preview, finds a placed lamp or a station under the aim, shows the "Interact" button, switches
// the held item on "Dynamite" and "Lamp", and carries out "Shoot" for the held item: a strike or a
// drill into the terrain (with the level's battery cost), a lamp placed, a charge thrown, a placed
// lamp removed, an ore picked up. It also runs the HUD's auto-dig perk (the dig modes come
// through m_Hud). The role state drives it as its RoleTools.
//   SetToolLevel(level)   replaces the digging-tool model (role state: new game, load, upgrade)
//   InitButtons()         binds the touch buttons and takes the digging tool in hand
//   CurrentTool           the held item; the setter switches (TakeDigTool: the role state's upgrade)
//   Death()               stops a drill's sound
// Battery, counts, the bag and the death flag belong to the role state; the strike cadence and
// the terrain request to the DigTool. Main thread only.

#include <functional>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"
#include "engine/terrain/terrain_api.h"
#include "game/core/role_links.h"
#include "game/core/strike_ground.h"
#include "game/player/player_hud.h"
#include "game/player/tool_type.h"

namespace engine {
class Camera;
class GameObject;
class Transform;
struct Ray;
}  // namespace engine

namespace game {

class DigTool;
class LampObj;
class RoleManager;

class ToolController final : public engine::Component, public RoleTools {
public:
  // Set in the scene.
  RoleManager* m_Role = nullptr;
  engine::Ref<engine::Camera> m_Camera;
  engine::LayerMask m_AimMask = 0;  // the aim ray and the ore line-of-sight test
  engine::LayerMask m_OreMask = 0;  // the ore pick-up ray
  engine::terrain::TerrainMaster* m_TerrainRuntime = nullptr;
  engine::Ref<engine::GameObject> m_ShootPressMarker;
  engine::Ref<engine::Transform> m_ToolHolder;
  engine::Ref<engine::GameObject> m_HandDynamite;  // its world position is where a charge leaves the hand
  const engine::ObjectTemplate* m_DynamiteTemplate = nullptr;
  const engine::ObjectTemplate* m_LampTemplate = nullptr;
  PlayerHud* m_Hud = nullptr;  // the dig modes the auto-dig perk and continuous digging follow
  // What the ground is at a world point, for the sound of a strike there (none: strikes crunch
  // as soil at the top).
  std::function<StrikeGround(glm::vec3)> m_StrikeGround;

  // Called by the role state: level 1 on a new game, the saved level on a load, the raised level
  // on a shovel upgrade. Discards the current model and clones the level's one under the holder.
  void SetToolLevel(int toolLevel) override;
  // Called by the role state at the end of a new game and of a load, after SetToolLevel.
  void InitButtons() override;
  // Called by the role state's Death.
  void Death() override;
  // Called by the role state on a shovel upgrade: SetCurrentTool(ToolType::BurrakTool).
  void TakeDigTool() override { SetCurrentTool(ToolType::BurrakTool); }
  bool IsDeath() const;

  ToolType CurrentTool() const { return m_CurrentTool; }
  // Leaves the held item and takes the new one (not compared with the old one).
  void SetCurrentTool(ToolType tool);

  // The ore pick-up attempt along ray (the per-frame update's). True when an ore lay on the ray
  // within the tool's reach, whether or not it could be taken.
  bool TryPickUpOre(const engine::Ray& ray);

  void Update() override;

  // For the HUD, the bot and tests.
  DigTool* CurrentDigTool() const { return m_DigTool.Get(); }
  LampObj* LampPreview() const { return m_LampPreview.Get(); }
  glm::vec3 LastGroundPoint() const { return m_LastGroundPoint; }
  int ToolLevel() const { return m_ToolLevel; }
  bool IsDigSoundPlaying() const;
  // What the aim ray of the last update hit.
  struct AimResult {
    bool Hit = false;
    bool Ground = false;  // the hit collider carries the tag "Ground"
    glm::vec3 Point{0.0f};
    glm::vec3 Normal{0.0f, 1.0f, 0.0f};
    float Distance = 0.0f;
    engine::Ref<engine::GameObject> Object;
  };
  const AimResult& LastAim() const { return m_LastAim; }
  // A strike met bedrock, which no tool digs, within the last `seconds` of game time.
  bool StruckBedrockWithin(double seconds) const;
  // The aim ray from the camera through the screen centre.
  engine::Ray AimRay() const;
  float AimDistance() const;

private:
  void DigBurst(glm::vec3 direction);
  glm::vec3 HeadRoom(const DigTool& dig) const;
  void DigOnce();
  // Puts the lamp preview where a Shoot press would place it for this aim, or hides it where
  // there is no such spot; true when there is one.
  bool PlaceLampPreview(const std::optional<engine::RaycastHit>& hit);
  // Whether a held drill bites ground at this distance along the aim: within its bore depth past
  // the face this held stretch began on.
  bool DrillMayBite(const DigTool& dig, glm::vec3 direction, float distance);
  void StopDigSound();
  // The digging tool pressed with nothing in its reach: the cue, at most one a MissCueGap.
  void SwingAtNothing();
  float FeetHeight() const;  // where chips knocked loose come to rest

  engine::Ref<DigTool> m_DigTool;
  engine::Ref<LampObj> m_LampPreview;
  ToolType m_CurrentTool = ToolType::BurrakTool;
  glm::vec3 m_LastGroundPoint{0.0f};
  int m_ToolLevel = 0;
  bool m_Drilling = false;    // the drill bit the ground last frame
  double m_MissCueAt = -1.0;  // game time of the last swing-at-nothing cue
  double m_BedrockAt = -1.0;  // game time of the last strike on bedrock
  // The held stretch of drilling: where the aim pointed when it began, and how far it may bite.
  static constexpr float BoreTurnCos = 0.985f;  // about 10 degrees
  // A lamp stands on ground facing up at least this much (about 50 degrees of slope at most);
  // aimed at a wall it drops to the floor from this far out of it, within this far down.
  static constexpr float LampStandCos = 0.64f;
  static constexpr float LampWallGap = 0.3f;
  static constexpr float LampDropReach = 4.0f;
  bool m_BoreActive = false;
  glm::vec3 m_BoreDirection{0.0f};
  float m_BoreLimit = 0.0f;
  AimResult m_LastAim;
};

}  // namespace game
