#pragma once
// InterfaceLinks: the interface's side of what the lower layers tell it and ask of it. The role
// state's feedback goes to the HUD's bars, the notices, the action bar, the death panel and the
// audio manager; the controllers' indicators, depth and dig modes to the action bar and the HUD;
// the stations open their panels. Each call reaches the scene singleton it names (made when the
// scene has none, as every scene-singleton call does). Holds no state: the scene builder hands
// the one InterfaceLinks::Get() to the role state, both controllers and every station.

#include "game/core/role_links.h"
#include "game/player/player_hud.h"
#include "game/world/interact_station.h"

namespace game {

class InterfaceLinks final : public RoleFeedback, public PlayerHud, public StationPanels {
public:
  static InterfaceLinks& Get();

  // RoleFeedback.
  void ShowBattery(float fraction) override;
  void ShowHP(float fraction) override;
  void BatteryWarning() override;
  void ShowBatteryNotices(bool low, bool critical) override;
  void ShowDynamiteCount(int count) override;
  void ShowLampCount(int count) override;
  void ShowJetpackLevel(int level) override;
  void OreDestroyed() override;
  void OrePickedUp(OreType type) override;
  void NewOreKind() override;
  void BagFull(bool withSound) override;
  void BagHasRoom() override;
  void ShowDeath(bool isHPZero) override;

  // PlayerHud.
  void SetSprint(bool isSprint) override;
  void SetFly(bool isFly) override;
  void SetDepth(int depth) override;
  bool IsAutoDig() override;
  bool IsContinuousDig() override;

  // StationPanels.
  void OpenSellPanel() override;
  void OpenSaveQuestion() override;
  void OpenWorkbench() override;

private:
  InterfaceLinks() = default;
};

}  // namespace game
