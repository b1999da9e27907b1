#pragma once
// Environment: the sky, the fog and how daylight gives way to darkness underground. One in a
// scene (the first active one is used; without one the defaults below apply).
//
// Daylight: sky light and sunlight reach a surface fully down to SurfaceHeight and fade to
// nothing DaylightFadeDepth below it, so tunnels are dark and lit only by lamps. The sky and the
// fog colour follow the eye: above ground the sky gradient, underground the cave fog.
//
// The carried light: what a person sees by in the dark, at any depth, without a lamp. A soft
// light at the eye that lights what faces it and, half as much, what does not, so the walls of a
// tunnel read even where the eye looks along them. It is whole near the eye, still lights a
// surface CarriedLightReach away well enough to read it, and is gone at 1.8 times that. It comes
// in as daylight leaves the eye (none at the surface, all of it DaylightFadeDepth down) and costs
// no point light. Off (intensity 0) unless a scene asks for it.

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

struct EnvironmentSettings {
  glm::vec3 SkyZenith{0.28f, 0.50f, 0.86f};
  glm::vec3 SkyHorizon{0.72f, 0.82f, 0.93f};
  glm::vec3 GroundColour{0.36f, 0.32f, 0.26f};   // ambient from below
  glm::vec3 SunDirection{-0.4f, -0.8f, -0.45f};  // direction the sunlight travels
  glm::vec3 SunColour{1.0f, 0.95f, 0.86f};
  float SunIntensity = 1.15f;
  float AmbientIntensity = 0.55f;
  float FogDensity = 0.006f;  // per world unit, above ground
  float SurfaceHeight = 0.0f;
  float DaylightFadeDepth = 6.0f;
  glm::vec3 CaveAmbient{0.028f, 0.026f, 0.03f};  // what remains underground without a lamp
  glm::vec3 CaveFogColour{0.012f, 0.01f, 0.01f};
  float CaveFogDensity = 0.045f;
  glm::vec3 CarriedLightColour{0.85f, 0.88f, 0.95f};  // sRGB
  float CarriedLightIntensity = 0.0f;
  float CarriedLightReach = 5.0f;  // world units
};

class Environment : public Component {
public:
  EnvironmentSettings Settings;
};

}  // namespace engine
