#pragma once
// CollisionGeometry: a shape the physics world does not own and asks for triangles on demand,
// the way a height field works. The voxel terrain implements it from its own voxel data, so an
// edit costs only the re-mesh: there is no triangle tree to rebuild.
// Everything is in the owning object's local space. Main thread only.

#include <limits>
#include <optional>

#include <glm/glm.hpp>

namespace engine {

struct Aabb {
  glm::vec3 Min{0.0f};
  glm::vec3 Max{0.0f};
};

struct GeometryRayHit {
  float Distance = 0.0f;  // along the ray, in local units
  glm::vec3 Point{0.0f};
  glm::vec3 Normal{0.0f, 1.0f, 0.0f};
};

class TriangleSink {
public:
  virtual ~TriangleSink() = default;
  // One triangle, wound counter-clockwise seen from outside the solid.
  virtual void Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) = 0;
};

class CollisionGeometry {
public:
  virtual ~CollisionGeometry() = default;
  virtual Aabb Bounds() const = 0;
  // Every triangle of the surface that may overlap box (a few extra are fine; missing ones are not).
  virtual void CollectTriangles(const Aabb& box, TriangleSink& sink) const = 0;
  // The nearest hit of origin + direction * t, 0 <= t <= maxDistance (which may be infinite).
  // direction is normalised. Costs what the cells along the ray cost.
  virtual std::optional<GeometryRayHit> Raycast(glm::vec3 origin, glm::vec3 direction,
                                                float maxDistance = std::numeric_limits<float>::infinity()) const = 0;
};

}  // namespace engine
