/*
 * Shows and hides the workbench panel through its canvas group and leads on to the sell panel.
 * Start() wires both buttons to SetActive(), which binds the widgets itself and so also works when
 * called before Awake().
 */
#include "game/ui/workbench_panel.h"

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "game/ui/sell_panel.h"
#include "game/ui/ui_host.h"
#include "game/ui/widget_binder.h"

namespace game {

void WorkbenchPanel::Awake() { Bind(); }

void WorkbenchPanel::Bind() {
  if (m_Bound) return;
  m_Bound = true;
  WidgetBinder b(GetGameObject());
  m_CG = b.Own<engine::ui::CanvasGroup>();
  m_CloseBtn = b.Widget<engine::ui::Button>("m_CloseBtn");
  m_SellBtn = b.Widget<engine::ui::Button>("m_SellBtn");
}

void WorkbenchPanel::Start() {
  Bind();
  m_CloseBtn->OnClick.Subscribe([this] { SetActive(false, false); });
  m_SellBtn->OnClick.Subscribe([this] {
    SetActive(false, false);
    SellPanel::Inst().SetActive(true, true);
  });
}

// isAD decides two things: with it the sell button is shown; without it, opening is reported to
// the host, which also requests an interstitial. Closing reports nothing.
void WorkbenchPanel::SetActive(bool isActive, bool isAD) {
  Bind();
  ShowPanel(*m_CG, "WorkbenchPanel", isActive);
  m_SellBtn->GetGameObject().SetActive(isAD);
  if (isActive && !isAD) ReportPanelOpened();
}

// Judged by the group's alpha, since ShowPanel() works on the group; false before Bind().
bool WorkbenchPanel::IsShown() const { return m_CG && m_CG->Alpha > 0.0f; }
bool WorkbenchPanel::SellButtonShown() const { return m_SellBtn && m_SellBtn->GetGameObject().ActiveSelf(); }

}  // namespace game
