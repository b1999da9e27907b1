/*
 * Holds the player's state during play: battery, health, money, tool levels and the bag of ore.
 * Battery and health change through setters that store the value, tell listeners, refresh the
 * display and, at zero, run Death, which empties the bag. Init and Load fill the same state in the
 * same order and raise the level events last. The bag is a list of references, a count per kind
 * and a running total, and these three must change together. The feedback, tool, move and arrow
 * helpers may be absent, so their pointers are tested before use.
 */
#include "game/core/role_manager.h"

#include <algorithm>
#include <climits>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/services/services.h"
#include "game/core/game_config.h"
#include "game/core/ore_item.h"

namespace game {
namespace {

// Reads as 0 until the first AddBattery call sets it to 1; while it is 0, a low battery shows the
// tips arrow.
constexpr const char* ArrowTipsKey = "ArrowTips";
constexpr float LowBattery = 0.3f;
constexpr float CriticalBattery = 0.05f;

// Money never wraps round: past the largest amount it stays there.
int SaturatingAdd(int a, int b) {
  // The sum needs 64 bits because int overflow is undefined: INT_MAX + 1 is held here as
  // 2147483648, then clamped back to 2147483647.
  const long long sum = static_cast<long long>(a) + static_cast<long long>(b);
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

}  // namespace

// Keeps at most one entry for a kind, which is what lets Count return at the first match.
void OreCountMap::Add(OreType type) {
  for (auto& [kind, count] : m_Entries) {
    if (kind == type) {
      ++count;
      return;
    }
  }
  m_Entries.emplace_back(type, 1);
}

int OreCountMap::Count(OreType type) const {
  for (const auto& [kind, count] : m_Entries)
    if (kind == type) return count;
  return 0;
}

bool OreCountMap::Contains(OreType type) const {
  return std::any_of(m_Entries.begin(), m_Entries.end(), [type](const auto& e) { return e.first == type; });
}

void RoleManager::TraceEvent(const char* name) const {
  BURRAK_TRACE("role",
               {{"event", name}, {"Battery", m_Battery}, {"HP", m_HP}, {"Money", m_Money}, {"BagCount", m_BagCount}});
}

// Stores the value as given, so callers do the limiting. m_MaxBattery must already be set, because
// the fractions below divide by it.
void RoleManager::SetBattery(float value) {
  const float old = m_Battery;
  m_Battery = value;
  OnBatteryChanged.Invoke(value, m_MaxBattery, m_Money);
  TraceEvent("OnBatteryChanged");
  const float oldFraction = old / m_MaxBattery;
  const float f = m_Battery / m_MaxBattery;
  if (m_Feedback) {
    m_Feedback->ShowBattery(f);
    // A warning belongs to the step that crosses a threshold: 0.31 to 0.29 gives one, 0.29 to 0.28
    // gives none, and a single drop from 0.35 to 0.04 gives both.
    if (oldFraction > LowBattery && f < LowBattery) m_Feedback->BatteryWarning();
    if (f < CriticalBattery && oldFraction > CriticalBattery) m_Feedback->BatteryWarning();
    // An empty battery shows neither notice: the death panel follows.
    m_Feedback->ShowBatteryNotices(f > CriticalBattery && f <= LowBattery, f > 0.0f && f <= CriticalBattery);
  }
  ShowIcon = f <= LowBattery;
  if (f <= LowBattery && engine::Services::Get().Prefs().GetInt(ArrowTipsKey, 0) == 0)
    if (m_TipsArrow) m_TipsArrow->SetActive(true);
  // Death comes last, after listeners and display have seen the empty battery. It returns at once
  // if the player is already dead, so repeated zeros do nothing more.
  if (m_Battery <= 0.0f) Death(false);
}

void RoleManager::SetHP(float value) {
  m_HP = value;
  OnHPChanged.Invoke(value, MaxHP, m_Money);
  TraceEvent("OnHPChanged");
  if (m_Feedback) m_Feedback->ShowHP(m_HP / MaxHP);
  if (m_HP <= 0.0f) Death(true);
}

void RoleManager::SetMoney(int value) {
  m_Money = value;
  OnMoneyChanged.Invoke(value);
  TraceEvent("OnMoneyChanged");
}

// Going through SetMoney means listeners are told even when the sum is already at its limit and
// the amount stays the same.
void RoleManager::AddMoney(int amount) { SetMoney(SaturatingAdd(m_Money, amount)); }

void RoleManager::SetDynamiteCount(int value) {
  m_DynamiteCount = value;
  if (m_Feedback) m_Feedback->ShowDynamiteCount(value);
}

void RoleManager::SetLampCount(int value) {
  m_LampCount = value;
  if (m_Feedback) m_Feedback->ShowLampCount(value);
}

// Sends all four levels whether or not they changed. Init and Load call it at the end, so
// listeners that look back find money, capacity and jetpack speed already set.
void RoleManager::RaiseLevelEvents() {
  OnShovelLevelChanged.Invoke(m_ShovelLevel, m_Money);
  TraceEvent("OnShovelLevelChanged");
  OnInventoryLevelChanged.Invoke(m_InventoryLevel, m_Money);
  TraceEvent("OnInventoryLevelChanged");
  OnBatteryLevelChanged.Invoke(m_BatteryLevel, m_Money);
  TraceEvent("OnBatteryLevelChanged");
  OnJetpackLevelChanged.Invoke(m_JetpackLevel, m_Money);
  TraceEvent("OnJetpackLevelChanged");
}

void RoleManager::Init() {
  m_ShovelLevel = m_InventoryLevel = m_BatteryLevel = m_JetpackLevel = 1;
  SetDynamiteCount(0);
  SetLampCount(0);
  if (m_Feedback) m_Feedback->ShowJetpackLevel(1);
  SetHP(100.0f);
  if (m_ToolController) m_ToolController->SetToolLevel(1);
  // The maximum goes in before SetBattery, which divides by it.
  m_MaxBattery = static_cast<float>(m_BatteryCapacities[0]);
  SetBattery(m_MaxBattery);
  m_BagCount = 0;
  m_JetpackSpeed = 0.0f;
  m_HasJetpack = false;
  m_BagCapacity = m_InventoryCapacities[0];
  m_Money = 5;
  OnMoneyChanged.Invoke(5);
  TraceEvent("OnMoneyChanged");
  // Only the references are dropped here; ClearInventory is the method that also destroys the ore
  // objects.
  m_Bag.clear();
  m_OreCounts.Clear();
  if (m_ToolController) m_ToolController->InitButtons();
  RaiseLevelEvents();
}

// Takes the same steps as Init with the record's values. The record has no bag contents, so the
// bag starts empty.
void RoleManager::Load(const RoleData& r) {
  // A save may hold anything another tool wrote; what is applied is kept in the ranges play
  // keeps it in: levels 1-7 (they index the tables), HP 0-100, the battery 0 to its capacity,
  // money and counts not below 0.
  auto level = [](int v) { return std::clamp(v, 1, 7); };
  m_ShovelLevel = level(r.ShovelLevel);
  m_InventoryLevel = level(r.InventroyLevel);
  m_BatteryLevel = level(r.BatteryLevel);
  m_JetpackLevel = level(r.JetPackLevel);
  SetDynamiteCount(std::max(r.DynamiteCount, 0));
  SetLampCount(std::max(r.LampCount, 0));
  if (m_Feedback) m_Feedback->ShowJetpackLevel(m_JetpackLevel);
  SetHP(std::clamp(r.CurrentHP, 0.0f, MaxHP));
  if (m_ToolController) m_ToolController->SetToolLevel(m_ShovelLevel);
  // Levels count from 1 and the tables from 0, so level 3 reads entry 2.
  m_MaxBattery = static_cast<float>(m_BatteryCapacities[static_cast<std::size_t>(m_BatteryLevel - 1)]);
  SetBattery(std::clamp(r.CurrentBattery, 0.0f, m_MaxBattery));
  m_BagCount = 0;
  m_BagCapacity = m_InventoryCapacities[static_cast<std::size_t>(m_InventoryLevel - 1)];
  // Level 1 means no jetpack; the first upgrade, to level 2, brings it.
  m_HasJetpack = m_JetpackLevel > 1;
  m_JetpackSpeed = static_cast<float>(m_JetpackSpeeds[static_cast<std::size_t>(m_JetpackLevel - 1)]);
  m_Money = std::max(r.Money, 0);
  OnMoneyChanged.Invoke(m_Money);
  TraceEvent("OnMoneyChanged");
  m_Bag.clear();
  m_OreCounts.Clear();
  if (m_ToolController) m_ToolController->InitButtons();
  RaiseLevelEvents();
}

bool RoleManager::Load() {
  std::string error;
  std::optional<std::string> json = ReadSaveFile(GameConfig::CharacterPath(), &error);
  // The whole record is read before anything is applied, so a save that fails to load leaves the
  // present state untouched.
  std::optional<RoleData> record = json ? RoleDataFromJson(*json, &error) : std::nullopt;
  if (!record) {
    engine::Log::Line("The character save cannot be loaded: ", error);
    return false;
  }
  Load(*record);
  return true;
}

// Capacities, jetpack speed and m_HasJetpack are left out because Load works them out again from
// the levels.
RoleData RoleManager::MakeSaveRecord() const {
  RoleData r;
  r.ShovelLevel = m_ShovelLevel;
  r.InventroyLevel = m_InventoryLevel;
  r.BatteryLevel = m_BatteryLevel;
  r.JetPackLevel = m_JetpackLevel;
  r.CurrentBattery = m_Battery;
  r.CurrentHP = m_HP;
  r.Money = m_Money;
  r.DynamiteCount = m_DynamiteCount;
  r.LampCount = m_LampCount;
  return r;
}

bool RoleManager::Save() const { return WriteSaveFile(GameConfig::CharacterPath(), ToJson(MakeSaveRecord())); }

void RoleManager::PickUpOre(OreItem& ore, bool isLoad) {
  const OreType type = ore.GetOreType();
  // With a capacity of 10 and 10 ores held, the next ore is destroyed in play, but still goes in
  // when isLoad is set.
  if (m_BagCount >= m_BagCapacity && !isLoad) {
    engine::Engine::Get().Destroy(&ore.GetGameObject());
    if (m_Feedback) m_Feedback->OreDestroyed();
    return;
  }
  if (!isLoad && m_Feedback) m_Feedback->OrePickedUp(type);
  m_BagCount += 1;
  m_Bag.emplace_back(&ore);
  m_OreCounts.Add(type);
  // ClearInventory leaves this list alone, so a kind sold and found again is not announced as new.
  if (std::find(m_FoundOreTypes.begin(), m_FoundOreTypes.end(), type) == m_FoundOreTypes.end()) {
    if (!isLoad && m_Feedback) m_Feedback->NewOreKind();
    m_FoundOreTypes.push_back(type);
  }
  // The object is hidden, not destroyed, because the bag refers to it until it is sold or lost.
  ore.GetGameObject().SetActive(false);
  // Tested after adding, so the ore that takes the last place reports the full bag itself.
  if (m_BagCount >= m_BagCapacity && m_Feedback) m_Feedback->BagFull(!isLoad);
}

int RoleManager::GetBagValue() const {
  int value = 0;
  // References whose object is gone are skipped and add nothing.
  for (const engine::Ref<OreItem>& ore : m_Bag)
    if (ore) value = SaturatingAdd(value, GameConfig::OrePrice(ore->GetOreType()));
  return value;
}

void RoleManager::SellAll() {
  // The value must be read before ClearInventory, which empties the bag it is summed from.
  m_Money = SaturatingAdd(m_Money, GetBagValue());
  OnMoneyChanged.Invoke(m_Money);
  TraceEvent("OnMoneyChanged");
  ClearInventory();
}

void RoleManager::ClearInventory() {
  m_BagCount = 0;
  for (engine::Ref<OreItem>& ore : m_Bag)
    if (ore) engine::Engine::Get().Destroy(&ore->GetGameObject());
  m_Bag.clear();
  m_OreCounts.Clear();
  if (m_Feedback) m_Feedback->BagHasRoom();
}

void RoleManager::AddBattery(float amount) {
  // A negative amount means a full charge. Otherwise the sum stops at the maximum: 90 + 25 with a
  // maximum of 100 gives 100.
  float target = amount < 0.0f ? m_MaxBattery : std::min(m_Battery + amount, m_MaxBattery);
  SetBattery(target);
  engine::Preferences& prefs = engine::Services::Get().Prefs();
  // The first charge ends the arrow hint for good. This runs after SetBattery, which may have just
  // shown the arrow if the charge is still low.
  if (prefs.GetInt(ArrowTipsKey, 0) == 0) {
    prefs.SetInt(ArrowTipsKey, 1);
    if (m_TipsArrow) m_TipsArrow->SetActive(false);
  }
}

void RoleManager::AddHP(float amount) {
  float target = amount < 0.0f ? MaxHP : std::min(m_HP + amount, MaxHP);
  SetHP(target);
}

void RoleManager::UpgradeShovel() {
  if (m_ToolController) m_ToolController->TakeDigTool();
  m_ShovelLevel += 1;
  if (m_ToolController) m_ToolController->SetToolLevel(m_ShovelLevel);
  OnShovelLevelChanged.Invoke(m_ShovelLevel, m_Money);
  TraceEvent("OnShovelLevelChanged");
}

void RoleManager::UpgradeInventory() {
  // The level must be below 7 on entry, since the new one indexes the capacity table.
  m_InventoryLevel += 1;
  m_BagCapacity = m_InventoryCapacities[static_cast<std::size_t>(m_InventoryLevel - 1)];
  OnInventoryLevelChanged.Invoke(m_InventoryLevel, m_Money);
  TraceEvent("OnInventoryLevelChanged");
  if (m_Feedback) m_Feedback->BagHasRoom();
}

// The charge stays and only the maximum grows, so the shown fraction falls: 50 of 100 is 0.5, but
// 50 of 200 is 0.25. SetBattery is not used, so no warning is given for that drop.
void RoleManager::UpgradeBattery() {
  m_BatteryLevel += 1;
  m_MaxBattery = static_cast<float>(m_BatteryCapacities[static_cast<std::size_t>(m_BatteryLevel - 1)]);
  if (m_Feedback) m_Feedback->ShowBattery(m_Battery / m_MaxBattery);
  OnBatteryLevelChanged.Invoke(m_BatteryLevel, m_Money);
  TraceEvent("OnBatteryLevelChanged");
}

void RoleManager::UpgradeJetpack() {
  m_JetpackLevel += 1;
  if (m_Feedback) m_Feedback->ShowJetpackLevel(m_JetpackLevel);
  m_HasJetpack = true;
  m_JetpackSpeed = static_cast<float>(m_JetpackSpeeds[static_cast<std::size_t>(m_JetpackLevel - 1)]);
  OnJetpackLevelChanged.Invoke(m_JetpackLevel, m_Money);
  TraceEvent("OnJetpackLevelChanged");
}

void RoleManager::ADDMONEY() {
  m_Money = SaturatingAdd(m_Money, 99999);
  OnMoneyChanged.Invoke(m_Money);
  TraceEvent("OnMoneyChanged");
}

void RoleManager::Death(bool isHPZero) {
  if (m_IsDeath) return;
  m_IsDeath = true;
  // Traced before ClearInventory, so the event still shows how many ores were carried.
  TraceEvent("Death");
  if (m_MoveController) m_MoveController->Death();
  if (m_ToolController) m_ToolController->Death();
  ClearInventory();
  if (m_Feedback) m_Feedback->ShowDeath(isHPZero);
}

void RoleManager::Respawn(const engine::Transform& pos) {
  // Cleared first so that the next zero in SetHP or SetBattery counts as a new death.
  m_IsDeath = false;
  SetHP(20.0f);
  // A fifth of the maximum lies under LowBattery, so the player comes back with the low battery
  // notice showing.
  SetBattery(m_MaxBattery * 0.2f);
  if (m_MoveController) m_MoveController->Respawn(pos);
  TraceEvent("Respawn");
}

}  // namespace game
