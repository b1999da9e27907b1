#pragma once
// ToolController: what the player's hands do. The role state drives its level, its buttons,
// the item in hand and its death; aiming, digging and pick-up build on these.

#include "engine/core/component.h"
#include "game/player/tool_type.h"

namespace game {

class ToolController : public engine::Component {
public:
  // Called by the role state whenever the digging tool's level is set (1-7).
  void SetToolLevel(int level);
  // Binds the touch buttons and takes the digging tool in hand; called once per game start.
  void InitButtons();
  // Stops the digging sound; called when the player dies.
  void Death();

  ToolType CurrentTool() const { return m_CurrentTool; }
  void SetCurrentTool(ToolType tool) { m_CurrentTool = tool; }
  int ToolLevel() const { return m_ToolLevel; }
  bool ButtonsBound() const { return m_ButtonsBound; }
  bool IsDigSoundPlaying() const { return m_DigSoundPlaying; }

private:
  ToolType m_CurrentTool = ToolType::BurrakTool;
  int m_ToolLevel = 0;
  bool m_ButtonsBound = false;
  bool m_DigSoundPlaying = false;
};

}  // namespace game
