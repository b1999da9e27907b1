/*
 * Builds triangle meshes out of simple solids. Each shape call appends to the one mesh in m_Mesh
 * under its own matrix, so a model can be put together from several calls; BeginSubMesh closes a
 * range of indices, and Build closes the last one, hands the mesh over and leaves the builder
 * empty. The solids choose their winding after the transform, by testing each face against an
 * outward direction, so a mirroring matrix does not turn them inside out.
 */
#include "engine/render/mesh_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

glm::vec3 Point(const glm::mat4& m, glm::vec3 p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

// The inverse transpose keeps normals at right angles to a surface under uneven scale: scaling x
// by 2 turns the direction (1, 1, 0) into (0.5, 1, 0) before normalizing. The matrix must be
// invertible, so no axis may be scaled to zero.
glm::vec3 Normal(const glm::mat4& m, glm::vec3 n) {
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  return glm::normalize(nm * n);
}

// Mixes the bits so that neighbouring inputs give unrelated results. The same input gives the same
// output, so a jittered sphere is repeatable for its seed.
std::uint32_t Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

}  // namespace

std::uint32_t MeshBuilder::AddVertex(glm::vec3 p, glm::vec3 n, std::uint32_t colour) {
  m_Mesh.Vertices.push_back({p, n, colour});
  return static_cast<std::uint32_t>(m_Mesh.Vertices.size() - 1);
}

// Gives each triangle three vertices of its own, so that the face normal is not shared and edges
// look sharp. The winding is the caller's: the normal follows the order a, b, c.
void MeshBuilder::AddFlatTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, std::uint32_t colour) {
  glm::vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  // Skips triangles with almost no area before the division, which would otherwise give a useless
  // normal.
  if (len < 1e-12f) return;
  n /= len;
  const std::uint32_t i = AddVertex(a, n, colour);
  AddVertex(b, n, colour);
  AddVertex(c, n, colour);
  m_Mesh.Indices.insert(m_Mesh.Indices.end(), {i, i + 1, i + 2});
}

void MeshBuilder::Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 colour) {
  AddFlatTriangle(a, b, c, PackColour(colour));
}

// The box is centred on the origin of m, and size is the full edge length.
void MeshBuilder::Box(const glm::mat4& m, glm::vec3 size, glm::vec4 colour) {
  const std::uint32_t col = PackColour(colour);
  const glm::vec3 h = size * 0.5f;
  for (int f = 0; f < 6; ++f) {
    // Two faces an axis, positive first: f = 3 gives axis 1 with sign -1, the face towards
    // negative y.
    const int axis = f / 2;
    glm::vec3 n(0.0f);
    n[axis] = (f % 2 == 0) ? 1.0f : -1.0f;
    glm::vec3 u(0.0f), v(0.0f);
    u[(axis + 1) % 3] = 1.0f;
    v[(axis + 2) % 3] = 1.0f;
    auto corner = [&](float su, float sv) { return Point(m, (n + u * su + v * sv) * h); };
    // c0 and c2 are opposite corners and both triangles share that diagonal, so swapping c1 and c3
    // turns both round.
    const glm::vec3 c0 = corner(-1, -1), c2 = corner(1, 1);
    glm::vec3 c1 = corner(1, -1), c3 = corner(-1, 1);
    // Wind so that the face normal points out of the box, whatever m does to handedness.
    if (glm::dot(glm::cross(c1 - c0, c2 - c0), Normal(m, n)) < 0.0f) std::swap(c1, c3);
    AddFlatTriangle(c0, c1, c2, col);
    AddFlatTriangle(c0, c2, c3, col);
  }
}

