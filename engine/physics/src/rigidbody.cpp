#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "bullet_util.h"
#include "engine/physics/physics_world.h"
#include "world_impl.h"

namespace engine {
namespace {

btRigidBody* BodyOf(detail::BodyProxy* proxy) { return proxy ? proxy->Body.get() : nullptr; }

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
  if (btRigidBody* body = BodyOf(m_Proxy); body && !m_Kinematic) {
    m_Velocity = detail::ToGlm(body->getLinearVelocity());
    m_AngularVelocity = detail::ToGlm(body->getAngularVelocity());
  }
  m_Kinematic = kinematic;
  if (m_Proxy) m_Proxy->NeedsRebuild = true;
}

glm::vec3 Rigidbody::Velocity() const {
  if (btRigidBody* body = BodyOf(m_Proxy)) return detail::ToGlm(body->getLinearVelocity());
  return m_Velocity;
}

void Rigidbody::SetVelocity(glm::vec3 velocity) {
  m_Velocity = velocity;
  if (btRigidBody* body = BodyOf(m_Proxy); body && !m_Kinematic) body->setLinearVelocity(detail::ToBt(velocity));
}

glm::vec3 Rigidbody::AngularVelocity() const {
  if (btRigidBody* body = BodyOf(m_Proxy)) return detail::ToGlm(body->getAngularVelocity());
  return m_AngularVelocity;
}

void Rigidbody::SetAngularVelocity(glm::vec3 velocity) {
  m_AngularVelocity = velocity;
  if (btRigidBody* body = BodyOf(m_Proxy); body && !m_Kinematic) body->setAngularVelocity(detail::ToBt(velocity));
}

void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
  if (m_Kinematic) return;
  const float mass = std::max(Mass, 1e-4f);
  btRigidBody* body = BodyOf(m_Proxy);
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration: {
      const glm::vec3 f = mode == ForceMode::Force ? force : force * mass;
      if (body)
        body->applyCentralForce(detail::ToBt(f));
      else
        m_PendingForce += f;
      break;
    }
    case ForceMode::Impulse:
    case ForceMode::VelocityChange: {
      const glm::vec3 dv = mode == ForceMode::VelocityChange ? force : force / mass;
      if (body)
        body->setLinearVelocity(body->getLinearVelocity() + detail::ToBt(dv));
      else
        m_Velocity += dv;
      break;
    }
  }
}

}  // namespace engine
