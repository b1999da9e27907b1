#include "game/player/tool_controller.h"

#include <cmath>

#include <glm/gtx/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/input/input_kit.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "game/audio/audio_manager.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/ore_item.h"
#include "game/core/role_manager.h"
#include "game/player/dig_tool.h"
#include "game/player/dynamite_charge.h"
#include "game/player/feedback_effects.h"
#include "game/player/lamp_obj.h"
#include "game/player/player_controls.h"
#include "game/world/interact_station.h"

namespace game {
namespace {

// Below this distance the ore and the eye count as the same point.
constexpr float SameSpot = 1e-5f;
// The shortest time between two cues of a swing at nothing, seconds (about a strike's).
constexpr double MissCueGap = 0.3;
// How far above the aim, in brush radii, the second brush of a strike at a wall digs.
constexpr float HeadRoomLift = 0.5f;

}  // namespace

float ToolController::FeetHeight() const {
  const engine::CharacterController* body = GetGameObject().GetComponent<engine::CharacterController>();
  return GetTransform().Position().y - (body ? body->Height * 0.5f : 1.0f);
}

namespace {}  // namespace

bool ToolController::IsDeath() const { return m_Role && m_Role->IsDeath(); }

void ToolController::InitButtons() {
  if (engine::InputKit* kit = PlayerControls::Kit()) kit->SetSize(GameConfig::InputShoot, glm::vec2(ShootButtonSize));
  SetCurrentTool(ToolType::BurrakTool);
}

void ToolController::SetToolLevel(int toolLevel) {
  m_BoreActive = false;
  if (DigTool* old = m_DigTool.Get()) old->Discard();
  m_DigTool.Reset();
  m_ToolLevel = toolLevel;
  if (!GameManager::Exists()) return;
  GameManager& manager = GameManager::Inst();
  if (toolLevel < 1 || toolLevel > static_cast<int>(manager.ToolLevels.size())) {
    engine::Log::Line("No digging tool for level ", toolLevel);
    return;
  }
  const ToolLevelConfig& config = manager.GetToolLevelConfig(toolLevel);
  if (!config.ModelTemplate) {
    engine::Log::Line("The digging tool of level ", toolLevel, " has no model");
    return;
  }
  engine::GameObject* model = engine::Engine::Get().Instantiate(*config.ModelTemplate, m_ToolHolder.Get());
  m_DigTool = model->GetComponent<DigTool>();
  engine::Transform& t = model->GetTransform();
  t.SetLocalPosition(config.ModelPosition);
  t.SetLocalEulerAngles(config.ModelRotation);
  t.SetLocalScale(glm::vec3(1.0f));
}

// Puts the old item away before taking the new one, so selecting the current tool again hides and
// shows it, or swaps an unplaced lamp preview for a fresh one. Item counts are not tested or
// changed here; that is left to the caller.
void ToolController::SetCurrentTool(ToolType tool) {
  // Leave the held item.
  switch (m_CurrentTool) {
    case ToolType::Dynamite:
      if (engine::GameObject* hand = m_HandDynamite.Get()) hand->SetActive(false);
      break;
    case ToolType::Lamp:
      // Only an unplaced preview is destroyed. A placed lamp stays in the world and merely loses
      // this reference, so Place has to run before the tool is switched.
      if (LampObj* lamp = m_LampPreview.Get(); lamp && !lamp->IsPlaced)
        engine::Engine::Get().Destroy(&lamp->GetGameObject());
      m_LampPreview.Reset();
      break;
    case ToolType::BurrakTool:
      if (DigTool* dig = m_DigTool.Get()) dig->GetGameObject().SetActive(false);
      break;
  }
  m_CurrentTool = tool;
  // Take the new one.
  switch (tool) {
    case ToolType::BurrakTool:
      if (DigTool* dig = m_DigTool.Get()) dig->GetGameObject().SetActive(true);
      break;
    case ToolType::Lamp:
      if (m_LampTemplate) {
        engine::GameObject* lamp = engine::Engine::Get().Instantiate(*m_LampTemplate);
        m_LampPreview = lamp->GetComponent<LampObj>();
        if (LampObj* preview = m_LampPreview.Get()) preview->SetPreview();
      }
      break;
    case ToolType::Dynamite:
      if (engine::GameObject* hand = m_HandDynamite.Get()) hand->SetActive(true);
      break;
  }
}

// Update returns early for a dead player and no longer reaches the code that silences the drill on
// release, so its sound is stopped here.
void ToolController::Death() {
  DigTool* dig = m_DigTool.Get();
  if (m_CurrentTool == ToolType::BurrakTool && dig && dig->IsDrill()) dig->StopDigSound();
}

bool ToolController::IsDigSoundPlaying() const {
  const DigTool* dig = m_DigTool.Get();
  return dig && dig->IsDigSoundPlaying();
}

void ToolController::StopDigSound() {
  if (DigTool* dig = m_DigTool.Get()) dig->StopDigSound();
}

engine::Ray ToolController::AimRay() const {
  const engine::Camera* camera = m_Camera.Get();
  if (!camera) return engine::Ray{GetTransform().Position(), GetTransform().Forward()};
  // The screen centre in whole pixels, as the touch layout's crosshair sits.
  const glm::vec3 centre(static_cast<float>(camera->PixelWidth() / 2), static_cast<float>(camera->PixelHeight() / 2),
                         0.0f);
  return camera->ScreenPointToRay(centre);
}

// A lamp can be placed at any distance. The other tools, dynamite included, aim only as far as the
// digging tool reaches, which also limits the lamps and stations they can target.
float ToolController::AimDistance() const {
  if (m_CurrentTool == ToolType::Lamp) return engine::PhysicsWorld::Infinity;
  const DigTool* dig = m_DigTool.Get();
  return dig ? dig->Reach() : 0.0f;
}

bool ToolController::DrillMayBite(const DigTool& dig, glm::vec3 direction, float distance) {
  if (dig.BoreDepth() <= 0.0f) return true;
  // A stretch begins on the first frame held on ground, and again where the aim has turned away
  // from where it began (a sweep over the ground is not boring deeper).
  if (!m_BoreActive || glm::dot(direction, m_BoreDirection) < BoreTurnCos) {
    m_BoreActive = true;
    m_BoreDirection = direction;
    m_BoreLimit = distance + dig.BoreDepth();
  }
  return distance <= m_BoreLimit;
}

bool ToolController::PlaceLampPreview(const std::optional<engine::RaycastHit>& hit) {
  LampObj* preview = m_LampPreview.Get();
  if (!preview) return false;
  // A lamp stands on ground that faces up. Aimed at a wall (or a roof, or a lamp) it goes on the
  // floor at the foot of it, standing up, not as a pole out of the wall towards the eye.
  std::optional<engine::RaycastHit> stand;
  if (hit && hit->Normal.y >= LampStandCos) {
    stand = hit;
  } else if (engine::PhysicsWorld* physics = engine::PhysicsWorld::TryGet(); hit && physics) {
    const glm::vec3 from = hit->Point + hit->Normal * LampWallGap;
    stand = physics->Raycast(from, {0.0f, -1.0f, 0.0f}, LampDropReach, m_AimMask);
    if (stand && stand->Normal.y < LampStandCos) stand.reset();
  }
  engine::GameObject& object = preview->GetGameObject();
  if (object.ActiveSelf() != stand.has_value()) object.SetActive(stand.has_value());
  if (!stand) return false;
  engine::Transform& t = preview->GetTransform();
  t.SetPosition(stand->Point);
  t.SetRotation(glm::rotation(glm::vec3(0.0f, 1.0f, 0.0f), stand->Normal));
  return true;
}

void ToolController::DigOnce() {
  if (DigTool* dig = m_DigTool.Get()) dig->Dig(m_TerrainRuntime, m_LastGroundPoint);
}

glm::vec3 ToolController::HeadRoom(const DigTool& dig) const {
  // A wall struck at the height of the body (looking ahead) is dug a second time a little higher
  // up: the brush centred on the aim alone leaves a tunnel hardly taller than the player, whose
  // floor is a step up from the feet, and once the terrain's surface is rounded off the player
  // standing on that floor has no room under its roof. The floor stays where the aim put it (the
  // tread a player climbs out of a pit on).
  const engine::CharacterController* body = GetGameObject().GetComponent<engine::CharacterController>();
  if (!body) return glm::vec3(0.0f);
  const float feet = FeetHeight();
  const float y = m_LastGroundPoint.y;
  if (y <= feet + dig.BrushSize().y || y > feet + body->Height) return glm::vec3(0.0f);
  return {0.0f, HeadRoomLift * dig.BrushSize().y, 0.0f};
}

void ToolController::DigBurst(glm::vec3 direction) {
  DigTool* tool = m_DigTool.Get();
  if (!tool) return;
  // Low levels make up for their small brush with extra digs along the aim line.
  const int level = tool->Level();
  const glm::vec3 lift = HeadRoom(*tool);
  auto dig = [&](glm::vec3 at) {
    tool->Dig(m_TerrainRuntime, at);
    if (lift.y != 0.0f) tool->Dig(m_TerrainRuntime, at + lift);
  };
  dig(m_LastGroundPoint);
  if (level <= 2) dig(m_LastGroundPoint + 0.5f * direction);
  if (level == 1) dig(m_LastGroundPoint + 1.0f * direction);
  BURRAK_TRACE("dig",
               {{"level", level}, {"x", m_LastGroundPoint.x}, {"y", m_LastGroundPoint.y}, {"z", m_LastGroundPoint.z}});
  if (FeedbackEffects::Exists()) FeedbackEffects::Inst().Strike(m_LastGroundPoint, m_LastAim.Normal, FeetHeight());
  // The crunch of what the strike meets, a little inside the ground.
  const StrikeGround ground =
      m_StrikeGround ? m_StrikeGround(m_LastGroundPoint - 0.2f * m_LastAim.Normal) : StrikeGround{};
  tool->PlayCrunch(ground);
  if (ground.Material == StrikeMaterial::Bedrock) m_BedrockAt = engine::Engine::Get().Time().Time();
}

bool ToolController::StruckBedrockWithin(double seconds) const {
  return m_BedrockAt >= 0.0 && engine::Engine::Get().Time().Time() - m_BedrockAt < seconds;
}

void ToolController::SwingAtNothing() {
  // One cue a swing: clicks faster than the tool can swing are heard as one.
  const double now = engine::Engine::Get().Time().Time();
  if (m_MissCueAt >= 0.0 && now - m_MissCueAt < MissCueGap) return;
  m_MissCueAt = now;
  AudioManager::Inst().PlaySound(SoundType::OutOfReach, false);
}

bool ToolController::TryPickUpOre(const engine::Ray& ray) {
  engine::PhysicsWorld* physics = engine::PhysicsWorld::TryGet();
  const DigTool* dig = m_DigTool.Get();
  if (!physics || !dig || !m_Role) return false;
  std::optional<engine::RaycastHit> hit = physics->Raycast(ray.Origin, ray.Direction, dig->Reach(), m_OreMask);
  if (!hit || !hit->Collider->CompareTag(GameConfig::TagOre)) return false;
  OreItem* ore = hit->Object().GetComponent<OreItem>();
  if (!ore) return false;
  const glm::vec3 p = hit->Object().GetTransform().Position();
  const engine::Camera* camera = m_Camera.Get();
  const glm::vec3 c = camera ? camera->GetTransform().Position() : ray.Origin;
  const float distance = glm::length(c - p);
  const glm::vec3 u = distance <= SameSpot ? glm::vec3(0.0f) : (c - p) / distance;
  // Aim at a point a quarter of the ore's size in front of its centre: terrain between the eye
  // and that point hides the ore.
  const glm::vec3 target = p + u * ore->Size() * 0.25f;
  const glm::vec3 toTarget = target - c;
  const float length = glm::length(toTarget);
  if (length > 0.0f) {
    if (std::optional<engine::RaycastHit> block = physics->Raycast(c, toTarget, length, m_AimMask)) {
      engine::Log::Line("Ore pick-up blocked by ", block->Object().Name());
      return true;
    }
  }
  m_Role->PickUpOre(*ore, false);
  return true;
}

void ToolController::Update() {
  if (IsDeath()) return;
  const bool wasDrilling = m_Drilling;
  m_Drilling = false;
  engine::InputKit* kit = PlayerControls::Kit();
  engine::PhysicsWorld* physics = engine::PhysicsWorld::TryGet();
  const float frameTime = engine::Engine::Get().Time().DeltaTime();

  // Aim.
  const engine::Ray ray = AimRay();
  std::optional<engine::RaycastHit> hit;
  if (physics) hit = physics->Raycast(ray.Origin, ray.Direction, AimDistance(), m_AimMask);
  bool groundHit = false;
  engine::GameObject* targetLamp = nullptr;
  InteractObj* targetStation = nullptr;
  m_LastAim = AimResult{};
  DigTool* dig = m_DigTool.Get();
  PlayerHud* hud = m_Hud;
  if (hit) {
    const engine::Collider& collider = *hit->Collider;
    m_LastAim = AimResult{true, false, hit->Point, hit->Normal, hit->Distance, &hit->Object()};
    if (collider.CompareTag(GameConfig::TagGround)) {
      m_LastGroundPoint = hit->Point;
      groundHit = true;
      m_LastAim.Ground = true;
    }
    if (collider.CompareTag(GameConfig::TagLamp)) {
      targetLamp = &hit->Object();
    } else if (collider.CompareTag(GameConfig::TagInteract)) {
      targetStation = hit->Object().GetComponent<InteractObj>();
    }
    // The auto-dig perk works whatever is held and charges nothing.
    if (hud && hud->IsAutoDig() && dig) {
      if (dig->IsDrill()) {
        if (groundHit) {
          if (dig->CanBurrak()) DigOnce();
          dig->StartDigSound();
        } else {
          dig->StopDigSound();
        }
      } else if (groundHit && dig->CanBurrak()) {
        DigBurst(ray.Direction);
      }
    }
  }

  const bool lampSpot = m_CurrentTool == ToolType::Lamp && PlaceLampPreview(hit);

  if (kit) kit->SetVisible(GameConfig::InputInteract, targetStation && targetStation->CanInteract());
  auto down = [kit](const char* name) { return kit && kit->GetButtonDown(name); };

  if (down(GameConfig::InputInteract) && targetStation) targetStation->Interact();

  // The items can only be taken while there is one to use: the touch buttons are hidden at a
  // count of 0, and the same holds for the keys and the pad.
  if (down(GameConfig::InputDynamite)) {
    if (m_CurrentTool == ToolType::Dynamite)
      SetCurrentTool(ToolType::BurrakTool);
    else if (m_Role && m_Role->DynamiteCount() > 0)
      SetCurrentTool(ToolType::Dynamite);
  }
  if (down(GameConfig::InputLamp)) {
    if (m_CurrentTool == ToolType::Lamp)
      SetCurrentTool(ToolType::BurrakTool);
    else if (m_Role && m_Role->LampCount() > 0)
      SetCurrentTool(ToolType::Lamp);
  }

  if (down(GameConfig::InputShoot)) {
    if (engine::GameObject* marker = m_ShootPressMarker.Get()) marker->SetActive(true);
    if (kit) {
      kit->SetSize(GameConfig::InputShoot, glm::vec2(ShootButtonPressedSize));
      kit->SetSwipeIn(GameConfig::InputTouchPad, true);
    }
    if (targetLamp) {
      AudioManager::Inst().PlaySound(SoundType::DestroyLamp, false);
      engine::Engine::Get().Destroy(targetLamp);
    }
    switch (m_CurrentTool) {
      case ToolType::Dynamite:
        if (m_DynamiteTemplate) {
          engine::GameObject* charge = engine::Engine::Get().Instantiate(*m_DynamiteTemplate);
          const engine::GameObject* hand = m_HandDynamite.Get();
          charge->GetTransform().SetPosition(hand ? hand->GetTransform().Position() : ray.Origin);
          const engine::Camera* camera = m_Camera.Get();
          const glm::vec3 forward = camera ? camera->GetTransform().Forward() : ray.Direction;
          if (DynamiteCharge* dynamite = charge->GetComponent<DynamiteCharge>()) dynamite->Throw(forward);
        }
        SetCurrentTool(ToolType::BurrakTool);
        if (m_Role) m_Role->AddDynamite(-1);
        break;
      case ToolType::Lamp:
        // Only where it can stand: aimed at the sky it stays in hand.
        if (LampObj* preview = m_LampPreview.Get(); preview && lampSpot) {
          preview->Place();
          SetCurrentTool(ToolType::BurrakTool);
          if (m_Role) m_Role->AddLamp(-1);
        }
        break;
      case ToolType::BurrakTool:
        if (dig && !dig->IsDrill()) {
          if (groundHit) {
            // A tap on ground costs its charge even while the tool is still mid-strike.
            if (m_Role) m_Role->UseBattery(dig->BatteryCost());
            // The charge may have been the last: a dead player digs and picks up nothing more.
            if (IsDeath()) return;
            if (dig->CanBurrak()) DigBurst(ray.Direction);
          }
          // Nothing in the tool's reach, neither ground nor an ore: the swing meets air.
          if (!TryPickUpOre(ray) && !hit) SwingAtNothing();
        }
        break;
    }
  } else {
    if (engine::GameObject* marker = m_ShootPressMarker.Get()) marker->SetActive(false);
    if (kit) kit->SetSize(GameConfig::InputShoot, glm::vec2(ShootButtonSize));
  }

  if (kit && kit->GetButtonUp(GameConfig::InputShoot)) {
    kit->SetSwipeIn(GameConfig::InputTouchPad, false);
    if (m_CurrentTool == ToolType::BurrakTool && dig && dig->IsDrill()) dig->StopDigSound();
  }

  // A held drill marks where it bites (and sprays while it does, below).
  const bool drillInHand = m_CurrentTool == ToolType::BurrakTool && dig && dig->IsDrill();

  // Held: read after the press above, so a throw or a placement this frame already counts as the
  // digging tool.
  const bool held = kit && kit->GetButton(GameConfig::InputShoot);
  if (!held) m_BoreActive = false;
  if (held && m_CurrentTool == ToolType::BurrakTool && dig) {
    if (dig->IsDrill()) {
      if (groundHit && DrillMayBite(*dig, ray.Direction, m_LastAim.Distance)) {
        if (m_Role) m_Role->UseBattery(dig->BatteryCost() * frameTime);
        if (IsDeath()) return;
        if (dig->CanBurrak()) {
          DigOnce();
          // One trace line per stretch of drilling, not one per frame.
          if (!wasDrilling) BURRAK_TRACE("dig", {{"level", dig->Level()}, {"drill", true}});
          m_Drilling = true;
        }
        dig->StartDigSound();
      } else {
        dig->StopDigSound();
      }
      const bool ore = TryPickUpOre(ray);
      if (down(GameConfig::InputShoot) && !ore && !hit) SwingAtNothing();
    } else if (groundHit && hud && hud->IsContinuousDig()) {
      if (dig->CanBurrak()) {
        if (m_Role) m_Role->UseBattery(dig->BatteryCost());
        if (IsDeath()) return;
        DigBurst(ray.Direction);
      }
      TryPickUpOre(ray);
    }
  }
  if (drillInHand && groundHit && FeedbackEffects::Exists())
    FeedbackEffects::Inst().DrillBite(m_LastGroundPoint, m_LastAim.Normal, m_Drilling, FeetHeight());
}

}  // namespace game
