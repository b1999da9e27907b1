/*
 * Measures the progress of a running game by comparing successive snapshots of the player's state.
 * The constructor takes the baseline, so it has to run once the game scene exists; Sample then
 * infers ore pickups, sales, upgrades, deaths and stalls from what changed since the call before.
 * Figures turns the totals into one JSON object.
 */
#include "game/scenes/balance_meter.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/core/game_config.h"
#include "game/core/game_manager.h"
#include "game/core/role_manager.h"
#include "game/scenes/bot.h"
#include "game/scenes/digging_layout.h"
#include "game/scenes/game_scenes.h"
#include "game/ui/game_ui.h"

namespace game {
namespace {

int LevelSum(const RoleManager& role) {
  return role.ShovelLevel() + role.InventoryLevel() + role.BatteryLevel() + role.JetpackLevel();
}

engine::GameObject* FindInScene(const char* name) {
  engine::Scene* scene = engine::Engine::Get().ActiveScene();
  return scene ? scene->FindObject(name) : nullptr;
}

glm::vec3 FeetOf(const engine::GameObject& player) {
  return player.GetTransform().Position() - glm::vec3(0.0f, layout::PlayerHeight * 0.5f, 0.0f);
}

}  // namespace

BalanceMeter::BalanceMeter() {
  if (!GameManager::Exists()) return;
  m_Role = GameManager::Inst().Role;
  if (!m_Role) return;
  m_LastBag = m_Role->BagCount();
  m_LastMoney = m_Role->Money();
  m_StartLevels = LevelSum(*m_Role);
  if (engine::GameObject* player = FindInScene(names::Player)) {
    m_GroundY = FeetOf(*player).y;
    m_Lowest = m_GroundY;
    m_StillAt = FeetOf(*player);
  }
}

// A pause counts only once it outlasts StallAfter, but then in full, the first StallAfter seconds
// included.
double BalanceMeter::OpenStall(double now) const {
  const double still = now - m_StillSince;
  return m_StillOpen && still > StallAfter ? still : 0.0;
}

void BalanceMeter::Sample(double time) {
  m_LastTime = time;
  if (!m_Role) return;
  RoleManager& role = *m_Role;
  const int bag = role.BagCount();
  const int money = role.Money();
  if (bag > m_LastBag && m_FirstOre < 0.0) m_FirstOre = time;
  // A sale empties the bag and raises the money by what it held, in one go.
  if (bag == 0 && m_LastBag > 0 && money - m_LastMoney == m_LastBagValue && m_LastBagValue > 0) {
    // Bag value and counts come from the previous sample, since the bag is already empty: a bag
    // worth 60 counts as sold when money goes from 40 to 100. Money spent between the same two
    // samples would break the match, so samples must be close together.
    if (m_FirstSale < 0.0) m_FirstSale = time;
    m_MoneyEarned += m_LastBagValue;
    for (int i = 0; i < OreTypeCount; ++i)
      m_Sold[static_cast<std::size_t>(i)] += m_LastCounts[static_cast<std::size_t>(i)];
  }
  m_LastBag = bag;
  m_LastMoney = money;
  m_LastBagValue = role.GetBagValue();
  // Cleared first so that a kind no longer in the entries does not keep its old count.
  m_LastCounts.fill(0);
  for (const auto& [type, count] : role.OreCounts().Entries()) m_LastCounts[static_cast<std::size_t>(type)] = count;

  const int upgrades = LevelSum(role) - m_StartLevels;
  if (upgrades > m_Upgrades && m_FirstUpgrade < 0.0) m_FirstUpgrade = time;
  m_Upgrades = std::max(m_Upgrades, upgrades);
  if (role.IsDeath() && !m_WasDead) ++m_Deaths;
  m_WasDead = role.IsDeath();

  engine::GameObject* player = FindInScene(names::Player);
  if (!player) return;
  const glm::vec3 feet = FeetOf(*player);
  m_Lowest = std::min(m_Lowest, feet.y);
  // Dead, or reading a panel in front of the game: standing still there is not being stuck.
  bool excused = role.IsDeath() || AnyGamePanelShown();
  if (engine::GameObject* botObject = FindInScene("Bot"))
    if (const Bot* bot = botObject->GetComponent<Bot>()) excused = excused || bot->AtStation();
  // m_StillAt is the spot where the pause began, not the last position, so slow creeping still
  // ends it. Leaving the spot or being excused banks the open stall; while excused, m_StillOpen
  // stays false and nothing accrues.
  if (excused || glm::distance(feet, m_StillAt) > StillRadius) {
    m_Stalled += OpenStall(time);
    m_StillAt = feet;
    m_StillSince = time;
    m_StillOpen = !excused;
  } else if (!m_StillOpen) {
    // The first sample after an excuse starts the clock afresh, leaving the excused time out.
    m_StillOpen = true;
    m_StillSince = time;
  }
}

nlohmann::json BalanceMeter::Figures(double runLength) const {
  // A negative time means never reached and reports the whole run: no sale in 600 seconds gives
  // 600.
  auto milestone = [runLength](double t) { return t < 0.0 ? runLength : t; };
  nlohmann::json byKind = nlohmann::json::object();
  int sold = 0;
  for (int i = 0; i < OreTypeCount; ++i) {
    byKind[std::string(OreTypeName(static_cast<OreType>(i)))] = m_Sold[static_cast<std::size_t>(i)];
    sold += m_Sold[static_cast<std::size_t>(i)];
  }
  return {{"first_ore_s", milestone(m_FirstOre)},
          {"first_sale_s", milestone(m_FirstSale)},
          {"first_upgrade_s", milestone(m_FirstUpgrade)},
          {"money_earned", m_MoneyEarned},
          {"ores_sold", sold},
          {"ores_by_kind", byKind},
          {"upgrades", m_Upgrades},
          {"deepest_m", std::max(0.0f, m_GroundY - m_Lowest)},
          {"deaths", m_Deaths},
          {"stalled_s", StalledSeconds()}};
}

}  // namespace game
