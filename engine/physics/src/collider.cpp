#include "engine/physics/collider.h"

#include "engine/physics/physics_world.h"
#include "world_impl.h"

namespace engine {

Collider::~Collider() {
  // The engine disables a component before destroying it; this covers a world torn down oddly.
  if (m_Proxy)
    if (PhysicsWorld* world = PhysicsWorld::TryGet()) world->m_Impl->Unregister(*this, false);
}

void Collider::ShapeChanged() {
  if (m_Proxy)
    if (PhysicsWorld* world = PhysicsWorld::TryGet()) world->m_Impl->MarkDirty(*m_Proxy);
}

void Collider::OnEnable() {
  if (PhysicsWorld* world = PhysicsWorld::TryGet()) world->m_Impl->Register(*this);
}

void Collider::OnDisable() {
  if (m_Proxy)
    if (PhysicsWorld* world = PhysicsWorld::TryGet()) world->m_Impl->Unregister(*this, true);
}

}  // namespace engine
