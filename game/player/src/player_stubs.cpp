#include "engine/core/game_object.h"
#include "game/player/move_controller.h"
#include "game/player/tool_controller.h"

namespace game {

void ToolController::SetToolLevel(int level) { m_ToolLevel = level; }

void ToolController::InitButtons() {
  m_ButtonsBound = true;
  m_CurrentTool = ToolType::BurrakTool;
}

void ToolController::Death() { m_DigSoundPlaying = false; }

void MoveController::Death() {
  m_IsFlying = false;
}

void MoveController::Respawn(const engine::Transform& pos) {
  // A player who died in the air lands at the spawn point at rest: the old velocity and the
  // fall being measured would otherwise carry over.
  m_Velocity = glm::vec3(0.0f);
  m_IsFlying = false;
  engine::Transform& self = GetTransform();
  self.SetPosition(pos.Position());
  self.SetRotation(pos.Rotation());
}

}  // namespace game
