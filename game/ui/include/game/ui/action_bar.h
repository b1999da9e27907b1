#pragma once
// ActionBar: the dynamite and lamp buttons with their counts, and the jetpack indicator.
// A button is hidden while its count is 0, so the player can only select what is there.

#include "game/core/scene_singleton.h"

namespace game {

class ActionBar : public SceneSingleton<ActionBar> {
public:
  void SetDynamiteCount(int count);
  void SetLampCount(int count);
  void SetJetpackLevel(int level);

  int DynamiteCount() const { return m_DynamiteCount; }
  int LampCount() const { return m_LampCount; }
  int JetpackLevel() const { return m_JetpackLevel; }
  bool DynamiteButtonShown() const { return m_DynamiteCount > 0; }
  bool LampButtonShown() const { return m_LampCount > 0; }
  bool JetpackShown() const { return m_JetpackLevel > 1; }

private:
  int m_DynamiteCount = 0;
  int m_LampCount = 0;
  int m_JetpackLevel = 1;
};

}  // namespace game
