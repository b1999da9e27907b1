#pragma once
// MeshBuilder: assembles procedural meshes from simple solids, each placed by a matrix and given
// a flat colour. Faces are flat-shaded (each triangle its own normal) unless the solid is smooth
// by nature (sphere, cylinder sides). Start a new submesh for a part that takes another material.
//
//   MeshBuilder b;
//   b.Box(glm::translate(glm::mat4(1), {0, 0.5f, 0}), {1, 1, 1}, colour);
//   b.BeginSubMesh();
//   b.Sphere(m, 0.2f, 2, glow);
//   MeshPtr mesh = b.Build("Lamp");

#include <glm/glm.hpp>

#include "engine/render/mesh.h"

namespace engine {

class MeshBuilder {
public:
  // Solids, all centred on the origin of m unless stated.
  void Box(const glm::mat4& m, glm::vec3 size, glm::vec4 colour);
  // Icosphere, subdivisions 0 (20 faces) .. 3; smooth normals. jitter > 0 pushes each vertex in
  // or out by up to that fraction of the radius (seeded, so the shape is the same every run).
  void Sphere(const glm::mat4& m, float radius, int subdivisions, glm::vec4 colour, float jitter = 0.0f,
              unsigned seed = 1, bool flat = false);
  // Along +Y, from y = 0 to y = height; radiusTop 0 makes a cone. Flat-capped.
  void Cylinder(const glm::mat4& m, float radiusBottom, float radiusTop, float height, int segments, glm::vec4 colour,
                bool smooth = true);
  // A double pyramid along Y (octahedron when sides = 4): a crystal.
  void Bipyramid(const glm::mat4& m, float radius, float halfHeight, int sides, glm::vec4 colour);
  // A torus around Y.
  void Torus(const glm::mat4& m, float radius, float tube, int segments, int sides, glm::vec4 colour);
  // A triangle, clockwise seen from the front; flat normal.
  void Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 colour);

  // Ends the current submesh and starts another.
  void BeginSubMesh();
  MeshPtr Build(std::string name);

  std::size_t VertexCount() const { return m_Mesh.Vertices.size(); }

private:
  std::uint32_t AddVertex(glm::vec3 p, glm::vec3 n, std::uint32_t colour);
  void AddFlatTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, std::uint32_t colour);

  Mesh m_Mesh;
  std::uint32_t m_SubMeshStart = 0;
};

}  // namespace engine
