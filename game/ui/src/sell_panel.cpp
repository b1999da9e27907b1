/*
 * Lists the ores in the bag with unit price and line total, and sells the whole bag on one click.
 * SetActive reads the bag while opening, fills the pooled rows, chooses between the content and
 * the empty view, and schedules the layout group to come back on after a short delay. Sell hands
 * the sale to the role and then switches to the empty view itself. m_IsAd remembers how the panel
 * was last opened, which decides whether closing it brings the workbench back.
 */
#include "game/ui/sell_panel.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/services/services.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/vertical_layout_group.h"
#include "game/audio/audio_manager.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/ui/row_pool.h"
#include "game/ui/ui_format.h"
#include "game/ui/ui_host.h"
#include "game/ui/widget_binder.h"
#include "game/ui/workbench_panel.h"

namespace game {
namespace {

constexpr const char* PanelName = "SellPanel";

// Looked up at each use and not kept, so callers must handle null: there may be no manager, or no
// role yet.
RoleManager* Role() { return GameManager::Exists() ? GameManager::Inst().Role : nullptr; }

}  // namespace

// A set m_NameTxt marks the row as bound, so the setters below can call this each time.
void SellItem::Bind() {
  if (m_NameTxt) return;
  WidgetBinder b(GetGameObject());
  m_NameTxt = b.Widget<engine::ui::Text>("m_NameTxt");
  m_CountTxt = b.Widget<engine::ui::Text>("m_CountTxt");
  m_PriceTxt = b.Widget<engine::ui::Text>("m_PriceTxt");
  m_TotalTxt = b.Widget<engine::ui::Text>("m_TotalTxt");
}

void SellItem::SetTraceOwner(const std::string& owner) {
  Bind();
  m_NameTxt->TraceName = owner + "/m_NameTxt";
  m_CountTxt->TraceName = owner + "/m_CountTxt";
  m_PriceTxt->TraceName = owner + "/m_PriceTxt";
  m_TotalTxt->TraceName = owner + "/m_TotalTxt";
}

void SellItem::SetInfo(const std::string& namePhrase, const std::string& count, const std::string& price,
                       const std::string& total) {
  Bind();
  m_NameTxt->SetPhrase(namePhrase);
  m_CountTxt->SetText(count);
  m_PriceTxt->SetText(price);
  m_TotalTxt->SetText(total);
}

void SellPanel::Awake() { Bind(); }

void SellPanel::Bind() {
  if (m_Bound) return;
  m_Bound = true;
  WidgetBinder b(GetGameObject());
  m_CG = b.Own<engine::ui::CanvasGroup>();
  m_EmptyObj = &b.Object("m_EmptyObj");
  m_ContentObj = &b.Object("m_ContentObj");
  m_CloseBtn = b.Widget<engine::ui::Button>("m_CloseBtn");
  m_SellBtn = b.Widget<engine::ui::Button>("m_SellBtn");
  m_ParentObj = &b.Object("m_ParentObj");
  m_ParentGroup = m_ParentObj->GetComponent<engine::ui::VerticalLayoutGroup>();
  // Added when the layout has none, because SetActive and its timer use the group without a null
  // check.
  if (!m_ParentGroup) m_ParentGroup = m_ParentObj->AddComponent<engine::ui::VerticalLayoutGroup>();
  engine::GameObject* itemParent = engine::ui::FindDescendant(GetGameObject(), "m_ItemParent");
  // A separate row parent is optional; without one the rows go straight under m_ParentObj.
  m_ItemParent = itemParent ? itemParent : m_ParentObj;
  m_TotalTxt = b.Widget<engine::ui::Text>("m_TotalTxt");
}

void SellPanel::Start() {
  Bind();
  m_CloseBtn->OnClick.Subscribe([this] {
    // Must come before the SetActive call below, which overwrites m_IsAd with false.
    if (m_IsAd) WorkbenchPanel::Inst().SetActive(true, true);
    SetActive(false, false);
  });
  m_SellBtn->OnClick.Subscribe([this] { Sell(); });
}

bool SellPanel::IsShown() const { return m_CG && m_CG->Alpha > 0.0f; }

SellItem* SellPanel::Row(std::size_t index) {
  return PooledRow(m_Items, index, m_ItemTemplate, *m_ItemParent, "SellItem");
}

void SellPanel::SetActive(bool isActive, bool isAD) {
  Bind();
  // Stored on hiding as well, so the flag describes the latest call, not just the latest opening.
  m_IsAd = isAD;
  if (!isActive) {
    ShowPanel(*m_CG, PanelName, false);
    return;
  }
  ShowPanel(*m_CG, PanelName, true);
  RoleManager* role = Role();
  // Stands in for the bag when there is no role; entries refers to it, so it has to outlive the
  // loops below.
  const std::vector<std::pair<OreType, int>> none;
  const std::vector<std::pair<OreType, int>>& entries = role ? role->OreCounts().Entries() : none;
  if (entries.empty()) {
    m_SellBtn->GetGameObject().SetActive(false);
    m_EmptyObj->SetActive(true);
    m_ContentObj->SetActive(false);
  } else {
    // Layout is off while the rows change; the timer registered below turns it on again.
    m_ParentGroup->SetEnabled(false);
    m_SellBtn->GetGameObject().SetActive(true);
    m_EmptyObj->SetActive(false);
    m_ContentObj->SetActive(true);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& [type, count] = entries[i];
      const int price = GameConfig::OrePrice(type);
      // An ore priced 5 with a count of 3 shows 5 as its price and 15 as its total.
      Row(i)->SetInfo(std::string("Ore/") + std::string(OreTypeName(type)), std::to_string(count), Money(price),
                      Money(price * count));
    }
  }
  // Rows beyond the current entries are left from an earlier, longer list; an empty bag switches
  // off all of them.
  for (std::size_t i = entries.size(); i < m_Items.size(); ++i)
    if (m_Items[i]) m_Items[i]->GetGameObject().SetActive(false);
  // The layout is rebuilt once every row is in place.
  engine::TimerService& timers = engine::Services::Get().Timers();
  // Opening again within the delay replaces the pending relayout, so the group does not come on
  // early for the newer rows.
  timers.Cancel(m_RelayoutTimer);
  m_RelayoutTimer = timers.Register(
      RelayoutDelay,
      [this] {
        m_RelayoutTimer = 0;
        m_ParentGroup->SetEnabled(true);
      },
      engine::TimerService::Clock::Game, this);
  // The total comes from the role's own bag value, not from adding up the rows, and is 0 without a
  // role.
  m_TotalTxt->SetText(Money(role ? role->GetBagValue() : 0));
  ReportPanelOpened();
}

void SellPanel::Sell() {
  AudioManager::Inst().PlaySound(SoundType::Sell, false);
  if (RoleManager* role = Role()) role->SellAll();
  // The rows keep their old texts here; the next opening rewrites or switches them off. The view
  // changes even when there was no role to sell for.
  m_SellBtn->GetGameObject().SetActive(false);
  m_EmptyObj->SetActive(true);
  m_ContentObj->SetActive(false);
}

}  // namespace game
