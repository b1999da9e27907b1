#pragma once
// OreField: the dig site's ores as the game manager and the console reach them. The ore manager
// implements it and the scene hands it to the game manager (GameManager::Ores). Main thread.

#include <glm/glm.hpp>

#include "game/core/ore_type.h"
#include "game/core/save_records.h"

namespace game {

class OreItem;

class OreField {
public:
  // A new game: a new set of ores.
  virtual void ScatterOres() = 0;
  // A continue: the ores of a record, the picked ones back into the bag.
  virtual void Load(const OreSaveData& record) = 0;
  virtual OreSaveData MakeSaveRecord() const = 0;
  // Ores lying in the world (not in the bag).
  virtual int OresInWorld() const = 0;
  // An ore of that kind lying in the world, or null.
  virtual OreItem* FindInWorld(OreType type) = 0;
  // A new ore of that kind at a world position; null when the kind has no template.
  virtual OreItem* SpawnAt(OreType type, glm::vec3 worldPosition) = 0;

protected:
  ~OreField() = default;
};

}  // namespace game
