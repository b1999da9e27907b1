/*
 * Builds the game's ores, stations, tools, explosives, lamp and magma pool in code from simple
 * coloured solids. Each mesh function fills its own MeshBuilder and ends in Build; nothing is
 * cached here, so a second call builds a second mesh. Parts are placed by matrices that T starts
 * and R or S extend on the right, so a part is turned and scaled about its own origin before it is
 * moved. Ore kinds and tool levels are clamped before they index a colour table. The lamp's
 * material lists depend on the order in which its submeshes are built.
 */
#include "engine/render/models.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/mesh_builder.h"

namespace engine::models {
namespace {

glm::mat4 T(float x, float y, float z) { return glm::translate(glm::mat4(1.0f), {x, y, z}); }
// The turn is multiplied on the right, so it acts before whatever m does. R(R(T(...), 40, Y), 25,
// X) turns a part 25 degrees about X, then 40 about Y, and moves it last.
glm::mat4 R(const glm::mat4& m, float degrees, glm::vec3 axis) { return glm::rotate(m, glm::radians(degrees), axis); }
glm::mat4 S(const glm::mat4& m, glm::vec3 s) { return glm::scale(m, s); }
glm::vec4 C(float r, float g, float b) { return {r, g, b, 1.0f}; }

constexpr glm::vec3 X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};

// Indexed by ore kind in the order of the cases in Ore; reordering one without the other would
// give shapes the wrong colours.
const std::array<glm::vec3, OreKindCount> OreColours{{
    {0.55f, 0.54f, 0.52f},  // stone: grey
    {0.12f, 0.12f, 0.13f},  // coal: black
    {0.66f, 0.42f, 0.3f},   // iron: rust
    {0.85f, 0.46f, 0.22f},  // copper: orange
    {0.82f, 0.85f, 0.9f},   // silver: bright grey-blue
    {1.0f, 0.78f, 0.15f},   // gold: yellow
    {0.72f, 0.9f, 0.86f},   // platinum: pale green-white
    {0.45f, 0.85f, 1.0f},   // diamond: ice blue
}};

}  // namespace

// A kind out of range takes the nearest end of the table, so -3 gives the stone colour.
glm::vec3 OreColour(int kind) { return OreColours[static_cast<std::size_t>(std::clamp(kind, 0, OreKindCount - 1))]; }

MeshPtr Ore(int kind) {
  // The switch and the mesh name use kind too, so it is clamped here as well; otherwise -1 would
  // build the default gem in stone's colour.
  kind = std::clamp(kind, 0, OreKindCount - 1);
  const glm::vec3 base = OreColour(kind);
  const glm::vec4 c(base, 1.0f);
  // Only the colour is scaled, while alpha stays 1: coal's red of 0.12 becomes 0.072.
  const glm::vec4 dark(base * 0.6f, 1.0f);
  MeshBuilder b;
  switch (kind) {
    case 0:  // stone: one lumpy rock
      b.Sphere(glm::mat4(1.0f), 0.45f, 1, c, 0.28f, 3);
      break;
    case 1:  // coal: a heap of blocks
      b.Box(R(T(-0.14f, -0.08f, 0.0f), 20, Y), {0.42f, 0.36f, 0.4f}, c);
      b.Box(R(T(0.18f, -0.12f, 0.08f), -35, Y), {0.3f, 0.28f, 0.3f}, dark);
      b.Box(R(R(T(0.02f, 0.16f, -0.04f), 40, Y), 25, X), {0.3f, 0.3f, 0.3f}, c);
      break;
    case 2:  // iron: crossed hexagonal bars
      // Cylinders rise from their origin along +Y, and 90 degrees about X takes +Y to +Z, so this
      // bar spans z -0.4 to 0.4. The second is turned about Y as well, which takes +Z on to +X,
      // and spans x -0.4 to 0.4.
      b.Cylinder(R(T(0, -0.05f, -0.4f), 90, X), 0.14f, 0.14f, 0.8f, 6, c, false);
      b.Cylinder(R(R(T(-0.4f, 0.1f, 0), 90, Y), 90, X), 0.12f, 0.12f, 0.8f, 6, dark, false);
      break;
    case 3:  // copper: a coil around a core
      b.Torus(R(glm::mat4(1.0f), 20, X), 0.3f, 0.1f, 14, 6, c);
      b.Sphere(glm::mat4(1.0f), 0.18f, 1, dark, 0.0f, 1, true);
      break;
    case 4:  // silver: a star of spikes
      // The same spike three times: upright, then turned onto the Z axis and onto the X axis.
      b.Bipyramid(glm::mat4(1.0f), 0.12f, 0.5f, 4, c);
      b.Bipyramid(R(glm::mat4(1.0f), 90, X), 0.12f, 0.5f, 4, c);
      b.Bipyramid(R(glm::mat4(1.0f), 90, Z), 0.12f, 0.5f, 4, dark);
      break;
    case 5:  // gold: a bar with a bevelled top
      // The lower box ends at y 0.01 and the upper starts at 0.0, so they overlap slightly and
      // leave no gap.
      b.Box(T(0, -0.1f, 0), {0.8f, 0.22f, 0.42f}, dark);
      b.Box(T(0, 0.08f, 0), {0.62f, 0.16f, 0.3f}, c);
      break;
    case 6:  // platinum: three hexagonal crystals from a rock
      // The scale flattens the rock to 0.45 of its height without shrinking the -0.22 offset,
      // because it acts before the move.
      b.Sphere(S(T(0, -0.22f, 0), {1.0f, 0.45f, 1.0f}), 0.36f, 1, C(0.35f, 0.36f, 0.38f), 0.2f, 7);
      b.Bipyramid(T(0, 0.05f, 0), 0.13f, 0.42f, 6, c);
      b.Bipyramid(R(T(0.18f, -0.05f, 0.05f), -30, Z), 0.1f, 0.3f, 6, c);
      b.Bipyramid(R(T(-0.15f, -0.05f, -0.08f), 28, X), 0.1f, 0.28f, 6, glm::vec4(base * 0.85f, 1.0f));
      break;
    default:  // diamond: a cut gem, crown over a pointed pavilion
      // Both halves have their 0.42 radius at y = 0, so the rims meet. The half turn about X sends
      // the second one down to a point at y -0.38.
      b.Cylinder(T(0, 0.0f, 0), 0.42f, 0.26f, 0.16f, 8, c, false);
      b.Cylinder(R(T(0, 0.0f, 0), 180, X), 0.42f, 0.0f, 0.38f, 8, glm::vec4(base * 0.8f, 1.0f), false);
      break;
  }
  return b.Build("Ore" + std::to_string(kind));
}