// Starts from an icosahedron and splits each face into four per subdivision: 20, 80, 320, up to
// 5120 faces at the limit of 4. Flat or jittered spheres get separate triangles, smooth ones share
// their vertices.
void MeshBuilder::Sphere(const glm::mat4& m, float radius, int subdivisions, glm::vec4 colour, float jitter,
                         unsigned seed, bool flat) {
  const std::uint32_t col = PackColour(colour);
  // The golden ratio; with it the twelve points below are the corners of a regular icosahedron.
  const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
  std::vector<glm::vec3> verts = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                  {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  for (glm::vec3& v : verts) v = glm::normalize(v);
  std::vector<std::array<std::uint32_t, 3>> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                                     {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                                     {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                                     {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (int s = 0; s < std::clamp(subdivisions, 0, 4); ++s) {
    // Remembers the midpoint of each edge, so the two faces beside it share one vertex. Separate
    // copies would get different jitter, as that depends on the index, and the surface would
    // crack.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> mid;
    auto middle = [&](std::uint32_t a, std::uint32_t b) {
      // Ordered, so that edge a-b and edge b-a find the same entry.
      const auto key = std::minmax(a, b);
      auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      // Normalizing lifts the midpoint from the flat edge to the unit sphere.
      verts.push_back(glm::normalize(verts[a] + verts[b]));
      const auto idx = static_cast<std::uint32_t>(verts.size() - 1);
      mid[key] = idx;
      return idx;
    };
    std::vector<std::array<std::uint32_t, 3>> next;
    for (const auto& f : faces) {
      // Three corner triangles and the middle one, all wound like the face they replace.
      const std::uint32_t a = middle(f[0], f[1]), b = middle(f[1], f[2]), c = middle(f[2], f[0]);
      next.push_back({f[0], a, c});
      next.push_back({f[1], b, a});
      next.push_back({f[2], c, b});
      next.push_back({a, b, c});
    }
    faces = std::move(next);
  }
  std::vector<glm::vec3> pos(verts.size());
  for (std::size_t i = 0; i < verts.size(); ++i) {
    float r = radius;
    if (jitter > 0.0f) {
      // k runs from 0 to 1 and is spread to either side of the radius: k = 0.75 with jitter 0.2
      // gives a factor of 1.1.
      const float k = static_cast<float>(Hash(static_cast<std::uint32_t>(i) * 747796405u + seed) & 0xffffu) / 65535.0f;
      r *= 1.0f + jitter * (2.0f * k - 1.0f);
    }
    pos[i] = verts[i] * r;
  }
  // Jitter forces flat shading, because the direction from the centre is no longer the normal of
  // the moved surface.
  if (flat || jitter > 0.0f) {
    for (const auto& f : faces) {
      glm::vec3 a = Point(m, pos[f[0]]), b = Point(m, pos[f[1]]), c = Point(m, pos[f[2]]);
      // The icosahedron's faces above are counter-clockwise from outside in a right-handed reading;
      // pick the order whose normal points away from the centre.
      const glm::vec3 centre = Point(m, glm::vec3(0.0f));
      if (glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - centre) < 0.0f) std::swap(b, c);
      AddFlatTriangle(a, b, c, col);
    }
    return;
  }
  // Face indices count from this sphere's first vertex, while the mesh may already hold other
  // shapes.
  const auto base = static_cast<std::uint32_t>(m_Mesh.Vertices.size());
  for (std::size_t i = 0; i < verts.size(); ++i) AddVertex(Point(m, pos[i]), Normal(m, verts[i]), col);
  for (const auto& f : faces) {
    std::uint32_t a = base + f[0], b = base + f[1], c = base + f[2];
    const glm::vec3 pa = m_Mesh.Vertices[a].Position, pb = m_Mesh.Vertices[b].Position,
                    pc = m_Mesh.Vertices[c].Position;
    if (glm::dot(glm::cross(pb - pa, pc - pa), m_Mesh.Vertices[a].Normal) < 0.0f) std::swap(b, c);
    m_Mesh.Indices.insert(m_Mesh.Indices.end(), {a, b, c});
  }
}

// Stands on y = 0 and rises to height. The radii may differ, and a radius of 0 at one end makes a
// cone without a cap there. Fewer than 3 segments become 3.
void MeshBuilder::Cylinder(const glm::mat4& m, float radiusBottom, float radiusTop, float height, int segments,
                           glm::vec4 colour, bool smooth) {
  const std::uint32_t col = PackColour(colour);
  segments = std::max(3, segments);
  // How far the side normal tilts upwards: radii 2 and 1 over height 1 give 1, a tilt of 45
  // degrees. The lower limit on height avoids dividing by zero.
  const float slope = (radiusBottom - radiusTop) / std::max(height, 1e-6f);
  auto ring = [&](float r, float y, int i) {
    const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
    return glm::vec3(std::cos(a) * r, y, std::sin(a) * r);
  };
  const glm::vec3 centre = Point(m, {0.0f, height * 0.5f, 0.0f});
  for (int i = 0; i < segments; ++i) {
    const glm::vec3 b0 = ring(radiusBottom, 0, i), b1 = ring(radiusBottom, 0, i + 1);
    const glm::vec3 t0 = ring(radiusTop, height, i), t1 = ring(radiusTop, height, i + 1);
    const glm::vec3 wb0 = Point(m, b0), wb1 = Point(m, b1), wt0 = Point(m, t0), wt1 = Point(m, t1);
    if (smooth) {
      auto sideNormal = [&](int k) {
        const float a = glm::two_pi<float>() * static_cast<float>(k) / static_cast<float>(segments);
        return Normal(m, glm::normalize(glm::vec3(std::cos(a), slope, std::sin(a))));
      };
      // The slope is the same all the way up, so both ends of a side line share one normal.
      const glm::vec3 n0 = sideNormal(i), n1 = sideNormal(i + 1);
      auto quad = [&](glm::vec3 a, glm::vec3 an, glm::vec3 b, glm::vec3 bn, glm::vec3 c, glm::vec3 cn) {
        // At the tip of a cone two corners coincide, and that triangle is left out.
        if (glm::length(glm::cross(b - a, c - a)) < 1e-12f) return;
        std::uint32_t ia = AddVertex(a, an, col), ib = AddVertex(b, bn, col), ic = AddVertex(c, cn, col);
        if (glm::dot(glm::cross(b - a, c - a), an + bn + cn) < 0.0f) std::swap(ib, ic);
        m_Mesh.Indices.insert(m_Mesh.Indices.end(), {ia, ib, ic});
      };
      quad(wb0, n0, wt0, n0, wt1, n1);
      quad(wb0, n0, wt1, n1, wb1, n1);
    } else {
      auto tri = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        const glm::vec3 mid = (a + b + c) / 3.0f;
        const glm::vec3 origin = Point(m, glm::vec3(0.0f));
        const glm::vec3 axis = glm::normalize(Point(m, {0, 1, 0}) - origin);
        // The nearest point on the axis; the direction from it to the middle of the triangle
        // points outwards.
        const glm::vec3 axisPoint = origin + axis * glm::dot(mid - origin, axis);
        if (glm::dot(glm::cross(b - a, c - a), mid - axisPoint) < 0.0f) std::swap(b, c);
        AddFlatTriangle(a, b, c, col);
      };
      tri(wb0, wt0, wt1);
      tri(wb0, wt1, wb1);
    }
    // Caps.
    const glm::vec3 bottomCentre = Point(m, {0, 0, 0}), topCentre = Point(m, {0, height, 0});
    // Each cap is a fan with one triangle per segment. Its vertices are separate from the side's,
    // so the rim stays sharp even when the side is smooth.
    auto cap = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 outward) {
      if (glm::length(glm::cross(b - a, c - a)) < 1e-12f) return;
      if (glm::dot(glm::cross(b - a, c - a), outward) < 0.0f) std::swap(b, c);
      AddFlatTriangle(a, b, c, col);
    };
    if (radiusBottom > 0.0f) cap(bottomCentre, wb0, wb1, bottomCentre - centre);
    if (radiusTop > 0.0f) cap(topCentre, wt0, wt1, topCentre - centre);
  }
}

// Two pyramids joined at a ring on y = 0, with 2 * sides flat triangles. Four sides with
// halfHeight equal to radius give a regular octahedron.
void MeshBuilder::Bipyramid(const glm::mat4& m, float radius, float halfHeight, int sides, glm::vec4 colour) {
  const std::uint32_t col = PackColour(colour);
  sides = std::max(3, sides);
  const glm::vec3 top = Point(m, {0, halfHeight, 0}), bottom = Point(m, {0, -halfHeight, 0});
  const glm::vec3 centre = Point(m, glm::vec3(0.0f));
  for (int i = 0; i < sides; ++i) {
    const float a0 = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(sides);
    const float a1 = glm::two_pi<float>() * static_cast<float>(i + 1) / static_cast<float>(sides);
    const glm::vec3 p0 = Point(m, {std::cos(a0) * radius, 0, std::sin(a0) * radius});
    const glm::vec3 p1 = Point(m, {std::cos(a1) * radius, 0, std::sin(a1) * radius});
    for (const glm::vec3& apex : {top, bottom}) {
      glm::vec3 b = p0, c = p1;
      // The solid is convex around its centre, so the direction from there to the middle of a face
      // points outwards.
      if (glm::dot(glm::cross(b - apex, c - apex), (apex + b + c) / 3.0f - centre) < 0.0f) std::swap(b, c);
      AddFlatTriangle(apex, b, c, col);
    }
  }
}

// The ring lies flat around the y axis: radius reaches to the middle of the tube, and tube is the
// tube's own radius.
void MeshBuilder::Torus(const glm::mat4& m, float radius, float tube, int segments, int sides, glm::vec4 colour) {
  const std::uint32_t col = PackColour(colour);
  segments = std::max(3, segments);
  sides = std::max(3, sides);
  const auto base = static_cast<std::uint32_t>(m_Mesh.Vertices.size());
  // Both loops run one step past the end and repeat the first ring and the first point of each
  // ring, so the index sums below need no wrapping. With 3 segments and 3 sides that is 16
  // vertices.
  for (int i = 0; i <= segments; ++i) {
    const float u = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
    const glm::vec3 ringCentre(std::cos(u) * radius, 0.0f, std::sin(u) * radius);
    for (int j = 0; j <= sides; ++j) {
      const float v = glm::two_pi<float>() * static_cast<float>(j) / static_cast<float>(sides);
      // Points from the middle of the tube to its surface, so it serves as both offset and normal.
      const glm::vec3 n(std::cos(u) * std::cos(v), std::sin(v), std::sin(u) * std::cos(v));
      AddVertex(Point(m, ringCentre + n * tube), Normal(m, n), col);
    }
  }
  const auto stride = static_cast<std::uint32_t>(sides + 1);
  for (int i = 0; i < segments; ++i)
    for (int j = 0; j < sides; ++j) {
      // With 8 sides the stride is 9, so i = 2 and j = 3 give a = base + 21, b = base + 30, c =
      // base + 31 and d = base + 22.
      const std::uint32_t a = base + static_cast<std::uint32_t>(i) * stride + static_cast<std::uint32_t>(j);
      const std::uint32_t b = a + stride, c = b + 1, d = a + 1;
      for (std::array<std::uint32_t, 3> t :
           {std::array<std::uint32_t, 3>{a, b, c}, std::array<std::uint32_t, 3>{a, c, d}}) {
        const glm::vec3 pa = m_Mesh.Vertices[t[0]].Position, pb = m_Mesh.Vertices[t[1]].Position,
                        pc = m_Mesh.Vertices[t[2]].Position;
        if (glm::dot(glm::cross(pb - pa, pc - pa), m_Mesh.Vertices[t[0]].Normal) < 0.0f) std::swap(t[1], t[2]);
        m_Mesh.Indices.insert(m_Mesh.Indices.end(), t.begin(), t.end());
      }
    }
}

// Closes the range of indices added since the last call: a start of 36 and a count of 96 store
// {36, 60}. A call with nothing new adds no empty range.
void MeshBuilder::BeginSubMesh() {
  const auto count = static_cast<std::uint32_t>(m_Mesh.Indices.size());
  if (count > m_SubMeshStart) m_Mesh.SubMeshes.push_back({m_SubMeshStart, count - m_SubMeshStart});
  m_SubMeshStart = count;
}

MeshPtr MeshBuilder::Build(std::string name) {
  BeginSubMesh();
  // One range over everything says no more than an empty list, for which GetSubMesh returns all
  // indices.
  if (m_Mesh.SubMeshes.size() == 1) m_Mesh.SubMeshes.clear();
  m_Mesh.Name = std::move(name);
  m_Mesh.RecalculateBounds();
  auto mesh = std::make_shared<Mesh>(std::move(m_Mesh));
  // A moved-from mesh has no promised contents, so it is replaced by a new one and the builder can
  // be used again.
  m_Mesh = Mesh{};
  m_SubMeshStart = 0;
  return mesh;
}

}  // namespace engine
