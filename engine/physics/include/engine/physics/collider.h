#pragma once
// Colliders: the shapes scene objects collide with. Each one sits on its object's layer (0-31) and
// carries its object's tag, which is how a ray or trigger hit tells ground from ore.
//   Collider          base of every shape; what query hits and trigger messages name
//   BoxCollider       a box of Size centred on Center
//   SphereCollider    a sphere of Radius centred on Center
//   CapsuleCollider   a capsule of Height (end to end) and Radius along Direction (0 x, 1 y, 2 z)
//   GeometryCollider  a CollisionGeometry (the terrain) the world asks for triangles on demand
// Sizes are in the object's local space and scale with it. A collider takes part while it is
// active and enabled and a PhysicsWorld exists; it follows its object's transform and layer,
// which game code may change at any time (the world sees the change at the next step or query,
// and a collider that did not move costs nothing). The shape fields (IsTrigger, Center, the sizes,
// Geometry) are read when the collider joins the world; a change made after that is seen once
// ShapeChanged() is called (or the object moves). Main thread only.

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/physics/collision_geometry.h"

namespace engine {

namespace detail {
struct ColliderProxy;
struct WorldImpl;
}  // namespace detail

enum class ColliderKind { Box, Sphere, Capsule, Geometry, Controller };

class Collider : public Component {
public:
  ~Collider() override;

  // A trigger does not block anything; it reports objects with a Rigidbody or a
  // CharacterController entering and leaving it (Component::OnTriggerEnter/Exit).
  bool IsTrigger = false;
  // Offset of the shape from the object's origin, local space.
  glm::vec3 Center{0.0f};

  ColliderKind Kind() const { return m_Kind; }
  int Layer() const { return GetGameObject().Layer(); }
  const std::string& Tag() const { return GetGameObject().Tag(); }
  bool CompareTag(std::string_view tag) const { return GetGameObject().CompareTag(tag); }
  // True while the world knows the collider (active, enabled, a world exists).
  bool IsInWorld() const { return m_Proxy != nullptr; }
  // Call after changing a shape field of a collider that is in the world.
  void ShapeChanged();

  void OnEnable() final;
  void OnDisable() final;

protected:
  explicit Collider(ColliderKind kind) : m_Kind(kind) {}
  // Called when the collider leaves the world (disabled, destroyed, or the world goes away).
  virtual void LeftWorld() {}
  detail::ColliderProxy* Proxy() const { return m_Proxy; }

private:
  friend struct detail::WorldImpl;
  ColliderKind m_Kind;
  detail::ColliderProxy* m_Proxy = nullptr;
};

class BoxCollider final : public Collider {
public:
  BoxCollider() : Collider(ColliderKind::Box) {}
  explicit BoxCollider(glm::vec3 size) : Collider(ColliderKind::Box), Size(size) {}
  glm::vec3 Size{1.0f};  // full edge lengths
};

class SphereCollider final : public Collider {
public:
  SphereCollider() : Collider(ColliderKind::Sphere) {}
  explicit SphereCollider(float radius) : Collider(ColliderKind::Sphere), Radius(radius) {}
  float Radius = 0.5f;  // scaled by the largest axis of the object's scale
};

class CapsuleCollider final : public Collider {
public:
  CapsuleCollider() : Collider(ColliderKind::Capsule) {}
  CapsuleCollider(float radius, float height) : Collider(ColliderKind::Capsule), Radius(radius), Height(height) {}
  float Radius = 0.5f;
  float Height = 2.0f;  // end to end, caps included; never less than 2 * Radius in effect
  int Direction = 1;    // axis of the capsule in local space: 0 x, 1 y, 2 z
};

// The geometry is not owned: whoever sets it keeps it alive while the collider is enabled.
// Changing the pointer is seen at the next step or query. Edits inside the geometry need no
// notification: every query asks it for the triangles of the box it looks at.
class GeometryCollider final : public Collider {
public:
  GeometryCollider() : Collider(ColliderKind::Geometry) {}
  explicit GeometryCollider(const CollisionGeometry* geometry) : Collider(ColliderKind::Geometry), Geometry(geometry) {}
  const CollisionGeometry* Geometry = nullptr;
};

}  // namespace engine
