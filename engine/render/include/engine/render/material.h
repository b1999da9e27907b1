#pragma once
// Material: how a submesh is shaded. Colours are as written (sRGB); the renderer lights in
// linear space and writes sRGB. A material is a small value: renderers that share one (by value)
// are drawn together in one instanced call.

#include <cstdint>

#include <glm/glm.hpp>

namespace engine {

enum class Shading : std::uint8_t {
  Lit = 0,          // diffuse and a little specular from the sun, the sky and the point lights
  Unlit = 1,        // colour as is (plus emission)
  FlowingGlow = 2,  // lit, with a slowly flowing glow over it in the emission colour (molten rock, slime)
  Ghost = 3,        // lit, see-through, drawn after every opaque thing (a placement preview)
  Glint = 4,        // lit, with a bright rim where it turns away from the eye and facets that twinkle,
                    // both as strong as Specular and the light that reaches it (ore in the rock)
};

struct Material {
  glm::vec4 Colour{1.0f};    // multiplies the vertex colour; alpha below 1 draws see-through
  glm::vec3 Emission{0.0f};  // light the surface gives off, added after lighting (sRGB, may exceed 1)
  float Specular = 0.15f;    // strength of the highlight, 0..1
  Shading Model = Shading::Lit;

  bool IsTransparent() const { return Model == Shading::Ghost || Colour.a < 0.999f; }
  bool operator==(const Material& other) const = default;

  static Material Lit(glm::vec4 colour = glm::vec4(1.0f)) { return {colour, glm::vec3(0.0f), 0.15f, Shading::Lit}; }
  static Material Emissive(glm::vec3 emission) { return {glm::vec4(1.0f), emission, 0.0f, Shading::Unlit}; }
  static Material FlowingGlow(glm::vec3 emission) { return {glm::vec4(1.0f), emission, 0.1f, Shading::FlowingGlow}; }
  static Material GhostOf(glm::vec4 tint) { return {tint, glm::vec3(0.0f), 0.0f, Shading::Ghost}; }
  static Material Glinting(float strength) { return {glm::vec4(1.0f), glm::vec3(0.0f), strength, Shading::Glint}; }
};

}  // namespace engine
