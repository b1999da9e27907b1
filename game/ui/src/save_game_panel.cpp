#include "game/ui/save_game_panel.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "game/core/game_manager.h"
#include "game/ui/ui_host.h"
#include "game/ui/widget_binder.h"

namespace game {

void SaveGamePanel::Awake() { Bind(); }

void SaveGamePanel::Bind() {
  if (m_Bound) return;
  m_Bound = true;
  WidgetBinder b(GetGameObject());
  m_CG = b.Own<engine::ui::CanvasGroup>();
  m_YesBtn = b.Widget<engine::ui::Button>("m_YesBtn");
  m_NoBtn = b.Widget<engine::ui::Button>("m_NoBtn");
}

void SaveGamePanel::Start() {
  Bind();
  m_YesBtn->OnClick.Subscribe([this] {
    SetActive(false);
    if (GameManager::Exists()) GameManager::Inst().SaveGame();
  });
  m_NoBtn->OnClick.Subscribe([this] { SetActive(false); });
}

void SaveGamePanel::SetActive(bool isActive) {
  Bind();
  ShowPanel(*m_CG, "SaveGamePanel", isActive);
}

bool SaveGamePanel::IsShown() const { return m_CG && m_CG->Alpha > 0.0f; }

}  // namespace game
