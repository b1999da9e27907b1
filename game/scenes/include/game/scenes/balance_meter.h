#pragma once
// BalanceMeter: what one run of the game gave its player, for tuning prices, capacities and the
// scatter of ores. It samples the running "Digging" scene after every frame and sums up:
//   seconds to the first ore in the bag, to the first sale, to the first upgrade bought;
//   money earned by selling, ores sold by kind, upgrade levels bought, the deepest the feet went
//   below the spawn's ground, deaths, and seconds stalled (the player's position unchanged for
//   more than StallAfter seconds while no panel is open and the bot is not using a station).
//
//   BalanceMeter meter;           after HeadlessGame::Start
//   meter.Sample(game.GameTime()) after every Step
//   nlohmann::json figures = meter.Figures(runLength);
// A milestone never reached reports the run's length. Main thread only.

#include <array>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "game/core/ore_type.h"

namespace game {

class RoleManager;

class BalanceMeter {
public:
  static constexpr double StallAfter = 10.0;
  // Moving less than this from where a still stretch began is standing still.
  static constexpr float StillRadius = 0.25f;

  BalanceMeter();
  void Sample(double time);
  // The keys first_ore_s, first_sale_s, first_upgrade_s, money_earned, ores_sold (a number),
  // ores_by_kind (kind name: count), upgrades, deepest_m, deaths, stalled_s.
  nlohmann::json Figures(double runLength) const;

  double StalledSeconds() const { return m_Stalled + OpenStall(m_LastTime); }

private:
  double OpenStall(double now) const;
  RoleManager* m_Role = nullptr;
  double m_FirstOre = -1.0, m_FirstSale = -1.0, m_FirstUpgrade = -1.0;
  int m_LastBag = 0;
  int m_LastMoney = 0;
  int m_LastBagValue = 0;
  std::array<int, OreTypeCount> m_LastCounts{};
  int m_MoneyEarned = 0;
  std::array<int, OreTypeCount> m_Sold{};
  int m_StartLevels = 0;
  int m_Upgrades = 0;
  float m_GroundY = 0.0f;
  float m_Lowest = 0.0f;
  int m_Deaths = 0;
  bool m_WasDead = false;
  // The current still stretch: where and when it began (reset by moving, a panel or a station).
  glm::vec3 m_StillAt{0.0f};
  double m_StillSince = 0.0;
  bool m_StillOpen = false;
  double m_Stalled = 0.0;
  double m_LastTime = 0.0;
};

}  // namespace game
