#pragma once
// WorkbenchPanel: the store page with the shop items and the upgrade lines (scene singleton).
// Opened at the workbench station it tells the host (code 4) and asks for an interstitial;
// opened remotely (isAD, from the HUD's store button or back from the sell panel) it sends
// nothing and offers a button to the sell panel.

#include "game/core/scene_singleton.h"

namespace engine::ui {
class Button;
class CanvasGroup;
}  // namespace engine::ui

namespace game {

class WorkbenchPanel : public SceneSingleton<WorkbenchPanel> {
public:
  void Awake() override;
  void Start() override;

  void SetActive(bool isActive, bool isAD);
  bool IsShown() const;
  bool SellButtonShown() const;

private:
  void Bind();

  engine::ui::CanvasGroup* m_CG = nullptr;
  engine::ui::Button* m_CloseBtn = nullptr;
  engine::ui::Button* m_SellBtn = nullptr;
  bool m_Bound = false;
};

}  // namespace game
