#pragma once
// MoveController: first-person movement. The role state stops it on death and moves it to the
// spawn point on respawn.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"

namespace engine {
class Transform;
}

namespace game {

class MoveController : public engine::Component {
public:
  // Stops the jetpack sound and flight.
  void Death();
  // Puts the player at the spawn point's position and rotation, at rest.
  void Respawn(const engine::Transform& pos);

  bool IsFlying() const { return m_IsFlying; }
  glm::vec3 Velocity() const { return m_Velocity; }

private:
  bool m_IsFlying = false;
  glm::vec3 m_Velocity{0.0f};
};

}  // namespace game
