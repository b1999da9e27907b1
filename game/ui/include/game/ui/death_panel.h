#pragma once
// DeathPanel: shown when the player dies, naming the cause.

#include "game/core/scene_singleton.h"

namespace game {

class DeathPanel : public SceneSingleton<DeathPanel> {
public:
  // isHPZero: the hit points ran out (true) or the battery did (false).
  void SetActive(bool isActive, bool isHPZero);

  bool IsShown() const { return m_IsShown; }
  bool IsHPZero() const { return m_IsHPZero; }

private:
  bool m_IsShown = false;
  bool m_IsHPZero = false;
};

}  // namespace game
