#pragma once
// ActionBar: the strip of tool buttons (scene singleton). The dynamite and lamp buttons are
// hidden while their count is 0, so the player can only select what is there; the jetpack
// control shows from jetpack level 2; the sprint and flying indicators follow the movement.
// The three count and level setters follow the role state, SetSprint and SetFly the movement
// controller; both reach them through InterfaceLinks (RoleFeedback and PlayerHud).

#include "game/core/scene_singleton.h"

namespace engine {
class GameObject;
class InputKit;
}  // namespace engine
namespace engine::ui {
class Text;
}

namespace game {

class ActionBar : public SceneSingleton<ActionBar> {
public:
  // Set in the scene: the touch-controls kit whose "Dynamite" and "Lamp" buttons follow the
  // counts (none in tests and tools).
  engine::InputKit* m_Input = nullptr;

  void Awake() override;

  void SetDynamiteCount(int count);
  void SetLampCount(int count);
  void SetJetpackLevel(int level);
  void SetSprint(bool isSprint);
  void SetFly(bool isFly);

  bool DynamiteButtonShown() const;
  bool LampButtonShown() const;
  bool JetpackShown() const;
  bool SprintShown() const;
  bool FlyShown() const;
  int DynamiteCount() const { return m_DynamiteCount; }
  int LampCount() const { return m_LampCount; }
  int JetpackLevel() const { return m_JetpackLevel; }

private:
  void Bind();

  engine::GameObject* m_DynamiteBtn = nullptr;
  engine::GameObject* m_LampBtn = nullptr;
  engine::ui::Text* m_DynamiteCountTxt = nullptr;
  engine::ui::Text* m_LampCountTxt = nullptr;
  engine::GameObject* m_JetpackObj = nullptr;
  engine::GameObject* m_SprintObj = nullptr;
  engine::GameObject* m_FlyObj = nullptr;
  int m_DynamiteCount = 0;
  int m_LampCount = 0;
  int m_JetpackLevel = 1;
  bool m_Bound = false;
};

}  // namespace game
