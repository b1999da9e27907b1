#pragma once
// What a person at the camera can see of the ores: an ore is in view when it lies inside the
// camera's frustum, some of it shows (the line from the eye to the side of it that faces the eye
// meets no terrain), and it is near enough for the light on it to show it: underground without a
// lamp a person reads a wall and an ore in it only a few units off, in a placed lamp's light much
// further, and under the open sky across the site. The distances are data/tuning/sight.json's,
// which the renderer's light is tuned to as well.
//   SightTuning sight = Tuning::Load().Sight;
//   OreSight eyes(sight);
//   eyes.Look(camera, ores);   every frame: remembers each ore that came into view
//   eyes.Seen(ore)             ever in view since the memory began
//   eyes.Sightings()           where each seen ore was and its kind, kept after it is gone
// Main thread only.

#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "game/core/ore_type.h"
#include "game/scenes/tuning.h"

namespace engine {
class Camera;
}

namespace game {

class OreItem;

// Where the light lets an ore be seen from: the eye, the placed lamps, and whether the ore is
// open to the sky (nothing of the terrain straight over it).
struct SightLight {
  std::vector<glm::vec3> Lamps;  // the placed lamps' light positions
};

// The placed lamps of the active scene.
SightLight PlacedLamps();

// Whether ore is in view of camera now, with the given light.
bool OreInView(const engine::Camera& camera, const OreItem& ore, const SightTuning& sight, const SightLight& light);

class OreSight {
public:
  struct Sighting {
    glm::vec3 At{0.0f};
    OreType Type = OreType::Stone;
  };
  explicit OreSight(SightTuning sight) : m_Sight(sight) {}
  // Looks over every ore in the world (the ore manager's active children) from camera.
  void Look(const engine::Camera& camera);
  bool Seen(const OreItem* ore) const { return m_Seen.count(ore) != 0; }
  const std::vector<Sighting>& Sightings() const { return m_Sightings; }
  const SightTuning& Tuning() const { return m_Sight; }

private:
  SightTuning m_Sight;
  std::unordered_set<const OreItem*> m_Seen;
  std::vector<Sighting> m_Sightings;
};

}  // namespace game
