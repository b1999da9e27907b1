/*
 * Builds the meshes of the seven-look digging tool, the stick of dynamite held in the hand and the
 * thrown charge out of coloured primitives. Each builder starts from nothing and keeps no state
 * between calls. Cylinders grow from their base along +Y, so a part meant to point forward is
 * first turned 90 degrees about X onto +Z. A tool comes back as two meshes, body and head, joined
 * only by HeadOffset.
 */
#include "game/player/tool_models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/core/det_math.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_placement.h"

namespace game {
namespace {

using namespace engine::placement;

}  // namespace

DigToolModel MakeDigToolModel(int level) {
  // A level out of range gets the nearest look, so 0 builds level 1. It also guards the index into
  // Tips, which has 7 entries: DigToolModelLevels must not grow past that.
  level = std::clamp(level, 1, DigToolModelLevels);
  DigToolModel m;
  engine::MeshBuilder body, head;
  const glm::vec4 wood = C(0.55f, 0.37f, 0.2f), grip = C(0.15f, 0.15f, 0.17f);
  // The tip colour climbs with the level: iron, steel, copper, silver, gold, diamond.
  static constexpr std::array<glm::vec3, 7> Tips{{{0.45f, 0.43f, 0.4f},
                                                  {0.6f, 0.62f, 0.66f},
                                                  {0.72f, 0.74f, 0.78f},
                                                  {0.85f, 0.48f, 0.25f},
                                                  {0.82f, 0.85f, 0.9f},
                                                  {1.0f, 0.78f, 0.2f},
                                                  {0.45f, 0.88f, 1.0f}}};
  const glm::vec4 tip(Tips[static_cast<std::size_t>(level - 1)], 1.0f);
  if (level <= 2) {  // shovels: a shaft along +Z with a flat blade at the end
    body.Cylinder(R(glm::mat4(1.0f), 90, X), 0.025f, 0.025f, 0.55f, 8, wood);
    body.Box(T(0, 0, -0.02f), {0.12f, 0.04f, 0.05f}, grip);
    head.Box(T(0, 0, 0.1f), {level == 1 ? 0.18f : 0.22f, 0.02f, 0.22f}, tip);
    // The head is modelled around its own origin, so the offset has to equal the shaft's length,
    // or the blade floats or sinks in.
    m.HeadOffset = {0, 0, 0.55f};
  } else if (level <= 4) {  // picks: the shaft, then a curved double point across it
    body.Cylinder(R(glm::mat4(1.0f), 90, X), 0.028f, 0.028f, 0.5f, 8, level == 3 ? wood : grip);
    head.Box(glm::mat4(1.0f), {0.09f, 0.08f, 0.08f}, tip);
    head.Cylinder(R(T(0.04f, 0, 0), -80, Z), 0.035f, 0.0f, 0.28f, 6, tip, false);
    // At level 3 this point is shorter (0.18 against 0.28), which makes the pick lopsided; level 4
    // has both alike.
    head.Cylinder(R(T(-0.04f, 0, 0), 80, Z), 0.035f, 0.0f, level == 4 ? 0.28f : 0.18f, 6, tip, false);
    m.HeadOffset = {0, 0, 0.5f};
  } else {  // drills: a housing with a handle, and a spiral bit along +Z
    m.IsDrill = true;
    const glm::vec4 housing = level == 5   ? C(0.85f, 0.55f, 0.1f)
                              : level == 6 ? C(0.2f, 0.45f, 0.75f)
                                           : C(0.15f, 0.15f, 0.18f);
    body.Cylinder(R(glm::mat4(1.0f), 90, X), 0.07f, 0.07f, 0.3f, 12, housing);
    body.Box(T(0, -0.1f, 0.08f), {0.05f, 0.16f, 0.06f}, grip);
    body.Cylinder(R(T(0, 0, 0.3f), 90, X), 0.05f, 0.04f, 0.05f, 10, C(0.3f, 0.3f, 0.32f));
    // 0.22 at level 5, 0.26 at level 6, 0.30 at level 7.
    const float length = 0.22f + 0.04f * static_cast<float>(level - 5);
    head.Cylinder(R(glm::mat4(1.0f), 90, X), 0.04f, 0.0f, length, 6, tip, false);
    // Three bars at 0.04, 0.09 and 0.14 along the bit, turned 35, 75 and 115 degrees and narrowing
    // from 0.1 to 0.06, read as a spiral.
    for (int i = 0; i < 3; ++i)
      head.Box(R(T(0, 0, 0.04f + 0.05f * static_cast<float>(i)), 35.0f + 40.0f * static_cast<float>(i), Z),
               {0.1f - 0.02f * static_cast<float>(i), 0.012f, 0.02f}, tip);
    // Housing 0.3 plus collar 0.05.
    m.HeadOffset = {0, 0, 0.35f};
  }
  m.Body = body.Build("DigTool" + std::to_string(level));
  m.Head = head.Build("DigToolHead" + std::to_string(level));
  return m;
}

engine::MeshPtr HandDynamiteModel() {
  engine::MeshBuilder b;
  b.Cylinder(glm::mat4(1.0f), 0.035f, 0.035f, 0.22f, 10, C(0.8f, 0.12f, 0.1f));
  // Slightly wider than the stick, or the two surfaces would coincide.
  b.Cylinder(T(0, 0.03f, 0), 0.037f, 0.037f, 0.03f, 10, C(0.9f, 0.85f, 0.7f));  // paper band
  b.Cylinder(T(0, 0.22f, 0), 0.006f, 0.006f, 0.07f, 4, C(0.25f, 0.22f, 0.2f));  // fuse
  b.Sphere(T(0, 0.295f, 0), 0.012f, 0, C(1.0f, 0.8f, 0.3f));                    // spark
  return b.Build("HandDynamite");
}

engine::MeshPtr DynamiteChargeModel() {
  engine::MeshBuilder b;
  // Centres 0.045 off the axis lie about 0.078 apart, under the 0.08 diameter, so the sticks touch
  // without a gap. Starting at -0.12 centres their length on the origin.
  for (int i = 0; i < 3; ++i) {
    const engine::DetMath::SineCosine a = engine::DetMath::SinCos(glm::radians(120.0f * static_cast<float>(i)));
    b.Cylinder(T(a.Cos * 0.045f, -0.12f, a.Sin * 0.045f), 0.04f, 0.04f, 0.24f, 10, C(0.8f, 0.12f, 0.1f));
  }
  b.Cylinder(T(0, -0.02f, 0), 0.095f, 0.095f, 0.03f, 12, C(0.3f, 0.25f, 0.2f));  // binding
  b.Cylinder(T(0, 0.12f, 0), 0.006f, 0.006f, 0.08f, 4, C(0.25f, 0.22f, 0.2f));
  b.Sphere(T(0, 0.205f, 0), 0.014f, 0, C(1.0f, 0.8f, 0.3f));
  return b.Build("DynamiteCharge");
}

}  // namespace game
