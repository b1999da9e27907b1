#include "game/scenes/sight.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "game/core/ore_item.h"
#include "game/player/lamp_obj.h"
#include "game/scenes/game_layers.h"
#include "game/world/ore_manager.h"

namespace game {
namespace {

// How far up over an ore the terrain is looked for: more than the hills rise over the deepest ore.
constexpr float SkyCheck = 200.0f;

}  // namespace

SightLight PlacedLamps() {
  SightLight light;
  engine::Engine* engine = engine::Engine::TryGet();
  engine::Scene* scene = engine ? engine->ActiveScene() : nullptr;
  if (!scene) return light;
  for (const auto& object : scene->Objects()) {
    if (!object->ActiveSelf() || object->IsDestroyPending()) continue;
    const LampObj* lamp = object->GetComponent<LampObj>();
    if (!lamp || !lamp->IsPlaced) continue;
    const engine::GameObject* glow = lamp->m_LightObject.Get();
    light.Lamps.push_back(glow ? glow->GetTransform().Position() : object->GetTransform().Position());
  }
  return light;
}

bool OreInView(const engine::Camera& camera, const OreItem& ore, const SightTuning& sight, const SightLight& light) {
  engine::PhysicsWorld* physics = engine::PhysicsWorld::TryGet();
  if (!physics) return false;
  const glm::vec3 eye = camera.GetTransform().Position();
  const glm::vec3 centre = ore.GetTransform().Position();
  const float distance = glm::distance(eye, centre);
  const float farthest = std::max(sight.DaySight, std::max(sight.LampSight, sight.UnlitSight));
  if (distance > farthest) return false;
  // Inside the picture: in front of the camera and within the screen's edges.
  const glm::vec3 v = camera.WorldToViewportPoint(centre);
  if (v.z <= camera.Lens.NearClipPlane || v.x < 0.0f || v.x > 1.0f || v.y < 0.0f || v.y > 1.0f) return false;
  // Light enough to tell it from the rock at this distance: near the eye, in a lamp's light, or
  // open to the sky over it.
  const glm::vec3 toEye = distance > 1e-4f ? (eye - centre) / distance : glm::vec3(0.0f, 1.0f, 0.0f);
  const glm::vec3 face = centre + toEye * ore.Size() * 0.45f;
  bool lit = distance <= sight.UnlitSight;
  if (!lit && distance <= sight.LampSight)
    for (const glm::vec3& lamp : light.Lamps)
      if (glm::distance(lamp, centre) <= sight.LampReach) lit = true;
  if (!lit && distance <= sight.DaySight)
    lit = !physics->Raycast(face, {0.0f, 1.0f, 0.0f}, SkyCheck, engine::LayerBit(layers::Ground)).has_value();
  if (!lit) return false;
  // Some of it shows: the point of its surface nearest the eye is in the open, seen from the eye.
  const glm::vec3 line = face - eye;
  return glm::length(line) <= 1e-4f ||
         !physics->Raycast(eye, line, glm::length(line), engine::LayerBit(layers::Ground)).has_value();
}

void OreSight::Look(const engine::Camera& camera) {
  if (!OreManager::Exists()) return;
  const glm::vec3 eye = camera.GetTransform().Position();
  const float farthest = std::max(m_Sight.DaySight, std::max(m_Sight.LampSight, m_Sight.UnlitSight));
  SightLight light;
  bool lampsRead = false;
  for (engine::Transform* child : OreManager::Inst().GetTransform().Children()) {
    engine::GameObject& o = child->Owner();
    if (!o.ActiveSelf() || o.IsDestroyPending()) continue;
    const OreItem* ore = o.GetComponent<OreItem>();
    if (!ore || m_Seen.count(ore) || glm::distance(child->Position(), eye) > farthest) continue;
    if (!lampsRead) {
      light = PlacedLamps();
      lampsRead = true;
    }
    if (!OreInView(camera, *ore, m_Sight, light)) continue;
    m_Seen.insert(ore);
    m_Sightings.push_back({child->Position(), ore->GetOreType()});
  }
}

}  // namespace game
