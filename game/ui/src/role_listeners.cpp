// The HUD, notice, action-bar and death-panel entry points the role state calls.
#include "engine/core/trace.h"
#include "game/ui/action_bar.h"
#include "game/ui/death_panel.h"
#include "game/ui/hud_panel.h"
#include "game/ui/tips_panel.h"

namespace game {
namespace {
// Keeps the latest values in plain members and reports notices and the death panel as trace
// events, touching no widget. The one-shot notices count up and emit on every call, while the
// inventory and battery warnings compare with their stored flag first and emit only on a change.
void Notice(const char* name, bool show) { engine::Trace::Emit("notice", {{"name", name}, {"show", show}}); }
}  // namespace

// Both fractions are stored as given, with no range check.
void HudPanel::SetBattery(float fraction) { m_BatteryFraction = fraction; }
void HudPanel::SetHP(float fraction) { m_HPFraction = fraction; }

// Only the latest ore is remembered; the count covers pick-ups of every kind.
void TipsPanel::SetPickUpOre(OreType oreType) {
  m_LastPickUp = oreType;
  ++m_PickUpCount;
  engine::Trace::Emit("notice", {{"name", "PickUp"}, {"show", true}, {"ore", OreTypeName(oreType)}});
}
void TipsPanel::SetFindNewOreCG() {
  ++m_NewKindCount;
  Notice("FindNewOre", true);
}
void TipsPanel::SetOreDestroyed() {
  ++m_OreDestroyedCount;
  Notice("OreDestroyed", true);
}
// The comparison must come before the store, or no change would ever be seen. Calls with true,
// true, false emit two events: one show and one hide.
void TipsPanel::SetInventoryFull(bool isShow) {
  if (m_InventoryFull != isShow) Notice("InventoryFull", isShow);
  m_InventoryFull = isShow;
}
void TipsPanel::SetBatteryLow(bool isShow) {
  if (m_BatteryLow != isShow) Notice("BatteryLow", isShow);
  m_BatteryLow = isShow;
}
void TipsPanel::SetBatteryCritical(bool isShow) {
  if (m_BatteryCritical != isShow) Notice("BatteryCritical", isShow);
  m_BatteryCritical = isShow;
}

void ActionBar::SetDynamiteCount(int count) { m_DynamiteCount = count; }
void ActionBar::SetLampCount(int count) { m_LampCount = count; }
void ActionBar::SetJetpackLevel(int level) { m_JetpackLevel = level; }

// Emits on every call, repeated ones included, and stores isHPZero when hiding as well.
void DeathPanel::SetActive(bool isActive, bool isHPZero) {
  m_IsShown = isActive;
  m_IsHPZero = isHPZero;
  engine::Trace::Emit("panel", {{"name", "DeathPanel"}, {"show", isActive}, {"isHPZero", isHPZero}});
}

}  // namespace game
