/*
 * Each station's Interact first traces the station's name, then asks the panels to open its
 * screen; with no panels set, only the trace is written.
 */
#include "game/world/interact_station.h"

#include "engine/core/trace.h"

namespace game {
namespace {
void TraceStation(const char* name) { BURRAK_TRACE("station", {{"name", name}}); }
}  // namespace

void SellDesk::Interact() {
  TraceStation("SellDesk");
  if (m_Panels) m_Panels->OpenSellPanel();
}

void SaveGameObj::Interact() {
  TraceStation("SaveStation");
  if (m_Panels) m_Panels->OpenSaveQuestion();
}

void Workbench::Interact() {
  TraceStation("Workbench");
  if (m_Panels) m_Panels->OpenWorkbench();
}

}  // namespace game