// Stations stand on y = 0. Boxes are placed by their centre and cylinders by their base, so
// heights have to be stacked by hand: the desk's counter ends at 1.0, its 0.06 thick top is
// centred at 1.03, and the sign post starts at 1.06. Changing one height means moving whatever
// rests on it.
MeshPtr Station(StationKind kind) {
  MeshBuilder b;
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
      // Four legs, 0.84 high and centred at 0.42, reach from the ground to the underside of the
      // top at 0.9 - 0.06 = 0.84.
      for (float x : {-0.9f, 0.9f})
        for (float z : {-0.35f, 0.35f}) b.Box(T(x, 0.42f, z), {0.12f, 0.84f, 0.12f}, darkWood);
      b.Box(T(-0.45f, 1.08f, 0), {0.5f, 0.24f, 0.3f}, C(0.25f, 0.26f, 0.28f));  // anvil block
      b.Box(T(-0.45f, 1.25f, 0), {0.7f, 0.1f, 0.34f}, C(0.3f, 0.31f, 0.33f));
      b.Box(T(0, 1.5f, 0.44f), {1.9f, 1.0f, 0.06f}, darkWood);                  // tool rack
      // A quarter turn about Z takes +Y to -X, so the handle runs from x 0.35 to -0.25 and the
      // metal head sits at its starting end.
      b.Cylinder(R(T(0.35f, 1.2f, 0.4f), 90, Z), 0.03f, 0.03f, 0.6f, 6, wood);  // hanging hammer
      b.Box(T(0.35f, 1.2f, 0.38f), {0.12f, 0.2f, 0.12f}, metal);
      b.Box(T(0.6f, 1.0f, -0.1f), {0.3f, 0.1f, 0.2f}, C(0.85f, 0.4f, 0.1f));  // toolbox
      break;
  }
  return b.Build(kind == StationKind::SellDesk      ? "SellDesk"
                 : kind == StationKind::SaveStation ? "SaveStation"
                                                    : "Workbench");
}

