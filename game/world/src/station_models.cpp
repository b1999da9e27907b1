#include "game/world/station_models.h"

#include <vector>

#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_placement.h"

namespace game {
namespace {

using namespace engine::placement;

const glm::vec4 Wood = C(0.45f, 0.3f, 0.18f), DarkWood = C(0.32f, 0.21f, 0.12f), LightWood = C(0.58f, 0.42f, 0.26f);
const glm::vec4 Metal = C(0.5f, 0.52f, 0.55f), DarkMetal = C(0.22f, 0.23f, 0.25f), Brass = C(0.8f, 0.62f, 0.25f);
const glm::vec4 Gold = C(1.0f, 0.8f, 0.2f);

// The parts that glow (displays, gauges, screens): gathered while a station is built and added
// after its lit parts, as the second submesh.
class GlowParts {
public:
  void Box(const glm::mat4& m, glm::vec3 size, glm::vec4 colour) { m_Parts.push_back({m, size, colour}); }
  void AddTo(engine::MeshBuilder& b) const {
    for (const Part& p : m_Parts) b.Box(p.Where, p.Size, p.Colour);
  }

private:
  struct Part {
    glm::mat4 Where;
    glm::vec3 Size;
    glm::vec4 Colour;
  };
  std::vector<Part> m_Parts;
};

// The sell desk: a shop counter under a striped awning. A till with a lit display on the right,
// a balance scale with gold in one pan on the left, a coin on the front panel and another under
// the awning's edge.
void SellDesk(engine::MeshBuilder& lit, GlowParts& glow) {
  // The counter: plinth, body, three front panels, the green top.
  lit.Box(T(0, 0.06f, 0), {1.9f, 0.12f, 0.75f}, DarkWood);
  lit.Box(T(0, 0.56f, 0), {1.8f, 0.9f, 0.7f}, Wood);
  for (float x : {-0.6f, 0.0f, 0.6f}) lit.Box(T(x, 0.56f, -0.355f), {0.5f, 0.62f, 0.02f}, LightWood);
  lit.Cylinder(R(T(0, 0.58f, -0.365f), -90, X), 0.17f, 0.17f, 0.03f, 20, Gold);  // the coin on the front
  lit.Box(T(0, 1.04f, 0), {2.0f, 0.06f, 0.85f}, C(0.2f, 0.45f, 0.25f));

  // The till: a metal base with a drawer, a sloped key block and a display on a short post.
  lit.Box(T(0.55f, 1.18f, 0.02f), {0.5f, 0.22f, 0.42f}, Metal);
  lit.Box(T(0.55f, 1.12f, -0.2f), {0.42f, 0.08f, 0.03f}, C(0.65f, 0.67f, 0.7f));
  lit.Box(R(T(0.55f, 1.33f, -0.02f), -20, X), {0.44f, 0.12f, 0.28f}, DarkMetal);
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col)
      lit.Box(R(T(0.43f + 0.12f * static_cast<float>(col), 1.4f - 0.03f * static_cast<float>(row),
                  -0.06f - 0.08f * static_cast<float>(row)),
                -20, X),
              {0.08f, 0.03f, 0.06f}, C(0.85f, 0.85f, 0.8f));
  lit.Cylinder(T(0.55f, 1.38f, 0.13f), 0.025f, 0.025f, 0.12f, 8, DarkMetal);
  lit.Box(T(0.55f, 1.55f, 0.13f), {0.34f, 0.14f, 0.06f}, DarkMetal);
  glow.Box(T(0.55f, 1.55f, 0.095f), {0.28f, 0.09f, 0.01f}, C(0.3f, 1.0f, 0.45f));

  // The scale: a post on a foot, a beam across it, a pan hung from each end, gold in one.
  lit.Box(T(-0.5f, 1.09f, 0), {0.3f, 0.04f, 0.2f}, Brass);
  lit.Cylinder(T(-0.5f, 1.1f, 0), 0.02f, 0.02f, 0.42f, 8, Brass);
  lit.Box(T(-0.5f, 1.52f, 0), {0.64f, 0.03f, 0.03f}, Brass);
  lit.Sphere(T(-0.5f, 1.54f, 0), 0.035f, 1, Brass);
  for (float x : {-0.8f, -0.2f}) {
    lit.Cylinder(T(x, 1.3f, 0), 0.006f, 0.006f, 0.22f, 4, DarkMetal);
    lit.Cylinder(T(x, 1.28f, 0), 0.13f, 0.15f, 0.025f, 16, Brass);
  }
  for (int i = 0; i < 3; ++i)
    lit.Sphere(T(-0.83f + 0.05f * static_cast<float>(i), 1.33f + 0.02f * static_cast<float>(i % 2), 0.02f), 0.04f, 1,
               Gold, 0.25f, 11u + static_cast<unsigned>(i));

