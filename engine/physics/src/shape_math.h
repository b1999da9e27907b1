#pragma once
// Exact ray and sphere tests against the primitive shapes, in world space. No Bullet here.
// Rays start outside the shape to hit it: an origin inside a shape is no hit.

#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::detail {

struct RayShapeHit {
  float Distance = 0.0f;
  glm::vec3 Normal{0.0f, 1.0f, 0.0f};
};

// direction is unit length; hits with 0 <= t <= maxDistance count.
std::optional<RayShapeHit> RaySphere(glm::vec3 origin, glm::vec3 direction, float maxDistance, glm::vec3 center,
                                     float radius);
std::optional<RayShapeHit> RayBox(glm::vec3 origin, glm::vec3 direction, float maxDistance, glm::vec3 center,
                                  glm::quat rotation, glm::vec3 halfExtents);
// A capsule is the points within radius of the segment a-b.
std::optional<RayShapeHit> RayCapsule(glm::vec3 origin, glm::vec3 direction, float maxDistance, glm::vec3 a,
                                      glm::vec3 b, float radius);
// Entry and exit of the ray's line through an axis-aligned box; false when it misses.
bool RayAabb(glm::vec3 origin, glm::vec3 direction, glm::vec3 boxMin, glm::vec3 boxMax, float& tEnter, float& tExit);

glm::vec3 ClosestPointOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b);
glm::vec3 ClosestPointOnTriangle(glm::vec3 p, glm::vec3 a, glm::vec3 b, glm::vec3 c);
glm::vec3 ClosestPointInBox(glm::vec3 p, glm::vec3 center, glm::quat rotation, glm::vec3 halfExtents);
// For a point inside the box: the outward normal of the face nearest to it, and its depth under
// that face.
glm::vec3 NearestBoxFace(glm::vec3 p, glm::vec3 center, glm::quat rotation, glm::vec3 halfExtents, float& depth);
// Squared distance between the segments p1-q1 and p2-q2.
float SegmentSegmentDistanceSq(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2);
// The same, with the closest points on each.
float ClosestSegmentSegment(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2, glm::vec3& onFirst,
                            glm::vec3& onSecond);
// Squared distance between the segment p-q and the triangle a-b-c (0 when it passes through),
// with the closest points on each.
float ClosestSegmentTriangle(glm::vec3 p, glm::vec3 q, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3& onSegment,
                             glm::vec3& onTriangle);

}  // namespace engine::detail
