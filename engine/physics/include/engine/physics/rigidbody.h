#pragma once
// Rigidbody: makes its object move under physics (gravity, velocity, contacts). The body's shape
// is the first solid (non-trigger) collider on the same object, centred on that collider's
// Center; without one the body is a point that falls through everything. Further colliders on
// the object follow it but add neither mass nor contacts. The world writes the body's pose to
// the object's transform after every step; setting the transform from game code teleports the
// body and keeps its velocity. Bodies never fall asleep, so ground dug away under one is noticed.
// A kinematic body does not move on its own: it follows its transform and pushes other bodies.
// A sphere body (and a shapeless one) is stepped the same to the bit on every CPU: it slides with
// friction along what it meets, rolling as it goes, and does not bounce; other colliders stop it
// where they stand, bodies included, and it is pushed out of what moves into it. Bodies of other
// shapes are stepped by Bullet, whose results may differ in the last bits between CPUs.
// Main thread only.

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

namespace detail {
struct BodyProxy;
struct WorldImpl;
}  // namespace detail

enum class ForceMode {
  Force,           // mass * distance / s^2, spread over the next step
  Acceleration,    // distance / s^2 over the next step, whatever the mass
  Impulse,         // mass * distance / s, at once
  VelocityChange,  // distance / s, at once, whatever the mass
};

class Rigidbody final : public Component {
public:
  ~Rigidbody() override;

  float Mass = 1.0f;          // kilograms; values at or below zero count as a tiny mass
  bool UseGravity = true;     // the world's gravity applies
  float Drag = 0.0f;          // fraction of the linear velocity lost per second, 0..1
  float AngularDrag = 0.05f;  // the same for the spin
  bool FreezeRotation = false;

  bool IsKinematic() const { return m_Kinematic; }
  void SetKinematic(bool kinematic);

  glm::vec3 Velocity() const;
  void SetVelocity(glm::vec3 velocity);
  glm::vec3 AngularVelocity() const;  // radians per second, world space
  void SetAngularVelocity(glm::vec3 velocity);
  // Kinematic bodies ignore forces. A body not in a world yet keeps velocity changes for later.
  void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);

  void OnEnable() override;
  void OnDisable() override;

private:
  friend struct detail::WorldImpl;
  detail::BodyProxy* m_Proxy = nullptr;
  bool m_Kinematic = false;
  // Kept while the body is outside a world, and handed to it when it joins.
  glm::vec3 m_Velocity{0.0f};
  glm::vec3 m_AngularVelocity{0.0f};
  glm::vec3 m_PendingForce{0.0f};  // Force and Acceleration given before the body was built
};

}  // namespace engine
