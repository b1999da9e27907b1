#pragma once
// The procedural models of the dig site, built from simple solids with vertex colours (no model
// files). Each is about a unit across unless stated, centred on its origin, +Y up and +Z the way
// it faces; the scene scales and places them.
//
//   Ore(kind)          eight kinds (0 least valuable .. 7 most), each its own silhouette as well
//                      as its own colour, so they can be told apart without colour
//   Station(kind)      the sell desk, the save station, the workbench (about 2 units tall)
//   DigTool(level)     the digging tool of levels 1-7 (shovels, picks, then drills), pointing +Z
//   HandDynamite()     one stick held in the hand; DynamiteCharge() the thrown bundle
//   Lamp()             submesh 0 the body, submesh 1 the glass; LampPlaced/PreviewMaterials()
//   MagmaPool(w, d)    a flat pool of magma, to be drawn with MagmaMaterial()

#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine::models {

inline constexpr int OreKindCount = 8;
MeshPtr Ore(int kind);
glm::vec3 OreColour(int kind);

enum class StationKind { SellDesk = 0, SaveStation = 1, Workbench = 2 };
MeshPtr Station(StationKind kind);

struct DigToolModel {
  MeshPtr Body;                // the handle and everything that stays still
  MeshPtr Head;                // the blade, pick or drill bit: the part that strikes or spins
  glm::vec3 HeadOffset{0.0f};  // where the head sits on the body
  bool IsDrill = false;        // levels 5-7
};
inline constexpr int DigToolLevels = 7;
DigToolModel DigTool(int level);

MeshPtr HandDynamite();
MeshPtr DynamiteCharge();

MeshPtr Lamp();
std::vector<Material> LampPlacedMaterials();
std::vector<Material> LampPreviewMaterials();
// The light a placed lamp carries: warm, about six units of reach.
inline constexpr float LampLightRange = 6.0f;
inline constexpr float LampLightIntensity = 1.8f;
inline const glm::vec3 LampLightColour{1.0f, 0.82f, 0.55f};

MeshPtr MagmaPool(float width, float depth);
Material MagmaMaterial();

}  // namespace engine::models