// Body and head are separate meshes, each modelled around its own origin; HeadOffset says where
// the head's origin lies on the body. In each branch it equals the length of the body along +Z, so
// a change to a shaft or housing must be carried over to it.
DigToolModel DigTool(int level) {
  level = std::clamp(level, 1, DigToolLevels);
  DigToolModel m;
  MeshBuilder body, head;
  const glm::vec4 wood = C(0.55f, 0.37f, 0.2f), grip = C(0.15f, 0.15f, 0.17f);
  // The tip colour climbs with the level: iron, steel, copper, silver, gold, diamond.
  static constexpr std::array<glm::vec3, 7> Tips{{{0.45f, 0.43f, 0.4f},
                                                  {0.6f, 0.62f, 0.66f},
                                                  {0.72f, 0.74f, 0.78f},
                                                  {0.85f, 0.48f, 0.25f},
                                                  {0.82f, 0.85f, 0.9f},
                                                  {1.0f, 0.78f, 0.2f},
                                                  {0.45f, 0.88f, 1.0f}}};
  // Levels start at 1 and the table at 0. DigToolLevels must not exceed the seven entries, since
  // the clamp above is the only bound on this index.
  const glm::vec4 tip(Tips[static_cast<std::size_t>(level - 1)], 1.0f);
  if (level <= 2) {  // shovels: a shaft along +Z with a flat blade at the end
    body.Cylinder(R(glm::mat4(1.0f), 90, X), 0.025f, 0.025f, 0.55f, 8, wood);
    body.Box(T(0, 0, -0.02f), {0.12f, 0.04f, 0.05f}, grip);
    // The blade spans z -0.01 to 0.21, so it overlaps the end of the shaft by 0.01. Level 2
    // differs from level 1 by a wider blade as well as its colour.
    head.Box(T(0, 0, 0.1f), {level == 1 ? 0.18f : 0.22f, 0.02f, 0.22f}, tip);
    m.HeadOffset = {0, 0, 0.55f};
  } else if (level <= 4) {  // picks: the shaft, then a curved double point across it
    body.Cylinder(R(glm::mat4(1.0f), 90, X), 0.028f, 0.028f, 0.5f, 8, level == 3 ? wood : grip);
    head.Box(glm::mat4(1.0f), {0.09f, 0.08f, 0.08f}, tip);
    // Turning by -80 degrees points this cone along +X, tilted slightly up; the next one mirrors
    // it along -X. At level 3 that second point is shorter, 0.18 against 0.28, and at level 4 both
    // match.
    head.Cylinder(R(T(0.04f, 0, 0), -80, Z), 0.035f, 0.0f, 0.28f, 6, tip, false);
    head.Cylinder(R(T(-0.04f, 0, 0), 80, Z), 0.035f, 0.0f, level == 4 ? 0.28f : 0.18f, 6, tip, false);
    m.HeadOffset = {0, 0, 0.5f};
  } else {  // drills: a housing with a handle, and a spiral bit along +Z
    m.IsDrill = true;
    const glm::vec4 housing = level == 5   ? C(0.85f, 0.55f, 0.1f)
                              : level == 6 ? C(0.2f, 0.45f, 0.75f)
                                           : C(0.15f, 0.15f, 0.18f);
    body.Cylinder(R(glm::mat4(1.0f), 90, X), 0.07f, 0.07f, 0.3f, 12, housing);
    body.Box(T(0, -0.1f, 0.08f), {0.05f, 0.16f, 0.06f}, grip);
    // The collar covers z 0.3 to 0.35, from the end of the housing to the point where HeadOffset
    // puts the bit.
    body.Cylinder(R(T(0, 0, 0.3f), 90, X), 0.05f, 0.04f, 0.05f, 10, C(0.3f, 0.3f, 0.32f));
    // Level 5 gives a bit 0.22 long, level 6 gives 0.26 and level 7 gives 0.30.
    const float length = 0.22f + 0.04f * static_cast<float>(level - 5);
    head.Cylinder(R(glm::mat4(1.0f), 90, X), 0.04f, 0.0f, length, 6, tip, false);
    // Three crossbars suggest the spiral: each lies 0.05 further along, is turned 40 degrees more
    // and is 0.02 narrower, as the bit tapers. The last is centred at z 0.14, within even the
    // shortest bit.
    for (int i = 0; i < 3; ++i)
      head.Box(R(T(0, 0, 0.04f + 0.05f * static_cast<float>(i)), 35.0f + 40.0f * static_cast<float>(i), Z),
               {0.1f - 0.02f * static_cast<float>(i), 0.012f, 0.02f}, tip);
    m.HeadOffset = {0, 0, 0.35f};
  }
  m.Body = body.Build("DigTool" + std::to_string(level));
  m.Head = head.Build("DigToolHead" + std::to_string(level));
  return m;
}

MeshPtr HandDynamite() {
  MeshBuilder b;
  b.Cylinder(glm::mat4(1.0f), 0.035f, 0.035f, 0.22f, 10, C(0.8f, 0.12f, 0.1f));
  // Slightly wider than the stick, 0.037 against 0.035, so the band's side shows outside the red
  // instead of coinciding with it.
  b.Cylinder(T(0, 0.03f, 0), 0.037f, 0.037f, 0.03f, 10, C(0.9f, 0.85f, 0.7f));  // paper band
  b.Cylinder(T(0, 0.22f, 0), 0.006f, 0.006f, 0.07f, 4, C(0.25f, 0.22f, 0.2f));  // fuse
  b.Sphere(T(0, 0.295f, 0), 0.012f, 0, C(1.0f, 0.8f, 0.3f));                    // spark
  return b.Build("HandDynamite");
}

