#include "game/world/ore_models.h"

#include <array>
#include <string>

#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_placement.h"

namespace game {
namespace {

using namespace engine::placement;

const std::array<glm::vec3, OreTypeCount> OreColours{{
    {0.55f, 0.54f, 0.52f},  // stone: grey
    {0.12f, 0.12f, 0.13f},  // coal: black
    {0.66f, 0.42f, 0.3f},   // iron: rust
    {0.85f, 0.46f, 0.22f},  // copper: orange
    {0.82f, 0.85f, 0.9f},   // silver: bright grey-blue
    {1.0f, 0.78f, 0.15f},   // gold: yellow
    {0.72f, 0.9f, 0.86f},   // platinum: pale green-white
    {0.45f, 0.85f, 1.0f},   // diamond: ice blue
}};

// How strongly each kind glints: the dearer, the more.
constexpr std::array<float, OreTypeCount> OreGlints{{0.35f, 0.45f, 0.55f, 0.65f, 0.8f, 0.9f, 0.95f, 1.0f}};

}  // namespace

engine::Material OreMaterial(OreType type) {
  const int kind = IsValidOreType(static_cast<int>(type)) ? static_cast<int>(type) : 0;
  return engine::Material::Glinting(OreGlints[static_cast<std::size_t>(kind)]);
}

glm::vec3 OreColour(OreType type) {
  return OreColours[static_cast<std::size_t>(IsValidOreType(static_cast<int>(type)) ? static_cast<int>(type) : 0)];
}

engine::MeshPtr OreModel(OreType type, float size) {
  const int kind = IsValidOreType(static_cast<int>(type)) ? static_cast<int>(type) : 0;
  const glm::vec3 base = OreColour(static_cast<OreType>(kind));
  const glm::vec4 c(base, 1.0f);
  const glm::vec4 dark(base * 0.6f, 1.0f);
  // Every part is placed inside the ore's own scale, so the mesh is the ore's size as it stands
  // and the ore object keeps a unit scale.
  const glm::mat4 o = glm::scale(glm::mat4(1.0f), glm::vec3(size));
  engine::MeshBuilder b;
  switch (kind) {
    case 0:  // stone: one lumpy rock
      b.Sphere(o, 0.45f, 1, c, 0.28f, 3);
      break;
    case 1:  // coal: a heap of blocks
      b.Box(R(T(o, -0.14f, -0.08f, 0.0f), 20, Y), {0.42f, 0.36f, 0.4f}, c);
      b.Box(R(T(o, 0.18f, -0.12f, 0.08f), -35, Y), {0.3f, 0.28f, 0.3f}, dark);
      b.Box(R(R(T(o, 0.02f, 0.16f, -0.04f), 40, Y), 25, X), {0.3f, 0.3f, 0.3f}, c);
      break;
    case 2:  // iron: crossed hexagonal bars
      b.Cylinder(R(T(o, 0, -0.05f, -0.4f), 90, X), 0.14f, 0.14f, 0.8f, 6, c, false);
      b.Cylinder(R(R(T(o, -0.4f, 0.1f, 0), 90, Y), 90, X), 0.12f, 0.12f, 0.8f, 6, dark, false);
      break;
    case 3:  // copper: a coil around a core
      b.Torus(R(o, 20, X), 0.3f, 0.1f, 14, 6, c);
      b.Sphere(o, 0.18f, 1, dark, 0.0f, 1, true);
      break;
    case 4:  // silver: a star of spikes
      b.Bipyramid(o, 0.12f, 0.5f, 4, c);
      b.Bipyramid(R(o, 90, X), 0.12f, 0.5f, 4, c);
      b.Bipyramid(R(o, 90, Z), 0.12f, 0.5f, 4, dark);
      break;
    case 5:  // gold: a bar with a bevelled top
      b.Box(T(o, 0, -0.1f, 0), {0.8f, 0.22f, 0.42f}, dark);
      b.Box(T(o, 0, 0.08f, 0), {0.62f, 0.16f, 0.3f}, c);
      break;
    case 6:  // platinum: three hexagonal crystals from a rock
      b.Sphere(S(T(o, 0, -0.22f, 0), {1.0f, 0.45f, 1.0f}), 0.36f, 1, glm::vec4(0.35f, 0.36f, 0.38f, 1.0f), 0.2f, 7);
      b.Bipyramid(T(o, 0, 0.05f, 0), 0.13f, 0.42f, 6, c);
      b.Bipyramid(R(T(o, 0.18f, -0.05f, 0.05f), -30, Z), 0.1f, 0.3f, 6, c);
      b.Bipyramid(R(T(o, -0.15f, -0.05f, -0.08f), 28, X), 0.1f, 0.28f, 6, glm::vec4(base * 0.85f, 1.0f));
      break;
    default:  // diamond: a cut gem, crown over a pointed pavilion
      b.Cylinder(T(o, 0, 0.0f, 0), 0.42f, 0.26f, 0.16f, 8, c, false);
      b.Cylinder(R(T(o, 0, 0.0f, 0), 180, X), 0.42f, 0.0f, 0.38f, 8, glm::vec4(base * 0.8f, 1.0f), false);
      break;
  }
  return b.Build("Ore" + std::to_string(kind));
}

}  // namespace game
