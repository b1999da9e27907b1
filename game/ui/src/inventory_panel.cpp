/*
 * Lists the ores in the role's bag, one row per entry, each time the panel is opened. SetActive
 * drives it all: it binds the widgets, shows or hides the canvas group, writes the capacity text,
 * then fills rows obtained through Row and switches off those left from a longer list. The rows
 * stay in m_Items between openings, and the figures are read only while opening, so a panel left
 * open does not follow later changes to the bag. SetActive and Start both call Bind first, so
 * neither depends on Awake having run.
 */
#include "game/ui/inventory_panel.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/ui/row_pool.h"
#include "game/ui/ui_host.h"
#include "game/ui/widget_binder.h"

namespace game {
namespace {

constexpr const char* PanelName = "InventoryPanel";

}  // namespace

void InventoryItem::Bind() {
  // The first widget pointer doubles as the bound flag, so SetInfo and SetTraceOwner can both call
  // this freely.
  if (m_NameTxt) return;
  WidgetBinder b(GetGameObject());
  m_NameTxt = b.Widget<engine::ui::Text>("m_NameTxt");
  m_CountTxt = b.Widget<engine::ui::Text>("m_CountTxt");
}

// All rows have children of the same names; the owner prefix is what tells them apart in a trace.
void InventoryItem::SetTraceOwner(const std::string& owner) {
  Bind();
  m_NameTxt->TraceName = owner + "/m_NameTxt";
  m_CountTxt->TraceName = owner + "/m_CountTxt";
}

void InventoryItem::SetInfo(const std::string& namePhrase, const std::string& count) {
  Bind();
  m_NameTxt->SetPhrase(namePhrase);
  m_CountTxt->SetText(count);
}

void InventoryPanel::Awake() { Bind(); }

void InventoryPanel::Bind() {
  if (m_Bound) return;
  m_Bound = true;
  WidgetBinder b(GetGameObject());
  m_CG = b.Own<engine::ui::CanvasGroup>();
  m_CloseBtn = b.Widget<engine::ui::Button>("m_CloseBtn");
  m_ItemParent = &b.Object("m_ItemParent");
  m_CapacityTxt = b.Widget<engine::ui::Text>("m_CapacityTxt");
  m_EmptyObj = &b.Object("m_EmptyObj");
}

void InventoryPanel::Start() {
  Bind();
  m_CloseBtn->OnClick.Subscribe([this] { SetActive(false); });
}

// Before Bind has found the group this answers false rather than failing.
bool InventoryPanel::IsShown() const { return m_CG && m_CG->Alpha > 0.0f; }

InventoryItem* InventoryPanel::Row(std::size_t index) {
  return PooledRow(m_Items, index, m_ItemTemplate, *m_ItemParent, "InventoryItem");
}

void InventoryPanel::SetActive(bool isActive) {
  Bind();
  if (!isActive) {
    ShowPanel(*m_CG, PanelName, false);
    return;
  }
  ShowPanel(*m_CG, PanelName, true);
  // Without a manager or a role the bag counts as empty: the text reads 0/0 and the empty notice
  // shows.
  RoleManager* role = GameManager::Exists() ? GameManager::Inst().Role : nullptr;
  const int bagCount = role ? role->BagCount() : 0;
  m_EmptyObj->SetActive(bagCount == 0);
  m_CapacityTxt->SetText(std::to_string(bagCount) + "/" + std::to_string(role ? role->BagCapacity() : 0));
  // A named empty list, so that the reference below has something to refer to when there is no
  // role; it must live as long as entries.
  const std::vector<std::pair<OreType, int>> none;
  const std::vector<std::pair<OreType, int>>& entries = role ? role->OreCounts().Entries() : none;
  if (!entries.empty()) {
    // The parent is off while its rows are rewritten and comes back once, after the last one.
    m_ItemParent->SetActive(false);
    for (std::size_t i = 0; i < entries.size(); ++i)
      Row(i)->SetInfo(std::string("Ore/") + std::string(OreTypeName(entries[i].first)),
                      std::to_string(entries[i].second));
    m_ItemParent->SetActive(true);
  }
  // With 3 entries and 5 rows kept, rows 3 and 4 go off; with an empty bag every kept row does.
  for (std::size_t i = entries.size(); i < m_Items.size(); ++i)
    if (m_Items[i]) m_Items[i]->GetGameObject().SetActive(false);
  ReportPanelOpened();
}

}  // namespace game