MeshPtr DynamiteCharge() {
  MeshBuilder b;
  // The sticks stand 120 degrees apart, 0.045 from the axis. Neighbouring centres are about 0.078
  // apart, just under two radii of 0.04, so the bundle has no gaps. It is centred on y = 0, while
  // HandDynamite starts there.
  for (int i = 0; i < 3; ++i) {
    const float a = glm::radians(120.0f * static_cast<float>(i));
    b.Cylinder(T(std::cos(a) * 0.045f, -0.12f, std::sin(a) * 0.045f), 0.04f, 0.04f, 0.24f, 10, C(0.8f, 0.12f, 0.1f));
  }
  // The binding must be wider than the bundle's reach of 0.045 + 0.04 = 0.085 to show around it.
  b.Cylinder(T(0, -0.02f, 0), 0.095f, 0.095f, 0.03f, 12, C(0.3f, 0.25f, 0.2f));  // binding
  b.Cylinder(T(0, 0.12f, 0), 0.006f, 0.006f, 0.08f, 4, C(0.25f, 0.22f, 0.2f));
  b.Sphere(T(0, 0.205f, 0), 0.014f, 0, C(1.0f, 0.8f, 0.3f));
  return b.Build("DynamiteCharge");
}

MeshPtr Lamp() {
  MeshBuilder b;
  b.Cylinder(glm::mat4(1.0f), 0.16f, 0.13f, 0.06f, 12, C(0.25f, 0.25f, 0.27f));
  b.Cylinder(T(0, 0.06f, 0), 0.025f, 0.025f, 0.3f, 8, C(0.3f, 0.3f, 0.32f));
  b.Torus(T(0, 0.45f, 0), 0.1f, 0.015f, 12, 4, C(0.3f, 0.3f, 0.32f));
  b.Cylinder(T(0, 0.55f, 0), 0.06f, 0.0f, 0.06f, 8, C(0.3f, 0.3f, 0.32f));
  // Everything before this call is submesh 0, the housing; the bulb after it is submesh 1, so it
  // can have a glowing material of its own.
  b.BeginSubMesh();
  b.Sphere(T(0, 0.45f, 0), 0.09f, 1, C(1.0f, 0.95f, 0.8f));
  return b.Build("Lamp");
}

// In submesh order: lit housing, then emissive bulb. Swapping them would make the housing glow.
std::vector<Material> LampPlacedMaterials() { return {Material::Lit(), Material::Emissive({1.0f, 0.85f, 0.55f})}; }

// Both submeshes get the same see-through material, so the bulb does not glow in the preview.
std::vector<Material> LampPreviewMaterials() {
  const Material ghost = Material::GhostOf({0.45f, 1.0f, 0.55f, 0.45f});
  return {ghost, ghost};
}

// A flat pool centred on the origin at y = 0. Cell counts are rounded down and the cells stretched
// to fit: a width of 1.7 gives 3 cells of about 0.57. A side under 0.5 still gets one cell.
MeshPtr MagmaPool(float width, float depth) {
  MeshBuilder b;
  // A grid, so the glow pattern has vertices to follow at every distance.
  const int nx = std::max(1, static_cast<int>(width / 0.5f)), nz = std::max(1, static_cast<int>(depth / 0.5f));
  const glm::vec4 c = C(1.0f, 0.45f, 0.1f);
  for (int i = 0; i < nx; ++i)
    for (int k = 0; k < nz; ++k) {
      // Edges are computed from the cell index, not by adding up steps, so one cell's x1 is
      // exactly the next cell's x0 and no cracks open between them.
      const float x0 = -width * 0.5f + width * static_cast<float>(i) / static_cast<float>(nx);
      const float x1 = -width * 0.5f + width * static_cast<float>(i + 1) / static_cast<float>(nx);
      const float z0 = -depth * 0.5f + depth * static_cast<float>(k) / static_cast<float>(nz);
      const float z1 = -depth * 0.5f + depth * static_cast<float>(k + 1) / static_cast<float>(nz);
      // Clockwise seen from above (+Y).
      b.Triangle({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, c);
      b.Triangle({x0, 0, z0}, {x1, 0, z1}, {x1, 0, z0}, c);
    }
  return b.Build("MagmaPool");
}

Material MagmaMaterial() { return Material::MagmaGlow({1.0f, 0.42f, 0.08f}); }

}  // namespace engine::models
