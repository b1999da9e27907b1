#pragma once
// The models of what the player holds and throws, built from simple solids with vertex colours,
// in metres; the scene places them in front of the eye.
//   MakeDigToolModel(level)   the digging tool of levels 1-7 (shovels, picks, then drills),
//                             pointing +Z: a body that stays still and a head that strikes or spins
//   HandDynamiteModel()       one stick held in the hand
//   DynamiteChargeModel()     the thrown bundle of three sticks

#include <glm/glm.hpp>

#include "engine/render/mesh.h"

namespace game {

struct DigToolModel {
  engine::MeshPtr Body;        // the handle and everything that stays still
  engine::MeshPtr Head;        // the blade, pick or drill bit: the part that strikes or spins
  glm::vec3 HeadOffset{0.0f};  // where the head sits on the body
  bool IsDrill = false;        // levels 5-7
};
inline constexpr int DigToolModelLevels = 7;
DigToolModel MakeDigToolModel(int level);

engine::MeshPtr HandDynamiteModel();
engine::MeshPtr DynamiteChargeModel();

}  // namespace game
