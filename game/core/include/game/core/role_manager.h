#pragma once
// RoleManager: the player's state (levels, battery, hit points, money, dynamite, lamps, the ore
// bag) and the only place it changes. Every operation applies the game's rules (the warnings at
// 30 % and 5 % battery, death at zero) and tells the rest of the game: through the change events
// below, and through the links of role_links.h to the two controllers and to what the player sees
// and hears (the HUD, the notices, the action bar, the death panel, the warning sounds). Lives on
// the player; reached as GameManager::Inst().Role.

#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "game/core/ore_type.h"
#include "game/core/role_links.h"
#include "game/core/save_records.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class OreItem;

// Kinds in the order each first entered the bag since it was last emptied, with their counts.
class OreCountMap {
public:
  void Add(OreType type);
  void Clear() { m_Entries.clear(); }
  int Count(OreType type) const;
  bool Contains(OreType type) const;
  const std::vector<std::pair<OreType, int>>& Entries() const { return m_Entries; }

private:
  std::vector<std::pair<OreType, int>> m_Entries;
};

class RoleManager : public engine::Component {
public:
  static constexpr float MaxHP = 100.0f;

  // Set in the scene.
  RoleMovement* m_MoveController = nullptr;
  RoleTools* m_ToolController = nullptr;
  RoleFeedback* m_Feedback = nullptr;
  std::array<int, 7> m_InventoryCapacities{3, 3, 3, 3, 3, 3, 3};
  std::array<int, 7> m_BatteryCapacities{100, 100, 100, 100, 100, 100, 100};
  std::array<int, 7> m_JetpackSpeeds{15, 15, 15, 15, 15, 15, 15};
  engine::Ref<engine::GameObject> m_TipsArrow;

  // Change events.
  engine::Event<float, float, int> OnBatteryChanged;  // (battery, maxBattery, money)
  engine::Event<float, float, int> OnHPChanged;       // (hp, maxHP, money)
  engine::Event<int, int> OnShovelLevelChanged;       // (level, money)
  engine::Event<int, int> OnInventoryLevelChanged;
  engine::Event<int, int> OnBatteryLevelChanged;
  engine::Event<int, int> OnJetpackLevelChanged;
  engine::Event<int> OnMoneyChanged;  // (money)

  // Set-up, by the game manager at start.
  void Init();
  // Applies a role record read from the save (continue).
  void Load(const RoleData& record);
  // Reads the role file and applies it; false (nothing applied) when it cannot be read.
  bool Load();
  RoleData MakeSaveRecord() const;
  bool Save() const;

  void PickUpOre(OreItem& ore, bool isLoad);
  int GetBagValue() const;
  void SellAll();
  void ClearInventory();
  void UseBattery(float use) { SetBattery(m_Battery - use); }
  void AddBattery(float battery);
  void TakeDamage(float dmg) { SetHP(m_HP - dmg); }
  void AddHP(float hp);
  void AddDynamite(int change) { SetDynamiteCount(m_DynamiteCount + change); }
  void AddLamp(int change) { SetLampCount(m_LampCount + change); }
  void UpgradeShovel();
  void UpgradeInventory();
  void UpgradeBattery();
  void UpgradeJetpack();
  void Death(bool isHPZero);
  void Respawn(const engine::Transform& pos);
  void ADDMONEY();

  // Properties.
  float Battery() const { return m_Battery; }
  void SetBattery(float value);
  float HP() const { return m_HP; }
  void SetHP(float value);
  int Money() const { return m_Money; }
  void SetMoney(int value);
  // Money += amount, saturating at the largest amount (and the smallest).
  void AddMoney(int amount);
  int DynamiteCount() const { return m_DynamiteCount; }
  void SetDynamiteCount(int value);
  int LampCount() const { return m_LampCount; }
  void SetLampCount(int value);
  float MaxBattery() const { return m_MaxBattery; }
  int BagCount() const { return m_BagCount; }
  int BagCapacity() const { return m_BagCapacity; }
  bool HasJetpack() const { return m_HasJetpack; }
  float JetpackSpeed() const { return m_JetpackSpeed; }
  const OreCountMap& OreCounts() const { return m_OreCounts; }
  bool IsDeath() const { return m_IsDeath; }
  bool ShowIcon = false;  // battery at or below 30 %: the HUD's target marker shows

  int ShovelLevel() const { return m_ShovelLevel; }
  int InventoryLevel() const { return m_InventoryLevel; }
  int BatteryLevel() const { return m_BatteryLevel; }
  int JetpackLevel() const { return m_JetpackLevel; }
  const std::vector<engine::Ref<OreItem>>& Bag() const { return m_Bag; }

private:
  void RaiseLevelEvents();
  void TraceEvent(const char* name) const;

  int m_ShovelLevel = 1;
  int m_InventoryLevel = 1;
  int m_BatteryLevel = 1;
  int m_JetpackLevel = 1;
  float m_Battery = 100.0f;
  float m_MaxBattery = 100.0f;
  float m_HP = 100.0f;
  int m_BagCount = 0;
  int m_BagCapacity = 3;
  bool m_HasJetpack = false;
  float m_JetpackSpeed = 15.0f;
  int m_Money = 0;
  int m_DynamiteCount = 0;
  int m_LampCount = 0;
  std::vector<engine::Ref<OreItem>> m_Bag;
  OreCountMap m_OreCounts;
  std::vector<OreType> m_FoundOreTypes;
  bool m_IsDeath = false;
};

}  // namespace game
