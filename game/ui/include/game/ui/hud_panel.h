#pragma once
// HudPanel: the in-game head-up display. This holds the values the role state pushes to it
// (battery and hit-point fractions); the bars, depth, perks and target marker build on them.

#include "game/core/scene_singleton.h"

namespace game {

class HudPanel : public SceneSingleton<HudPanel> {
public:
  // Called by the role state on every battery change; fraction of the capacity, not clamped.
  void SetBattery(float fraction);
  // Called by the role state on every hit-point change; fraction of 100.
  void SetHP(float fraction);

  float BatteryFraction() const { return m_BatteryFraction; }
  float HPFraction() const { return m_HPFraction; }

private:
  float m_BatteryFraction = 1.0f;
  float m_HPFraction = 1.0f;
};

}  // namespace game
