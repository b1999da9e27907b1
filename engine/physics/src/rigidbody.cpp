/*
 * Routes a rigid body's motion to wherever it is kept at the moment: the proxy's own fields, the
 * Bullet body, or the component's members when neither exists. OwnOf and BodyOf make that choice
 * and never both give a result for one proxy. Enabling registers the component with the physics
 * world, while disabling and destruction unregister it if it still has a proxy.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "bullet_util.h"
#include "engine/physics/physics_world.h"
#include "world_impl.h"

namespace engine {
namespace {

// The Bullet body whose motion Bullet keeps; null for one stepped by our code (see OwnOf).
btRigidBody* BodyOf(detail::BodyProxy* proxy) { return proxy && !proxy->Own ? proxy->Body.get() : nullptr; }
// Without a Body this gives null as well, so a proxy that is not built yet falls through to the
// component's members.
detail::BodyProxy* OwnOf(detail::BodyProxy* proxy) { return proxy && proxy->Own && proxy->Body ? proxy : nullptr; }

}  // namespace

Rigidbody::~Rigidbody() {
  if (m_Proxy)
    if (PhysicsWorld* world = PhysicsWorld::TryGet()) world->m_Impl->Unregister(*this);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* world = PhysicsWorld::TryGet()) world->m_Impl->Register(*this);
}

void Rigidbody::OnDisable() {
  if (m_Proxy)
    if (PhysicsWorld* world = PhysicsWorld::TryGet()) world->m_Impl->Unregister(*this);
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (kinematic == m_Kinematic) return;
  // The motion is copied out before m_Kinematic changes, because this test needs the old flag.
  if (btRigidBody* body = BodyOf(m_Proxy); body && !m_Kinematic) {
    m_Velocity = detail::ToGlm(body->getLinearVelocity());
    m_AngularVelocity = detail::ToGlm(body->getAngularVelocity());
  } else if (detail::BodyProxy* own = OwnOf(m_Proxy)) {
    m_Velocity = own->Velocity;
    m_AngularVelocity = own->Spin;
  }
  m_Kinematic = kinematic;
  if (m_Proxy) m_Proxy->NeedsRebuild = true;
}

glm::vec3 Rigidbody::Velocity() const {
  if (const detail::BodyProxy* own = OwnOf(m_Proxy)) return own->Velocity;
  if (btRigidBody* body = BodyOf(m_Proxy)) return detail::ToGlm(body->getLinearVelocity());
  return m_Velocity;
}

void Rigidbody::SetVelocity(glm::vec3 velocity) {
  m_Velocity = velocity;
  if (detail::BodyProxy* own = OwnOf(m_Proxy)) own->Velocity = velocity;
  // A kinematic Bullet body is not given the velocity; it stays in m_Velocity.
  if (btRigidBody* body = BodyOf(m_Proxy); body && !m_Kinematic) body->setLinearVelocity(detail::ToBt(velocity));
}

glm::vec3 Rigidbody::AngularVelocity() const {
  if (const detail::BodyProxy* own = OwnOf(m_Proxy)) return own->Spin;
  if (btRigidBody* body = BodyOf(m_Proxy)) return detail::ToGlm(body->getAngularVelocity());
  return m_AngularVelocity;
}

void Rigidbody::SetAngularVelocity(glm::vec3 velocity) {
  m_AngularVelocity = velocity;
  if (detail::BodyProxy* own = OwnOf(m_Proxy)) own->Spin = velocity;
  if (btRigidBody* body = BodyOf(m_Proxy); body && !m_Kinematic) body->setAngularVelocity(detail::ToBt(velocity));
}

void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
  if (m_Kinematic) return;
  // The floor keeps the impulse division finite: with Mass 0, an impulse of 1 changes the velocity
  // by 10000.
  const float mass = std::max(Mass, 1e-4f);
  btRigidBody* body = BodyOf(m_Proxy);
  detail::BodyProxy* own = OwnOf(m_Proxy);
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration: {
      // StepOwnBody later divides by the same floored mass, so an acceleration of 3 on mass 2 is
      // stored as force 6 and comes out as 3 again.
      const glm::vec3 f = mode == ForceMode::Force ? force : force * mass;
      if (own)
        own->Force += f;
      else if (body)
        body->applyCentralForce(detail::ToBt(f));
      else
        m_PendingForce += f;
      break;
    }
    case ForceMode::Impulse:
    case ForceMode::VelocityChange: {
      // These modes act at once, with no time step involved: an impulse of 10 on mass 2 adds 5.
      const glm::vec3 dv = mode == ForceMode::VelocityChange ? force : force / mass;
      if (own)
        own->Velocity += dv;
      else if (body)
        body->setLinearVelocity(body->getLinearVelocity() + detail::ToBt(dv));
      else
        m_Velocity += dv;
      break;
    }
  }
}

}  // namespace engine
