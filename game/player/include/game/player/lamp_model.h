#pragma once
// The lamp the player places: its model (submesh 0 the body, submesh 1 the glass), its two looks
// (placed: lit body and glowing glass; preview: a green see-through ghost where it would go) and
// the light a placed lamp carries. The lamp template is made from these.

#include <vector>

#include <glm/glm.hpp>

#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace game {

engine::MeshPtr LampModel();
std::vector<engine::Material> LampPlacedMaterials();
std::vector<engine::Material> LampPreviewMaterials();

// Warm and bright, far brighter than the light a person carries. A tunnel is well lit within the
// lamp's reach of its glass (0.45 m over the lamp's foot; the reach is the tuning's "LampReach",
// what the sighted bot counts as lamp-lit), and the light is gone at 1.5 times the reach.
inline constexpr float LampLightIntensity = 10.0f;
inline constexpr float LampLightRangePerReach = 1.5f;
inline constexpr float LampLightRange(float reach) { return reach * LampLightRangePerReach; }
inline constexpr glm::vec3 LampLightColour{1.0f, 0.82f, 0.55f};
inline constexpr glm::vec3 LampLightOffset{0.0f, 0.45f, 0.0f};

}  // namespace game
