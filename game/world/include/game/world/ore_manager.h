#pragma once
// OreManager: the parent of every ore for the life of the game scene. An ore in the world is an
// active child, an ore in the bag an inactive child; sold, blasted or lost ores are destroyed.
// Its position is the centre of the scatter area. The game manager and the console reach it as
// the OreField of GameManager::Ores.

#include <array>
#include <vector>

#include "engine/core/scene.h"
#include "game/core/ore_field.h"
#include "game/core/ore_type.h"
#include "game/core/save_records.h"
#include "game/core/scene_singleton.h"

namespace game {

class OreItem;

struct OreSpawnConfig {
  OreType Type = OreType::Stone;  // a label; an ore's kind comes from its template
  float MinHeight = 0.0f;         // vertical offsets from the manager's position
  float MaxHeight = 0.0f;
  int Count = 0;
  const engine::ObjectTemplate* Template = nullptr;
};

class OreManager final : public SceneSingleton<OreManager>, public OreField {
public:
  static constexpr float ScatterHalfWidth = 26.0f;

  // Set in the scene.
  std::vector<OreSpawnConfig> SpawnConfigs;
  std::array<const engine::ObjectTemplate*, OreTypeCount> m_OrePre{};

  // A new set of ores, rule by rule; six draws of the engine's random generator per ore.
  void ScatterOres() override;
  OreSaveData MakeSaveRecord() const override;
  bool Save() const;
  // Re-creates the ores of a record, putting the picked ones back into the bag.
  void Load(const OreSaveData& record) override;
  // Reads the ore file and applies it; false (nothing created) when it cannot be read.
  bool Load();

  // Creates one ore of a kind from its template, at a position relative to the manager.
  OreItem* Spawn(OreType type, glm::vec3 localPosition, glm::quat localRotation);
  // Ores lying in the world (not in the bag).
  int OresInWorld() const override;
  // The first active child of that kind not about to be destroyed.
  OreItem* FindInWorld(OreType type) override;
  // Spawn at the local point under worldPosition, unrotated.
  OreItem* SpawnAt(OreType type, glm::vec3 worldPosition) override;
};

}  // namespace game
