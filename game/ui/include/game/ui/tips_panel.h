#pragma once
// TipsPanel: the notices. The role state calls these; each records what is shown and reports it
// to the trace ("notice" events), which is what the banners and their timers animate.

#include <optional>

#include "game/core/scene_singleton.h"
#include "game/world/ore_type.h"

namespace game {

class TipsPanel : public SceneSingleton<TipsPanel> {
public:
  void SetPickUpOre(OreType oreType);  // the pick-up banner for one ore
  void SetFindNewOreCG();              // the new-kind banner
  void SetOreDestroyed();              // an ore was lost to a full bag
  void SetInventoryFull(bool isShow);
  void SetBatteryLow(bool isShow);
  void SetBatteryCritical(bool isShow);

  std::optional<OreType> LastPickUp() const { return m_LastPickUp; }
  int PickUpCount() const { return m_PickUpCount; }
  int NewKindCount() const { return m_NewKindCount; }
  int OreDestroyedCount() const { return m_OreDestroyedCount; }
  bool InventoryFullShown() const { return m_InventoryFull; }
  bool BatteryLowShown() const { return m_BatteryLow; }
  bool BatteryCriticalShown() const { return m_BatteryCritical; }

private:
  std::optional<OreType> m_LastPickUp;
  int m_PickUpCount = 0;
  int m_NewKindCount = 0;
  int m_OreDestroyedCount = 0;
  bool m_InventoryFull = false;
  bool m_BatteryLow = false;
  bool m_BatteryCritical = false;
};

}  // namespace game
