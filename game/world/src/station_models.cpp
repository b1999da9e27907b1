#include "game/world/station_models.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/mesh_builder.h"

namespace game {
namespace {

glm::mat4 T(float x, float y, float z) { return glm::translate(glm::mat4(1.0f), {x, y, z}); }
glm::mat4 R(const glm::mat4& m, float degrees, glm::vec3 axis) { return glm::rotate(m, glm::radians(degrees), axis); }
glm::vec4 C(float r, float g, float b) { return {r, g, b, 1.0f}; }

constexpr glm::vec3 X{1, 0, 0}, Z{0, 0, 1};

}  // namespace

engine::MeshPtr StationModel(StationKind kind) {
  engine::MeshBuilder b;
  const glm::vec4 wood = C(0.45f, 0.3f, 0.18f), darkWood = C(0.32f, 0.21f, 0.12f), metal = C(0.5f, 0.52f, 0.55f);
  switch (kind) {
    case StationKind::SellDesk:
      b.Box(T(0, 0.5f, 0), {2.0f, 1.0f, 0.8f}, wood);                                            // counter
      b.Box(T(0, 1.03f, 0), {2.1f, 0.06f, 0.9f}, C(0.2f, 0.45f, 0.25f));                         // green top
      b.Box(T(0.55f, 1.2f, 0), {0.5f, 0.3f, 0.4f}, metal);                                       // till
      b.Cylinder(T(-0.7f, 1.06f, 0), 0.04f, 0.04f, 1.1f, 8, darkWood);                           // sign post
      b.Cylinder(R(T(-0.7f, 2.1f, -0.04f), 90, X), 0.3f, 0.3f, 0.08f, 20, C(1.0f, 0.8f, 0.2f));  // coin sign
      break;
    case StationKind::SaveStation:
      b.Cylinder(glm::mat4(1.0f), 0.6f, 0.5f, 0.3f, 16, metal);  // plinth
      b.Cylinder(T(0, 0.3f, 0), 0.22f, 0.18f, 1.0f, 12, C(0.3f, 0.32f, 0.38f));
      b.Bipyramid(T(0, 1.65f, 0), 0.28f, 0.36f, 6, C(0.3f, 0.6f, 1.0f));  // the crystal
      b.Torus(T(0, 1.65f, 0), 0.45f, 0.04f, 20, 6, C(0.7f, 0.75f, 0.8f));
      break;
    case StationKind::Workbench:
      b.Box(T(0, 0.9f, 0), {2.0f, 0.12f, 0.9f}, wood);  // top
      for (float x : {-0.9f, 0.9f})
        for (float z : {-0.35f, 0.35f}) b.Box(T(x, 0.42f, z), {0.12f, 0.84f, 0.12f}, darkWood);
      b.Box(T(-0.45f, 1.08f, 0), {0.5f, 0.24f, 0.3f}, C(0.25f, 0.26f, 0.28f));  // anvil block
      b.Box(T(-0.45f, 1.25f, 0), {0.7f, 0.1f, 0.34f}, C(0.3f, 0.31f, 0.33f));
      b.Box(T(0, 1.5f, 0.44f), {1.9f, 1.0f, 0.06f}, darkWood);                  // tool rack
      b.Cylinder(R(T(0.35f, 1.2f, 0.4f), 90, Z), 0.03f, 0.03f, 0.6f, 6, wood);  // hanging hammer
      b.Box(T(0.35f, 1.2f, 0.38f), {0.12f, 0.2f, 0.12f}, metal);
      b.Box(T(0.6f, 1.0f, -0.1f), {0.3f, 0.1f, 0.2f}, C(0.85f, 0.4f, 0.1f));  // toolbox
      break;
  }
  return b.Build(kind == StationKind::SellDesk      ? "SellDesk"
                 : kind == StationKind::SaveStation ? "SaveStation"
                                                    : "Workbench");
}

}  // namespace game
