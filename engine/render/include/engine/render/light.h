#pragma once
// Light: a point light (a lamp, a head lamp, the glow of something hot) or a directional
// light (the sun; the first active one lights the scene, the others are ignored). Point lights
// fall off smoothly to nothing at Range. How many are drawn at once depends on the quality level
// (QualitySettings::MaxLights, 64 or more from level 1); the nearest ones win.

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

enum class LightType : std::uint8_t { Point = 0, Directional = 1 };

class Light : public Component {
public:
  LightType Type = LightType::Point;
  glm::vec3 Colour{1.0f, 0.92f, 0.8f};  // sRGB
  float Intensity = 1.0f;
  float Range = 10.0f;  // world units, point lights only
};

}  // namespace engine
