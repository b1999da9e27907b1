/*
 * Offers money packs in return for watching a rewarded advert. RechargeItem looks up its reward
 * and price text by m_Index when it starts, and a click on its button requests the advert, whose
 * callback adds the reward to the role's money. RechargePanel only opens and closes the window
 * around the items.
 */
#include "game/ui/recharge_panel.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/ui/ui_format.h"
#include "game/ui/ui_host.h"
#include "game/ui/widget_binder.h"

namespace game {

void RechargeItem::Awake() {
  WidgetBinder b(GetGameObject());
  m_BuyBtn = b.Widget<engine::ui::Button>("m_BuyBtn");
  m_RewardTxt = b.Widget<engine::ui::Text>("m_RewardTxt");
  m_PriceTxt = b.Widget<engine::ui::Text>("m_PriceTxt");
}

void RechargeItem::Start() {
  const int packs = static_cast<int>(GameConfig::RechargeReward.size());
  // With 4 packs, indexes 0 to 3 pass. Any other leaves before the click is subscribed, so the
  // button is both greyed out and without a handler.
  if (m_Index < 0 || m_Index >= packs) {
    engine::Log::Line("RechargeItem: pack ", m_Index, " does not exist; it offers nothing");
    m_BuyBtn->SetInteractable(false);
    return;
  }
  const auto index = static_cast<std::size_t>(m_Index);
  m_Reward = GameConfig::RechargeReward[index];
  m_RewardTxt->SetText(Money(m_Reward));
  // Pack 0 keeps the price text its layout came with.
  if (m_Index != 0) {
    m_Price = GameConfig::RechargePrice[index];
    m_PriceTxt->SetText(ShortDecimal(m_Price) + " US$");
  }
  m_BuyBtn->OnClick.Subscribe([this] {
    // The callback takes a copy of the reward instead of the item, so it still works if the item
    // is gone when the advert ends. The role is looked up at that moment too, not at the click.
    const int reward = m_Reward;
    RequestRewardedAd(
        [reward] {
          if (!GameManager::Exists() || !GameManager::Inst().Role) return;
          RoleManager& role = *GameManager::Inst().Role;
          role.AddMoney(reward);
        },
        "Advert/For/MoneyPack");
  });
}

void RechargePanel::Awake() { Bind(); }

void RechargePanel::Bind() {
  if (m_Bound) return;
  m_Bound = true;
  WidgetBinder b(GetGameObject());
  m_CG = b.Own<engine::ui::CanvasGroup>();
  m_CloseBtn = b.Widget<engine::ui::Button>("m_CloseBtn");
}

void RechargePanel::Start() {
  Bind();
  m_CloseBtn->OnClick.Subscribe([this] { SetActive(false); });
}

void RechargePanel::SetActive(bool isActive) {
  Bind();
  ShowPanel(*m_CG, "RechargePanel", isActive);
}

bool RechargePanel::IsShown() const { return m_CG && m_CG->Alpha > 0.0f; }

}  // namespace game