  // The awning: two posts at the back, red and cream stripes sloping to the front, a scalloped
  // edge along the front with a coin hanging in its middle.
  for (float x : {-0.95f, 0.95f}) lit.Cylinder(T(x, 1.07f, 0.38f), 0.035f, 0.035f, 1.2f, 8, DarkWood);
  const glm::vec4 red = C(0.8f, 0.16f, 0.12f), cream = C(0.95f, 0.9f, 0.78f);
  for (int i = 0; i < 6; ++i) {
    const float x = -0.95f + (1.9f / 6.0f) * (static_cast<float>(i) + 0.5f);
    const glm::vec4 stripe = i % 2 == 0 ? red : cream;
    lit.Box(R(T(x, 2.2f, -0.05f), -14, X), {1.9f / 6.0f, 0.03f, 1.0f}, stripe);
    lit.Box(T(x, 2.02f, -0.54f), {1.9f / 6.0f, 0.14f, 0.02f}, stripe);
  }
  lit.Cylinder(R(T(0, 1.78f, -0.56f), -90, X), 0.13f, 0.13f, 0.03f, 20, Gold);
}

// The workbench: a wooden bench with a shelf under it, a vice at its front corner, a pegboard of
// hanging tools (hammer, wrench, saw, screwdriver and a shovel like the player's) at its back, a
// toolbox, and a battery charger with a lit charge gauge at its right end.
void Workbench(engine::MeshBuilder& lit, GlowParts& glow) {
  lit.Box(T(0, 0.9f, 0), {2.0f, 0.12f, 0.9f}, Wood);
  for (float x : {-0.9f, 0.9f})
    for (float z : {-0.35f, 0.35f}) lit.Box(T(x, 0.42f, z), {0.12f, 0.84f, 0.12f}, DarkWood);
  lit.Box(T(0, 0.25f, 0), {1.8f, 0.05f, 0.72f}, DarkWood);  // the shelf
  lit.Box(T(-0.45f, 0.39f, 0.05f), {0.5f, 0.24f, 0.4f}, LightWood);
  lit.Box(T(0.35f, 0.36f, 0.1f), {0.36f, 0.18f, 0.3f}, C(0.35f, 0.36f, 0.38f));

  // The vice: painted body on a foot, two jaws, the screw out to the front and its bar.
  const glm::vec4 vice = C(0.22f, 0.34f, 0.58f);
  lit.Box(T(-0.7f, 0.98f, -0.22f), {0.22f, 0.05f, 0.2f}, vice);
  lit.Box(T(-0.7f, 1.08f, -0.2f), {0.13f, 0.15f, 0.22f}, vice);
  lit.Box(T(-0.7f, 1.13f, -0.31f), {0.26f, 0.12f, 0.05f}, vice);
  lit.Box(T(-0.7f, 1.13f, -0.41f), {0.26f, 0.12f, 0.05f}, vice);
  lit.Cylinder(R(T(-0.7f, 1.1f, -0.43f), -90, X), 0.015f, 0.015f, 0.14f, 8, Metal);
  lit.Cylinder(R(T(-0.62f, 1.1f, -0.57f), 90, Z), 0.01f, 0.01f, 0.16f, 6, Metal);

  // The pegboard and its tools.
  lit.Box(T(0, 1.52f, 0.44f), {1.9f, 1.0f, 0.05f}, C(0.62f, 0.5f, 0.34f));
  lit.Box(T(0, 2.04f, 0.44f), {1.96f, 0.05f, 0.07f}, DarkWood);
  for (float x : {-0.98f, 0.98f}) lit.Box(T(x, 1.52f, 0.44f), {0.05f, 1.06f, 0.07f}, DarkWood);
  lit.Cylinder(T(-0.72f, 1.15f, 0.4f), 0.022f, 0.022f, 0.38f, 8, Wood);  // hammer
  lit.Box(T(-0.72f, 1.56f, 0.4f), {0.18f, 0.07f, 0.07f}, DarkMetal);
  lit.Box(T(-0.42f, 1.38f, 0.405f), {0.045f, 0.4f, 0.02f}, Metal);  // wrench
  lit.Torus(R(T(-0.42f, 1.62f, 0.405f), 90, X), 0.055f, 0.018f, 12, 4, Metal);
  lit.Box(T(-0.05f, 1.68f, 0.41f), {0.42f, 0.14f, 0.01f}, C(0.75f, 0.77f, 0.8f));  // saw
  lit.Box(T(0.22f, 1.7f, 0.405f), {0.12f, 0.1f, 0.03f}, C(0.6f, 0.2f, 0.1f));
  lit.Cylinder(T(-0.05f, 1.12f, 0.4f), 0.02f, 0.02f, 0.36f, 8, Wood);  // screwdriver
  lit.Box(T(-0.05f, 1.33f, 0.4f), {0.05f, 0.12f, 0.05f}, C(0.85f, 0.7f, 0.1f));
  lit.Cylinder(T(0.5f, 1.12f, 0.4f), 0.025f, 0.025f, 0.55f, 8, Wood);  // a shovel, blade up
  lit.Box(T(0.5f, 1.78f, 0.4f), {0.2f, 0.24f, 0.02f}, C(0.6f, 0.62f, 0.66f));

  // The toolbox.
  lit.Box(T(0.05f, 1.03f, 0.12f), {0.36f, 0.14f, 0.2f}, C(0.85f, 0.4f, 0.1f));
  lit.Box(T(0.05f, 1.12f, 0.12f), {0.16f, 0.03f, 0.03f}, DarkMetal);

  // The charger: a dark case with a battery standing in it and its charge gauge lit.
  lit.Box(T(0.7f, 1.09f, 0.06f), {0.36f, 0.26f, 0.3f}, C(0.2f, 0.22f, 0.22f));
  lit.Cylinder(T(0.7f, 1.22f, 0.08f), 0.09f, 0.09f, 0.28f, 16, C(0.2f, 0.62f, 0.28f));
  lit.Cylinder(T(0.7f, 1.5f, 0.08f), 0.03f, 0.03f, 0.04f, 10, Metal);
  lit.Cylinder(T(0.7f, 1.27f, 0.08f), 0.092f, 0.092f, 0.045f, 16, C(0.1f, 0.1f, 0.1f));
  for (int i = 0; i < 3; ++i)
    glow.Box(T(0.6f + 0.1f * static_cast<float>(i), 1.08f, -0.095f), {0.07f, 0.09f, 0.01f},
             i < 2 ? C(0.3f, 1.0f, 0.4f) : C(0.9f, 0.85f, 0.2f));
}

// The save station: a kiosk with a screen that shows the save icon (a floppy disk), a keyboard
// shelf under it and a lit strip over it.
void SaveStation(engine::MeshBuilder& lit, GlowParts& glow) {
  const glm::vec4 body = C(0.3f, 0.38f, 0.5f), bodyDark = C(0.2f, 0.25f, 0.33f);
  lit.Box(T(0, 0.06f, 0), {1.0f, 0.12f, 0.75f}, DarkMetal);
  lit.Box(T(0, 0.76f, 0.02f), {0.78f, 1.3f, 0.5f}, body);
  lit.Box(T(0, 1.0f, 0.02f), {0.8f, 0.07f, 0.52f}, C(0.35f, 0.65f, 1.0f));  // a band round the body
  lit.Box(T(0, 1.76f, 0), {0.92f, 0.72f, 0.6f}, bodyDark);
  // The screen: its bezel, the glowing glass and the icon on it.
  lit.Box(T(0, 1.76f, -0.305f), {0.76f, 0.56f, 0.02f}, C(0.06f, 0.06f, 0.08f));
  glow.Box(T(0, 1.76f, -0.318f), {0.66f, 0.46f, 0.01f}, C(0.12f, 0.4f, 0.85f));
  glow.Box(T(0, 1.76f, -0.325f), {0.24f, 0.24f, 0.005f}, C(0.92f, 0.95f, 1.0f));  // the disk
  glow.Box(T(0, 1.83f, -0.329f), {0.12f, 0.08f, 0.005f}, C(0.1f, 0.25f, 0.6f));   // its shutter
  glow.Box(T(0, 1.7f, -0.329f), {0.17f, 0.08f, 0.005f}, C(0.55f, 0.75f, 1.0f));   // its label
  // The save icon painted on its back as well, for whoever comes from behind.
  lit.Box(T(0, 1.76f, 0.305f), {0.3f, 0.3f, 0.01f}, C(0.15f, 0.3f, 0.65f));
  lit.Box(T(0, 1.68f, 0.312f), {0.2f, 0.1f, 0.005f}, C(0.9f, 0.92f, 0.95f));
  lit.Box(T(0, 1.85f, 0.312f), {0.14f, 0.09f, 0.005f}, C(0.75f, 0.77f, 0.8f));
  // The keyboard shelf, tilted to the player, with a row of keys.
  lit.Box(R(T(0, 1.2f, -0.38f), -15, X), {0.62f, 0.04f, 0.28f}, bodyDark);
  for (int i = 0; i < 5; ++i)
    lit.Box(R(T(-0.2f + 0.1f * static_cast<float>(i), 1.23f, -0.4f), -15, X), {0.07f, 0.02f, 0.07f},
            C(0.8f, 0.82f, 0.85f));
  // A lit strip along the top of its face.
  glow.Box(T(0, 2.08f, -0.305f), {0.84f, 0.035f, 0.01f}, C(0.35f, 0.7f, 1.0f));
}

}  // namespace

engine::MeshPtr StationModel(StationKind kind) {
  engine::MeshBuilder lit;
  GlowParts glow;
  switch (kind) {
    case StationKind::SellDesk:
      SellDesk(lit, glow);
      break;
    case StationKind::SaveStation:
      SaveStation(lit, glow);
      break;
    case StationKind::Workbench:
      Workbench(lit, glow);
      break;
  }
  // The glowing parts follow the lit ones as a second submesh.
  lit.BeginSubMesh();
  glow.AddTo(lit);
  return lit.Build(kind == StationKind::SellDesk      ? "SellDesk"
                   : kind == StationKind::SaveStation ? "SaveStation"
                                                      : "Workbench");
}

std::vector<engine::Material> StationMaterials() {
  // The glow is the parts' own colour, unlit, a little brighter.
  return {engine::Material::Lit(), engine::Material::Emissive({0.1f, 0.1f, 0.1f})};
}

}  // namespace game
