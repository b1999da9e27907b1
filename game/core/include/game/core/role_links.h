#pragma once
// What the role state drives outside itself, as small interfaces the layers above implement:
//   RoleMovement   the movement controller (stops the jetpack on death, places the respawned player)
//   RoleTools      the tool controller (the digging-tool model, the touch buttons, the held item)
//   RoleFeedback   what the player sees and hears of a change: the HUD's bars, the notices, the
//                  action bar's counts, the death panel and the warning sounds
// The scene builder hands the implementations to the role state; each call is made at the moment
// of the change, in the order the operation lists it, on the main thread. A role state without
// them (a rule fixture) changes its values and raises its events all the same.

#include "game/core/ore_type.h"

namespace engine {
class Transform;
}

namespace game {

class RoleMovement {
public:
  // The role state's Death: stops the jetpack and its sound.
  virtual void Death() = 0;
  // The role state's Respawn: the player at pos, at rest.
  virtual void Respawn(const engine::Transform& pos) = 0;

protected:
  ~RoleMovement() = default;
};

class RoleTools {
public:
  // Level 1 on a new game, the saved level on a load, the raised level on a shovel upgrade.
  virtual void SetToolLevel(int toolLevel) = 0;
  // At the end of a new game and of a load, after SetToolLevel.
  virtual void InitButtons() = 0;
  // A shovel upgrade puts the digging tool back in the hands before the new level's model comes.
  virtual void TakeDigTool() = 0;
  // The role state's Death: stops a drill's sound.
  virtual void Death() = 0;

protected:
  ~RoleTools() = default;
};

class RoleFeedback {
public:
  // The HUD's bars: fractions of the capacity (battery) and of 100 (hit points), not clamped.
  virtual void ShowBattery(float fraction) = 0;
  virtual void ShowHP(float fraction) = 0;
  // The battery fell past 30 % or past 5 %: the warning sound, once per threshold crossed.
  virtual void BatteryWarning() = 0;
  // The steady battery notices after every battery change (critical wins over low).
  virtual void ShowBatteryNotices(bool low, bool critical) = 0;
  // The action bar.
  virtual void ShowDynamiteCount(int count) = 0;
  virtual void ShowLampCount(int count) = 0;
  virtual void ShowJetpackLevel(int level) = 0;
  // An ore aimed at with a full bag was destroyed.
  virtual void OreDestroyed() = 0;
  // An ore went into the bag by the player's hand (not when a save is loaded).
  virtual void OrePickedUp(OreType type) = 0;
  // The first ore of a kind since the game started, by the player's hand.
  virtual void NewOreKind() = 0;
  // The bag is full (withSound: by the player's hand, not by a load) or has room again.
  virtual void BagFull(bool withSound) = 0;
  virtual void BagHasRoom() = 0;
  // The player died; isHPZero tells the hit points from the battery.
  virtual void ShowDeath(bool isHPZero) = 0;

protected:
  ~RoleFeedback() = default;
};

}  // namespace game
