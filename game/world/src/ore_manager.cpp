/*
 * Creates, saves, restores and finds the ores of the dig. The manager keeps no list here: the
 * children of its transform are the record, and an inactive child is saved as a picked-up ore.
 * Scattering and loading both add children without removing earlier ones, so running both leaves
 * two sets.
 */
#include "game/world/ore_manager.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/ore_item.h"
#include "game/core/role_manager.h"

namespace game {

void OreManager::ScatterOres() {
  engine::Engine& engine = engine::Engine::Get();
  engine::Random& random = engine.Rand();
  engine::Transform& self = GetTransform();
  for (const OreSpawnConfig& rule : SpawnConfigs) {
    if (!rule.Template) {
      engine::Log::Line("Ore rule for ", OreTypeName(rule.Type), " has no template; skipped");
      continue;
    }
    for (int i = 0; i < rule.Count; ++i) {
      engine::GameObject* ore = engine.Instantiate(*rule.Template, &self);
      engine::Transform& t = ore->GetTransform();
      // Each draw is its own statement to fix the order in which random numbers are used. Inside
      // the glm::vec3 call below, the compiler could choose the order, and one seed could give
      // different layouts.
      const float ax = random.Range(0.0f, 360.0f);
      const float ay = random.Range(0.0f, 360.0f);
      const float az = random.Range(0.0f, 360.0f);
      t.SetLocalEulerAngles({ax, ay, az});
      const float dx = random.Range(-ScatterHalfWidth, ScatterHalfWidth);
      const float dy = random.Range(rule.MinHeight, rule.MaxHeight);
      const float dz = random.Range(-ScatterHalfWidth, ScatterHalfWidth);
      t.SetPosition(self.Position() + glm::vec3(dx, dy, dz));
      t.SetLocalScale(glm::vec3(1.0f));
    }
  }
}

// Poses are stored relative to the manager, the same space in which Spawn applies them on loading.
OreSaveData OreManager::MakeSaveRecord() const {
  OreSaveData data;
  const engine::Transform& self = GetTransform();
  data.oreSave.reserve(self.Children().size());
  for (const engine::Transform* child : self.Children()) {
    const engine::GameObject& object = child->Owner();
    if (object.IsDestroyPending()) continue;  // sold or blasted this frame: gone for good
    const OreItem* item = object.GetComponent<OreItem>();
    if (!item) continue;
    OreSave ore;
    ore.Type = item->GetOreType();
    ore.IsPickUp = !object.ActiveSelf();
    ore.Position = child->LocalPosition();
    ore.Angle = child->LocalRotation();
    data.oreSave.push_back(ore);
  }
  return data;
}

bool OreManager::Save() const { return WriteSaveFile(GameConfig::OreSavePath(), ToJson(MakeSaveRecord())); }

// The type indexes the template table directly, so it must be in range. The result is null when
// there is no template, and also when the spawned object has no OreItem.
OreItem* OreManager::Spawn(OreType type, glm::vec3 localPosition, glm::quat localRotation) {
  const engine::ObjectTemplate* tmpl = m_OrePre[static_cast<std::size_t>(type)];
  if (!tmpl) {
    engine::Log::Line("No ore template for ", OreTypeName(type));
    return nullptr;
  }
  engine::GameObject* object = engine::Engine::Get().Instantiate(*tmpl, &GetTransform());
  engine::Transform& t = object->GetTransform();
  t.SetLocalPosition(localPosition);
  t.SetLocalRotation(localRotation);
  return object->GetComponent<OreItem>();
}

void OreManager::Load(const OreSaveData& record) {
  for (const OreSave& saved : record.oreSave) {
    OreItem* item = Spawn(saved.Type, saved.Position, saved.Angle);
    // A picked-up ore is spawned first and then picked up again, so Role must be set before
    // loading.
    if (item && saved.IsPickUp) GameManager::Inst().Role->PickUpOre(*item, true);
  }
}

bool OreManager::Load() {
  std::string error;
  std::optional<std::string> json = ReadSaveFile(GameConfig::OreSavePath(), &error);
  // Parsing runs only after a successful read, and both steps report into the same error. Nothing
  // is spawned unless the whole record parsed.
  std::optional<OreSaveData> record = json ? OreSaveDataFromJson(*json, &error) : std::nullopt;
  if (!record) {
    engine::Log::Line("The ore save cannot be loaded: ", error);
    return false;
  }
  Load(*record);
  return true;
}

OreItem* OreManager::FindInWorld(OreType type) {
  for (engine::Transform* child : GetTransform().Children()) {
    engine::GameObject& o = child->Owner();
    if (!o.ActiveSelf() || o.IsDestroyPending()) continue;
    OreItem* item = o.GetComponent<OreItem>();
    if (item && item->GetOreType() == type) return item;
  }
  return nullptr;
}

OreItem* OreManager::SpawnAt(OreType type, glm::vec3 worldPosition) {
  // Spawn expects a local position, hence the conversion. The quaternion lists w first, so this is
  // no rotation relative to the manager.
  return Spawn(type, GetTransform().InverseTransformPoint(worldPosition), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

// Active children are counted without checking for an OreItem, so the count is of ores only while
// nothing else is parented here.
int OreManager::OresInWorld() const {
  int n = 0;
  for (const engine::Transform* child : GetTransform().Children())
    if (child->Owner().ActiveSelf() && !child->Owner().IsDestroyPending()) ++n;
  return n;
}

}  // namespace game
