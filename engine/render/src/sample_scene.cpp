#include "engine/render/sample_scene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/light.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/terrain_palette.h"
#include "engine/render/touch_controls_draw.h"

namespace engine {
namespace {

// The field: x and z from -32 to 32, y from -34 to 10, one sample a unit.
constexpr int MinX = -32, MaxX = 32, MinY = -34, MaxY = 10, MinZ = -32, MaxZ = 32;
constexpr int ChunkCells = 16;

struct Capsule {
  glm::vec3 A, B;
  float Radius;
};

// The hand-dug parts of the site: a shaft, two tunnels, a chamber and a few pits on the surface.
const Capsule Carved[] = {
    {{6, -20, 8}, {6, 14, 8}, 2.2f},       // the shaft
    {{6, -20, 8}, {-18, -20, 8}, 2.0f},    // tunnel west
    {{6, -20, 8}, {6, -20, -16}, 1.8f},    // tunnel south
    {{-21, -19, 8}, {-21, -19, 8}, 5.0f},  // the chamber
    {{0, 0.5f, -8}, {0, 0.5f, -8}, 1.6f},  // pits dug at the surface
    {{-4, 0.4f, -11}, {-4, 0.4f, -11}, 1.2f},
};

const glm::vec3 ShaftFoot{6.0f, -20.0f, 8.0f};

float CapsuleDistance(glm::vec3 p, const Capsule& c) {
  const glm::vec3 ab = c.B - c.A;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 0.0f ? std::clamp(glm::dot(p - c.A, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (c.A + ab * t)) - c.Radius;
}

float CarveDistance(glm::vec3 p) {
  float d = 1e9f;
  for (const Capsule& c : Carved) d = std::min(d, CapsuleDistance(p, c));
  return d;
}

// Positive inside the ground, negative in the air.
float Density(glm::vec3 p) { return std::min(SampleTerrain::SurfaceHeight(p.x, p.z) - p.y, CarveDistance(p)); }

// In the plain palette's materials: 0 earth under grass, 1 dug earth, 3 rock, 4 dark rock.
std::uint8_t MaterialAt(glm::vec3 p) {
  if (CarveDistance(p) < 1.3f) return 1;  // freshly dug
  const float depth = SampleTerrain::SurfaceHeight(p.x, p.z) - p.y;
  if (depth > 14.0f) return 4;
  if (depth > 6.0f) return 3;
  return 0;
}

glm::vec3 NormalAt(glm::vec3 p) {
  const float e = 0.25f;
  const glm::vec3 g(Density(p + glm::vec3(e, 0, 0)) - Density(p - glm::vec3(e, 0, 0)),
                    Density(p + glm::vec3(0, e, 0)) - Density(p - glm::vec3(0, e, 0)),
                    Density(p + glm::vec3(0, 0, e)) - Density(p - glm::vec3(0, 0, e)));
  const float len = glm::length(g);
  return len > 1e-6f ? -g / len : glm::vec3(0, 1, 0);
}

// The ground below p (first solid point stepping down).
glm::vec3 FloorBelow(glm::vec3 p) {
  for (int i = 0; i < 400 && Density(p) <= 0.0f; ++i) p.y -= 0.05f;
  return p;
}

glm::vec3 OnSurface(float x, float z) { return {x, SampleTerrain::SurfaceHeight(x, z), z}; }

glm::mat4 Place(float x, float y, float z) { return glm::translate(glm::mat4(1.0f), {x, y, z}); }
glm::mat4 Turn(const glm::mat4& m, float degrees, glm::vec3 axis) {
  return glm::rotate(m, glm::radians(degrees), axis);
}
glm::vec4 Rgb(float r, float g, float b) { return {r, g, b, 1.0f}; }

// Eight small props of about a unit across, each its own solid and colour: what the render tests
// pick out of the picture one by one.
constexpr int PropKinds = 8;
MeshPtr Prop(int kind) {
  MeshBuilder b;
  const glm::mat4 o(1.0f);
  switch (kind) {
    case 0:
      b.Sphere(o, 0.45f, 1, Rgb(0.6f, 0.58f, 0.55f), 0.25f, 5);  // a lumpy boulder
      break;
    case 1:
      b.Box(o, {0.7f, 0.6f, 0.7f}, Rgb(0.15f, 0.15f, 0.17f));  // a dark cube
      break;
    case 2:
      b.Cylinder(Turn(Place(0, 0, -0.4f), 90, {1, 0, 0}), 0.2f, 0.2f, 0.8f, 6, Rgb(0.7f, 0.35f, 0.3f), false);  // a log
      break;
    case 3:
      b.Torus(Turn(o, 20, {1, 0, 0}), 0.3f, 0.1f, 14, 6, Rgb(0.9f, 0.5f, 0.2f));  // a ring
      break;
    case 4:
      b.Bipyramid(o, 0.25f, 0.5f, 4, Rgb(0.85f, 0.88f, 0.95f));  // an octahedron
      break;
    case 5:
      b.Box(o, {0.8f, 0.3f, 0.45f}, Rgb(0.95f, 0.8f, 0.2f));  // a slab
      break;
    case 6:
      b.Cylinder(Place(0, -0.35f, 0), 0.35f, 0.0f, 0.7f, 7, Rgb(0.6f, 0.9f, 0.75f), false);  // a cone
      break;
    default:
      b.Bipyramid(o, 0.35f, 0.35f, 8, Rgb(0.45f, 0.8f, 1.0f));  // a gem
      break;
  }
  return b.Build("Prop" + std::to_string(kind));
}

// Three big solids, a couple of units tall, that cast shadows on the ground.
MeshPtr Block(int kind) {
  MeshBuilder b;
  switch (kind) {
    case 0:  // a counter with a box on it
      b.Box(Place(0, 0.5f, 0), {2.0f, 1.0f, 0.8f}, Rgb(0.45f, 0.3f, 0.18f));
      b.Box(Place(0.5f, 1.15f, 0), {0.5f, 0.3f, 0.4f}, Rgb(0.5f, 0.52f, 0.55f));
      break;
    case 1:  // a column on a plinth
      b.Cylinder(glm::mat4(1.0f), 0.6f, 0.5f, 0.3f, 16, Rgb(0.5f, 0.52f, 0.55f));
      b.Cylinder(Place(0, 0.3f, 0), 0.22f, 0.18f, 1.6f, 12, Rgb(0.3f, 0.32f, 0.38f));
      break;
    default:  // a table
      b.Box(Place(0, 0.9f, 0), {2.0f, 0.12f, 0.9f}, Rgb(0.45f, 0.3f, 0.18f));
      for (float x : {-0.9f, 0.9f})
        for (float z : {-0.35f, 0.35f}) b.Box(Place(x, 0.42f, z), {0.12f, 0.84f, 0.12f}, Rgb(0.32f, 0.21f, 0.12f));
      break;
  }
  return b.Build("Block" + std::to_string(kind));
}

// A rod held in front of the eye, drawn over the world.
MeshPtr HeldRod() {
  MeshBuilder b;
  b.Cylinder(Turn(glm::mat4(1.0f), 90, {1, 0, 0}), 0.028f, 0.028f, 0.5f, 8, Rgb(0.55f, 0.37f, 0.2f));
  b.Box(Place(0, 0, 0.5f), {0.2f, 0.06f, 0.08f}, Rgb(0.6f, 0.62f, 0.66f));
  return b.Build("HeldRod");
}

// A lantern: a post and a glowing bulb (submesh 1), lit by a warm point light.
MeshPtr Lantern() {
  MeshBuilder b;
  b.Cylinder(glm::mat4(1.0f), 0.16f, 0.13f, 0.06f, 12, Rgb(0.25f, 0.25f, 0.27f));
  b.Cylinder(Place(0, 0.06f, 0), 0.025f, 0.025f, 0.3f, 8, Rgb(0.3f, 0.3f, 0.32f));
  b.BeginSubMesh();
  b.Sphere(Place(0, 0.45f, 0), 0.09f, 1, Rgb(1.0f, 0.95f, 0.8f));
  return b.Build("Lantern");
}
std::vector<Material> LanternMaterials() { return {Material::Lit(), Material::Emissive({1.0f, 0.85f, 0.55f})}; }
constexpr glm::vec3 LanternLight{1.0f, 0.82f, 0.55f};

// A flat square pool, in a grid so the flowing glow has vertices to follow at every distance.
MeshPtr Pool(float width, float depth) {
  MeshBuilder b;
  const int nx = std::max(1, static_cast<int>(width / 0.5f)), nz = std::max(1, static_cast<int>(depth / 0.5f));
  const glm::vec4 c = Rgb(1.0f, 0.45f, 0.1f);
  for (int i = 0; i < nx; ++i)
    for (int k = 0; k < nz; ++k) {
      const float x0 = -width * 0.5f + width * static_cast<float>(i) / static_cast<float>(nx);
      const float x1 = -width * 0.5f + width * static_cast<float>(i + 1) / static_cast<float>(nx);
      const float z0 = -depth * 0.5f + depth * static_cast<float>(k) / static_cast<float>(nz);
      const float z1 = -depth * 0.5f + depth * static_cast<float>(k + 1) / static_cast<float>(nz);
      // Clockwise seen from above (+Y).
      b.Triangle({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, c);
      b.Triangle({x0, 0, z0}, {x1, 0, z1}, {x1, 0, z0}, c);
    }
  return b.Build("Pool");
}

GameObject* AddMesh(Scene& scene, const char* name, MeshPtr mesh, std::vector<Material> materials, glm::vec3 position,
                    glm::vec3 euler = glm::vec3(0.0f), float scale = 1.0f, Transform* parent = nullptr) {
  GameObject* o = scene.CreateObject(name, parent);
  o->GetTransform().SetLocalPosition(position);
  o->GetTransform().SetLocalEulerAngles(euler);
  o->GetTransform().SetLocalScale(glm::vec3(scale));
  o->AddComponent<MeshRenderer>(std::move(mesh), std::move(materials));
  return o;
}

// The terrain's view component, owning the sample terrain for as long as the scene lives.
class SampleTerrainView final : public TerrainView {
public:
  explicit SampleTerrainView(std::shared_ptr<SampleTerrain> terrain)
      : TerrainView(terrain.get()), m_Terrain(std::move(terrain)) {
    Palette = PlainTerrainPalette();
  }

private:
  std::shared_ptr<SampleTerrain> m_Terrain;
};

// A sample HUD: two bars with their labels, texts in Latin and Chinese, a crosshair and the touch
// controls, drawn through the interface list as any game's HUD is.
class SampleHud final : public Component {
public:
  void LateUpdate() override {
    Renderer* renderer = Renderer::TryGet();
    if (!renderer) return;
    Draw(renderer->Ui(), GetTransform().Position().y);
  }

  static void Draw(UiDrawList& ui, float eyeHeight) {
    const glm::vec2 s = ui.ScreenSize();
    const float k = s.y / 720.0f;  // laid out for 720 pixels of height
    TextStyle small;
    small.Size = 18.0f * k;
    small.Align = TextAlign::Centre;
    auto bar = [&](float y, float fill, glm::vec4 colour, const char* label) {
      const UiRect r{16 * k, y * k, 220 * k, 22 * k};
      ui.RoundedRect(r, 6 * k, {0, 0, 0, 0.55f});
      ui.RoundedRect({r.X + 2 * k, r.Y + 2 * k, (r.Width - 4 * k) * fill, r.Height - 4 * k}, 5 * k, colour);
      ui.Text(r, label, small);
    };
    bar(16, 0.82f, {0.85f, 0.2f, 0.2f, 1}, "82%");
    bar(44, 0.64f, {0.25f, 0.7f, 1.0f, 1}, "64%");
    TextStyle big;
    big.Size = 28.0f * k;
    big.Align = TextAlign::Right;
    big.Style = FontStyle::Bold;
    const int height = static_cast<int>(std::floor(eyeHeight - 1.7f));
    ui.Text({s.x - 220 * k, 16 * k, 200 * k, 32 * k}, std::to_string(height) + "m", big);
    ui.Text({s.x - 220 * k, 52 * k, 200 * k, 32 * k}, "Sample", big);
    TextStyle cjk = small;
    cjk.Align = TextAlign::Left;
    ui.Text({16 * k, 74 * k, 300 * k, 24 * k}, "示例 3/8", cjk);
    // Crosshair.
    ui.Rect({s.x * 0.5f - 1.5f * k, s.y * 0.5f - 9 * k, 3 * k, 18 * k}, {1, 1, 1, 0.8f});
    ui.Rect({s.x * 0.5f - 9 * k, s.y * 0.5f - 1.5f * k, 18 * k, 3 * k}, {1, 1, 1, 0.8f});
    const TouchControlVisual controls[] = {
        {TouchControlShape::Stick,
         {40 * k, s.y - 240 * k, 200 * k, 200 * k},
         false,
         true,
         {30 * k, -20 * k},
         "",
         0,
         1.0f},
        {TouchControlShape::Button, {s.x - 200 * k, s.y - 200 * k, 150 * k, 150 * k}, false, true, {}, "A", 0, 1.0f},
        {TouchControlShape::Button, {s.x - 310 * k, s.y - 140 * k, 90 * k, 90 * k}, false, true, {}, "B", 0, 1.0f},
    };
    DrawTouchControls(ui, controls);
  }
};

}  // namespace

// ---- terrain ------------------------------------------------------------------------------------

float SampleTerrain::SurfaceHeight(float x, float z) {
  return 1.3f * std::sin(x * 0.11f + 0.4f) * std::cos(z * 0.09f) +
         0.5f * std::sin(x * 0.29f + 1.0f) * std::sin(z * 0.23f) +
         0.15f * std::sin(x * 0.9f) * std::cos(z * 0.8f + 0.3f);
}

SampleTerrain::SampleTerrain() {
  const int nx = MaxX - MinX + 1, ny = MaxY - MinY + 1, nz = MaxZ - MinZ + 1;
  auto index = [&](int i, int j, int k) {
    return (static_cast<std::size_t>(k) * ny + static_cast<std::size_t>(j)) * nx + static_cast<std::size_t>(i);
  };
  auto world = [&](int i, int j, int k) {
    return glm::vec3(static_cast<float>(MinX + i), static_cast<float>(MinY + j), static_cast<float>(MinZ + k));
  };
  std::vector<float> field(static_cast<std::size_t>(nx) * ny * nz);
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) field[index(i, j, k)] = Density(world(i, j, k));

  // One vertex per cell the surface crosses (surface nets), at the mean of the edge crossings.
  const int cx = nx - 1, cy = ny - 1, cz = nz - 1;
  auto cellIndex = [&](int i, int j, int k) {
    return (static_cast<std::size_t>(k) * cy + static_cast<std::size_t>(j)) * cx + static_cast<std::size_t>(i);
  };
  std::vector<glm::vec3> cellVertex(static_cast<std::size_t>(cx) * cy * cz);
  std::vector<bool> hasVertex(cellVertex.size(), false);
  static constexpr int Edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                       {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (int k = 0; k < cz; ++k)
    for (int j = 0; j < cy; ++j)
      for (int i = 0; i < cx; ++i) {
        float d[8];
        glm::vec3 p[8];
        int solid = 0;
        for (int c = 0; c < 8; ++c) {
          const int di = c & 1, dj = (c >> 1) & 1, dk = (c >> 2) & 1;
          d[c] = field[index(i + di, j + dj, k + dk)];
          p[c] = world(i + di, j + dj, k + dk);
          solid += d[c] > 0.0f ? 1 : 0;
        }
        if (solid == 0 || solid == 8) continue;
        glm::vec3 sum(0.0f);
        int n = 0;
        for (const auto& e : Edges) {
          const float a = d[e[0]], b = d[e[1]];
          if ((a > 0.0f) == (b > 0.0f)) continue;
          const float t = a / (a - b);
          sum += p[e[0]] + (p[e[1]] - p[e[0]]) * t;
          ++n;
        }
        cellVertex[cellIndex(i, j, k)] = sum / static_cast<float>(n);
        hasVertex[cellIndex(i, j, k)] = true;
      }

  // Quads across every edge of the sample grid whose ends differ; a chunk owns the edges whose
  // first sample lies in it.
  const int chunksX = (cx + ChunkCells - 1) / ChunkCells, chunksY = (cy + ChunkCells - 1) / ChunkCells,
            chunksZ = (cz + ChunkCells - 1) / ChunkCells;
  for (int bz = 0; bz < chunksZ; ++bz)
    for (int by = 0; by < chunksY; ++by)
      for (int bx = 0; bx < chunksX; ++bx) {
        Chunk chunk;
        chunk.Info.Id = static_cast<std::uint64_t>((bz * chunksY + by) * chunksX + bx);
        chunk.Info.Revision = 1;
        std::unordered_map<std::size_t, std::uint32_t> local;
        auto vertex = [&](int i, int j, int k) -> std::uint32_t {
          const std::size_t ci = cellIndex(i, j, k);
          auto it = local.find(ci);
          if (it != local.end()) return it->second;
          const glm::vec3 v = cellVertex[ci];
          const auto id = static_cast<std::uint32_t>(chunk.Positions.size());
          chunk.Positions.push_back(v);
          chunk.Normals.push_back(NormalAt(v));
          chunk.Materials.push_back(MaterialAt(v - NormalAt(v) * 0.5f));
          local.emplace(ci, id);
          return id;
        };
        for (int k = bz * ChunkCells; k < std::min(nz, (bz + 1) * ChunkCells); ++k)
          for (int j = by * ChunkCells; j < std::min(ny, (by + 1) * ChunkCells); ++j)
            for (int i = bx * ChunkCells; i < std::min(nx, (bx + 1) * ChunkCells); ++i) {
              const float d0 = field[index(i, j, k)];
              for (int axis = 0; axis < 3; ++axis) {
                int i1 = i, j1 = j, k1 = k;
                (axis == 0 ? i1 : axis == 1 ? j1 : k1) += 1;
                if (i1 >= nx || j1 >= ny || k1 >= nz) continue;
                const float d1 = field[index(i1, j1, k1)];
                if ((d0 > 0.0f) == (d1 > 0.0f)) continue;
                // The four cells around this edge: offsets in the two other axes.
                const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                int cells[4][3];
                bool ok = true;
                const int du[4] = {-1, 0, 0, -1}, dv[4] = {-1, -1, 0, 0};
                for (int q = 0; q < 4; ++q) {
                  int c[3] = {i, j, k};
                  c[u] += du[q];
                  c[v] += dv[q];
                  if (c[0] < 0 || c[1] < 0 || c[2] < 0 || c[0] >= cx || c[1] >= cy || c[2] >= cz ||
                      !hasVertex[cellIndex(c[0], c[1], c[2])]) {
                    ok = false;
                    break;
                  }
                  cells[q][0] = c[0];
                  cells[q][1] = c[1];
                  cells[q][2] = c[2];
                }
                if (!ok) continue;
                std::uint32_t q[4];
                for (int n = 0; n < 4; ++n) q[n] = vertex(cells[n][0], cells[n][1], cells[n][2]);
                // In this cell order the quad's normal points along +axis; the face must look from
                // the solid end towards the air end.
                if (d0 <= 0.0f) std::swap(q[1], q[3]);
                // Cut along the shorter diagonal.
                const glm::vec3 p0 = chunk.Positions[q[0]], p1 = chunk.Positions[q[1]], p2 = chunk.Positions[q[2]],
                                p3 = chunk.Positions[q[3]];
                if (glm::dot(p0 - p2, p0 - p2) <= glm::dot(p1 - p3, p1 - p3))
                  chunk.Indices.insert(chunk.Indices.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
                else
                  chunk.Indices.insert(chunk.Indices.end(), {q[0], q[1], q[3], q[1], q[2], q[3]});
              }
            }
        if (chunk.Indices.empty()) continue;
        chunk.Info.WorldBounds = {chunk.Positions[0], chunk.Positions[0]};
        for (const glm::vec3& p : chunk.Positions) chunk.Info.WorldBounds.Encapsulate(p);
        m_Chunks.push_back(std::move(chunk));
      }
}

void SampleTerrain::ListChunks(std::vector<TerrainChunkInfo>& out) const {
  for (const Chunk& c : m_Chunks) out.push_back(c.Info);
}

bool SampleTerrain::GetChunkMesh(std::uint64_t id, TerrainMeshView& out) const {
  for (const Chunk& c : m_Chunks)
    if (c.Info.Id == id) {
      out = TerrainMeshView{};
      out.Positions = c.Positions;
      out.Normals = c.Normals;
      out.Materials = c.Materials;
      out.Indices = c.Indices;
      return true;
    }
  return false;
}

std::size_t SampleTerrain::TriangleCount() const {
  std::size_t n = 0;
  for (const Chunk& c : m_Chunks) n += c.Indices.size() / 3;
  return n;
}

// ---- the scene ----------------------------------------------------------------------------------

void SampleScene::SetView(SampleView view) const {
  if (!Camera) return;
  Transform& t = Camera->GetTransform();
  if (view == SampleView::Surface) {
    t.SetPosition(OnSurface(-1.0f, -19.0f) + glm::vec3(0, 1.7f, 0));
    t.SetEulerAngles({12.0f, 8.0f, 0.0f});
  } else {
    t.SetPosition(FloorBelow(ShaftFoot + glm::vec3(-2.0f, 0, 0)) + glm::vec3(0, 1.7f, 0));
    t.SetEulerAngles({6.0f, -90.0f, 0.0f});
  }
}

SampleScene BuildSampleScene(Scene& scene, const SampleSceneOptions& options) {
  SampleScene out;
  // The terrain, on an object whose view keeps it alive.
  out.Terrain = std::make_shared<SampleTerrain>();
  scene.CreateObject("Terrain")->AddComponent<SampleTerrainView>(out.Terrain);

  GameObject* envObject = scene.CreateObject("Environment");
  Environment* env = envObject->AddComponent<Environment>();
  GameObject* sun = scene.CreateObject("Sun");
  sun->GetTransform().SetRotation(glm::quatLookAtLH(glm::normalize(env->Settings.SunDirection), glm::vec3(0, 1, 0)));
  Light* sunLight = sun->AddComponent<Light>();
  sunLight->Type = LightType::Directional;
  sunLight->Colour = env->Settings.SunColour;
  sunLight->Intensity = env->Settings.SunIntensity;

  // The camera, its head lamp and a rod in hand.
  out.Camera = scene.CreateObject("Camera");
  Camera* cam = out.Camera->AddComponent<Camera>();
  cam->Lens.FieldOfView = 65.0f;
  Light* headLamp = out.Camera->AddComponent<Light>();
  headLamp->Colour = {1.0f, 0.95f, 0.85f};
  headLamp->Intensity = 0.9f;
  headLamp->Range = 11.0f;
  GameObject* held = AddMesh(scene, "Held", HeldRod(), {Material::Lit()}, {0.32f, -0.3f, 0.45f}, {-8.0f, -12.0f, 0.0f},
                             1.0f, &out.Camera->GetTransform());
  held->GetComponent<MeshRenderer>()->Layer = RenderLayer::ViewModel;
  if (options.Hud) out.Camera->AddComponent<SampleHud>();

  // Three blocks near the shaft, one of them faintly glowing blue.
  AddMesh(scene, "Block", Block(0), {Material::Lit()}, OnSurface(-7, -4), {0, 20, 0});
  AddMesh(scene, "Block", Block(1), {Material{{1, 1, 1, 1}, {0.05f, 0.12f, 0.3f}, 0.3f, Shading::Lit}},
          OnSurface(-1.5f, 0));
  AddMesh(scene, "Block", Block(2), {Material::Lit()}, OnSurface(3.5f, -3), {0, -25, 0});

  // One prop of each kind on the ground in front of the surface camera, half sunk in; more in the
  // tunnel walls below.
  for (int kind = 0; kind < PropKinds; ++kind) {
    const float x = -5.5f + 1.35f * static_cast<float>(kind);
    const glm::vec3 p = OnSurface(x, -13.0f) + glm::vec3(0, 0.12f, 0);
    out.Props.push_back(AddMesh(scene, "Prop", Prop(kind), {Material::Lit()}, p,
                                {10.0f * static_cast<float>(kind), 37.0f * static_cast<float>(kind), 0}, 0.6f));
  }
  std::vector<MeshPtr> props;
  for (int kind = 0; kind < PropKinds; ++kind) props.push_back(Prop(kind));
  for (int i = 0; i < 48; ++i) {
    const float along = -16.0f + 20.0f * static_cast<float>(i) / 48.0f;
    const float side = (i % 2 == 0) ? 1.0f : -1.0f;
    const glm::vec3 p{along, -20.0f + 0.8f * std::sin(static_cast<float>(i)), 8.0f + side * 1.9f};
    out.Props.push_back(AddMesh(scene, "Prop", props[static_cast<std::size_t>(i % PropKinds)], {Material::Lit()}, p,
                                {23.0f * static_cast<float>(i), 41.0f * static_cast<float>(i), 0}, 0.5f));
  }

  // Lanterns on the floors of the tunnels and the chamber.
  const MeshPtr lantern = Lantern();
  for (int i = 0; i < options.Lamps; ++i) {
    glm::vec3 p;
    if (i < 16)
      p = {4.0f - 1.4f * static_cast<float>(i), -20.0f, 8.0f + ((i % 2) ? 0.9f : -0.9f)};
    else if (i < 26)
      p = {6.0f + ((i % 2) ? 0.8f : -0.8f), -20.0f, 6.0f - 2.0f * static_cast<float>(i - 16)};
    else {
      const float a = 6.2831853f * static_cast<float>(i - 26) / 14.0f;
      p = {-21.0f + 3.6f * std::cos(a), -19.0f, 8.0f + 3.6f * std::sin(a)};
    }
    GameObject* l = AddMesh(scene, "Lantern", lantern, LanternMaterials(), FloorBelow(p));
    GameObject* glow = scene.CreateObject("LanternLight", &l->GetTransform());
    glow->GetTransform().SetLocalPosition({0, 0.45f, 0});
    Light* light = glow->AddComponent<Light>();
    light->Colour = LanternLight;
    light->Intensity = 1.8f;
    light->Range = 6.0f;
  }

  // A glowing pool at the bottom of the chamber, and its light.
  const glm::vec3 pool = FloorBelow({-21.0f, -19.0f, 8.0f}) + glm::vec3(0, 0.25f, 0);
  AddMesh(scene, "Pool", Pool(3.5f, 3.5f), {Material::FlowingGlow({1.0f, 0.42f, 0.08f})}, pool);
  GameObject* poolGlow = scene.CreateObject("PoolLight");
  poolGlow->GetTransform().SetPosition(pool + glm::vec3(0, 0.8f, 0));
  Light* glow = poolGlow->AddComponent<Light>();
  glow->Colour = {1.0f, 0.45f, 0.15f};
  glow->Intensity = 2.0f;
  glow->Range = 7.0f;

  // A small prop on the tunnel floor and a see-through one near the shaft.
  AddMesh(scene, "Prop", props[2], {Material::Lit()}, FloorBelow({1.0f, -20.0f, 7.0f}) + glm::vec3(0, 0.12f, 0),
          {0, 0, 80}, 0.3f);
  AddMesh(scene, "Ghost", lantern, {Material::GhostOf({0.45f, 1.0f, 0.55f, 0.45f})}, OnSurface(1.5f, -8.0f));

  out.SetView(options.View);
  return out;
}

}  // namespace engine
