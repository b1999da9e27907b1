/*
 * Builds the lamp's mesh as two submeshes, frame first and bulb second, and supplies material
 * lists in that same order: a lit frame with a glowing bulb, or one translucent green for both.
 */
#include "game/player/lamp_model.h"

#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_placement.h"

namespace game {
namespace {

using namespace engine::placement;

}  // namespace

engine::MeshPtr LampModel() {
  engine::MeshBuilder b;
  b.Cylinder(glm::mat4(1.0f), 0.16f, 0.13f, 0.06f, 12, C(0.25f, 0.25f, 0.27f));
  b.Cylinder(T(0, 0.06f, 0), 0.025f, 0.025f, 0.3f, 8, C(0.3f, 0.3f, 0.32f));
  b.Torus(T(0, 0.45f, 0), 0.1f, 0.015f, 12, 4, C(0.3f, 0.3f, 0.32f));
  b.Cylinder(T(0, 0.55f, 0), 0.06f, 0.0f, 0.06f, 8, C(0.3f, 0.3f, 0.32f));
  // What follows goes into the second submesh, so the bulb can glow while the frame stays plainly
  // lit.
  b.BeginSubMesh();
  b.Sphere(T(0, 0.45f, 0), 0.09f, 1, C(1.0f, 0.95f, 0.8f));
  return b.Build("Lamp");
}

std::vector<engine::Material> LampPlacedMaterials() {
  return {engine::Material::Lit(), engine::Material::Emissive({1.0f, 0.85f, 0.55f})};
}

std::vector<engine::Material> LampPreviewMaterials() {
  const engine::Material ghost = engine::Material::GhostOf({0.45f, 1.0f, 0.55f, 0.45f});
  return {ghost, ghost};
}

}  // namespace game
