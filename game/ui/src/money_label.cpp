#include "game/ui/money_label.h"

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/ui/ui_format.h"
#include "game/ui/widget_binder.h"

namespace game {

void MoneyLabel::Awake() {
  m_Text = GetGameObject().GetComponent<engine::ui::Text>();
  if (!m_Text) m_Text = GetGameObject().AddComponent<engine::ui::Text>();
  m_Text->TraceName = WidgetBinder::PathBelowCanvas(GetGameObject());
}

void MoneyLabel::OnEnable() {
  // Once: the labels live as long as the game scene, and a second subscription would only
  // repeat the first.
  if (m_Subscribed || !GameManager::Exists() || !GameManager::Inst().Role) return;
  m_Subscribed = true;
  engine::Ref<MoneyLabel> self(this);
  GameManager::Inst().Role->OnMoneyChanged.Subscribe([self](int money) {
    if (MoneyLabel* label = self.Get()) label->SetMoney(money);
  });
}

void MoneyLabel::SetMoney(int money) { m_Text->SetText(Money(money)); }

}  // namespace game
