#include "game/world/interact_station.h"

#include "engine/core/trace.h"
#include "game/ui/save_game_panel.h"
#include "game/ui/sell_panel.h"
#include "game/ui/workbench_panel.h"

namespace game {
namespace {
void TraceStation(const char* name) { BURRAK_TRACE("station", {{"name", name}}); }
}  // namespace

void SellDesk::Interact() {
  TraceStation("SellDesk");
  SellPanel::Inst().SetActive(true, false);
}

void SaveGameObj::Interact() {
  TraceStation("SaveStation");
  SaveGamePanel::Inst().SetActive(true);
}

void Workbench::Interact() {
  TraceStation("Workbench");
  WorkbenchPanel::Inst().SetActive(true, false);
}

}  // namespace game
