#pragma once
// ToolLevelConfig: the data of one digging-tool level, from data/tuning/tool_levels.json.

#include <glm/glm.hpp>

namespace engine {
struct ObjectTemplate;
}

namespace game {

struct ToolLevelConfig {
  int Level = 1;
  float BatteryCost = 1.0f;   // per strike of a tap tool, or per second of drilling
  float Reach = 3.0f;         // world units, of the aim ray and the pick-up ray
  glm::vec3 BrushSize{1.0f};  // passed to the terrain kit as is
  glm::vec3 ModelPosition{0.0f};
  glm::vec3 ModelRotation{0.0f};  // Euler degrees
  bool IsDrill = false;
  const engine::ObjectTemplate* ModelTemplate = nullptr;
};

}  // namespace game
