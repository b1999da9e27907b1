#pragma once
// MagmaDetector: on the player. Notices the magma volumes (trigger colliders tagged "Magma") the
// player's capsule overlaps and, while there is at least one, drains one hit point per second.
// Entering magma flashes the hurt overlay once, however many volumes overlap.

#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
}

namespace game {

class RoleManager;

class MagmaDetector : public engine::Component {
public:
  // Set in the scene.
  RoleManager* m_Role = nullptr;

  bool InMagma() const { return m_InMagma; }
  std::size_t VolumeCount() const { return m_MagmaColliders.size(); }

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void Update() override;

private:
  // The volumes overlapped now, by the collider's identity.
  std::unordered_map<const engine::Collider*, engine::Ref<engine::Collider>> m_MagmaColliders;
  bool m_InMagma = false;
};

}  // namespace game
