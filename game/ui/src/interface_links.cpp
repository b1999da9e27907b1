/*
 * Passes game events and readouts on to the HUD, action bar, tips and panels, so gameplay code can
 * reach them all through one object. Most calls hand a value straight to one panel. A few pair a
 * sound with a notice, and the two dig queries go the other way, reading a setting back from the
 * HUD. Targets are looked up inside each call rather than kept.
 */
#include "game/ui/interface_links.h"

#include "game/audio/audio_manager.h"
#include "game/ui/action_bar.h"
#include "game/ui/death_panel.h"
#include "game/ui/hud_panel.h"
#include "game/ui/save_game_panel.h"
#include "game/ui/sell_panel.h"
#include "game/ui/tips_panel.h"
#include "game/ui/workbench_panel.h"

namespace game {
namespace {

void Play(SoundType sound) { AudioManager::Inst().PlaySound(sound, false); }

}  // namespace

InterfaceLinks& InterfaceLinks::Get() {
  // No state of its own: every call goes to the scene singletons of the scene running now.
  static InterfaceLinks links;
  return links;
}

void InterfaceLinks::ShowBattery(float fraction) { HudPanel::Inst().SetBattery(fraction); }

void InterfaceLinks::ShowHP(float fraction) { HudPanel::Inst().SetHP(fraction); }

void InterfaceLinks::BatteryWarning() { Play(SoundType::BatteryTips); }

// Both flags are passed on every call, false as well as true, so a caller withdraws a notice the
// same way it raised it.
void InterfaceLinks::ShowBatteryNotices(bool low, bool critical) {
  TipsPanel& tips = TipsPanel::Inst();
  tips.SetBatteryLow(low);
  tips.SetBatteryCritical(critical);
}

void InterfaceLinks::ShowDynamiteCount(int count) { ActionBar::Inst().SetDynamiteCount(count); }

void InterfaceLinks::ShowLampCount(int count) { ActionBar::Inst().SetLampCount(count); }

void InterfaceLinks::ShowJetpackLevel(int level) { ActionBar::Inst().SetJetpackLevel(level); }

void InterfaceLinks::OreDestroyed() {
  Play(SoundType::OreDestroy);
  TipsPanel::Inst().SetOreDestroyed();
}

void InterfaceLinks::OrePickedUp(OreType type) {
  Play(SoundType::PickUp);
  TipsPanel::Inst().SetPickUpOre(type);
}

void InterfaceLinks::NewOreKind() {
  Play(SoundType::FindOre);
  TipsPanel::Inst().SetFindNewOreCG();
}

// The sound is optional but the notice is not: with withSound false the flag is still set. It is
// taken back through BagHasRoom.
void InterfaceLinks::BagFull(bool withSound) {
  if (withSound) Play(SoundType::InventoryFull);
  TipsPanel::Inst().SetInventoryFull(true);
}

void InterfaceLinks::BagHasRoom() { TipsPanel::Inst().SetInventoryFull(false); }

// isHPZero tells the two causes of death apart and is handed on to the panel; false means the
// battery ran out.
void InterfaceLinks::ShowDeath(bool isHPZero) {
  // A flat battery winds down audibly: the player hears why the lights went out.
  if (!isHPZero) Play(SoundType::BatteryEmpty);
  DeathPanel::Inst().SetActive(true, isHPZero);
}

void InterfaceLinks::SetSprint(bool isSprint) { ActionBar::Inst().SetSprint(isSprint); }

void InterfaceLinks::SetFly(bool isFly) { ActionBar::Inst().SetFly(isFly); }

void InterfaceLinks::SetDepth(int depth) { HudPanel::Inst().SetDepth(depth); }

bool InterfaceLinks::IsAutoDig() { return HudPanel::Inst().IsAutoDig(); }

bool InterfaceLinks::IsContinuousDig() { return HudPanel::Inst().IsContinuousDig(); }

void InterfaceLinks::OpenSellPanel() { SellPanel::Inst().SetActive(true, false); }

void InterfaceLinks::OpenSaveQuestion() { SaveGamePanel::Inst().SetActive(true); }

void InterfaceLinks::OpenWorkbench() { WorkbenchPanel::Inst().SetActive(true, false); }

}  // namespace game
