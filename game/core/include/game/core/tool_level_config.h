#pragma once
// ToolLevelConfig: the data of one digging-tool level, from data/tuning/tool_levels.json.

#include <glm/glm.hpp>

namespace engine {
struct ObjectTemplate;
}

namespace game {

struct ToolLevelConfig {
  int Level = 1;
  float BatteryCost = 1.0f;  // per strike of a tap tool, or per second of drilling
  float Reach = 3.0f;        // world units, of the aim ray and the pick-up ray
  // A drill's bite goes on at the new face every frame the button is held; one held stretch
  // bores at most this far past the face it began on (measured from the eye, so stepping in
  // after it carries on). 0: no limit but the reach (the picks, which strike once a click).
  float BoreDepth = 0.0f;
  glm::vec3 BrushSize{1.0f};  // passed to the terrain kit as is
  glm::vec3 ModelPosition{0.0f};
  glm::vec3 ModelRotation{0.0f};  // Euler degrees
  bool IsDrill = false;
  const engine::ObjectTemplate* ModelTemplate = nullptr;
};

}  // namespace game
