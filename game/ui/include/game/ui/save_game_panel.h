#pragma once
// SaveGamePanel: the yes/no question of the save station (scene singleton). Yes hides the
// question, then saves the whole game; no only hides it.

#include "game/core/scene_singleton.h"

namespace engine::ui {
class Button;
class CanvasGroup;
}  // namespace engine::ui

namespace game {

class SaveGamePanel : public SceneSingleton<SaveGamePanel> {
public:
  void Awake() override;
  void Start() override;

  void SetActive(bool isActive);
  bool IsShown() const;

private:
  void Bind();

  engine::ui::CanvasGroup* m_CG = nullptr;
  engine::ui::Button* m_YesBtn = nullptr;
  engine::ui::Button* m_NoBtn = nullptr;
  bool m_Bound = false;
};

}  // namespace game
