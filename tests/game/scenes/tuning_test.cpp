// The shipped tunables as a player meets them: every level bought gives more than the one below,
// and every upgrade line can be paid for from what lies in the ground.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/assets.h"
#include "game/core/game_config.h"
#include "game/scenes/tuning.h"

namespace {

using Json = nlohmann::json;

// Each upgrade line's prices, as the workbench's layout gives them to its lines.
std::vector<std::pair<std::string, std::vector<int>>> LinePrices() {
  std::vector<std::pair<std::string, std::vector<int>>> lines;
  const std::optional<std::string> text = engine::ReadAsset("ui/workbench_panel.json", 1u << 20);
  if (!text) return lines;
  const Json doc = Json::parse(*text, nullptr, false);
  auto walk = [&lines](const Json& node, auto& self) -> void {
    if (node.is_object()) {
      if (auto props = node.find("props"); props != node.end() && props->contains("prices"))
        lines.emplace_back(props->value("type", ""), (*props)["prices"].get<std::vector<int>>());
      for (const auto& [key, child] : node.items()) self(child, self);
    } else if (node.is_array()) {
      for (const Json& child : node) self(child, self);
    }
  };
  walk(doc, walk);
  return lines;
}

TEST(ShippedTuning, EveryLevelOfALineGivesMoreThanTheOneBelow) {
  std::vector<std::string> errors;
  const game::Tuning t = game::Tuning::Load(&errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  for (int i = 1; i < 7; ++i) {
    EXPECT_GT(t.InventoryCapacities[i], t.InventoryCapacities[i - 1]) << "bag level " << i + 1;
    EXPECT_GT(t.BatteryCapacities[i], t.BatteryCapacities[i - 1]) << "battery level " << i + 1;
    if (i > 1) {
      EXPECT_GT(t.JetpackSpeeds[i], t.JetpackSpeeds[i - 1]) << "jetpack level " << i + 1;
    }
  }
  EXPECT_GT(t.JetpackSpeeds[1], 0) << "the first jetpack bought does not lift";
}

// A better digging tool never reaches less far than the one before it (the drills aim and dig as
// far as the last pick); how deep a held drill bores is its own column, kept short.
TEST(ShippedTuning, NoDiggingToolReachesLessThanTheOneBelowAndDrillsBoreAShortWay) {
  std::vector<std::string> errors;
  const game::Tuning t = game::Tuning::Load(&errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_EQ(t.ToolLevels.size(), 7u);
  for (std::size_t i = 1; i < t.ToolLevels.size(); ++i)
    EXPECT_GE(t.ToolLevels[i].Reach, t.ToolLevels[i - 1].Reach) << "tool level " << i + 1;
  for (const game::ToolLevelConfig& c : t.ToolLevels) {
    if (!c.IsDrill) {
      EXPECT_EQ(c.BoreDepth, 0.0f) << "a pick strikes once a click: level " << c.Level;
      continue;
    }
    EXPECT_GT(c.BoreDepth, 0.0f) << "level " << c.Level;
    EXPECT_LE(c.BoreDepth, 2.0f) << "level " << c.Level << " would sink the floor under the feet";
    EXPECT_LT(c.BoreDepth, c.Reach) << "level " << c.Level;
  }
}

TEST(ShippedTuning, UpgradesCostMoreUpEachLineAndTheGroundPaysForAllOfThem) {
  const auto lines = LinePrices();
  ASSERT_EQ(lines.size(), 4u);
  int all = 0;
  for (const auto& [type, prices] : lines) {
    ASSERT_EQ(prices.size(), 6u) << type;
    EXPECT_GT(prices.front(), 0) << type;
    for (std::size_t i = 1; i < prices.size(); ++i) {
      EXPECT_GT(prices[i], prices[i - 1]) << type << " level " << i + 1;
    }
    all += std::accumulate(prices.begin(), prices.end(), 0);
  }
  const game::Tuning t = game::Tuning::Load();
  int worth = 0;
  for (const game::OreRule& r : t.OreRules) worth += r.Count * game::GameConfig::OrePrice(r.Type);
  // Some ores are always lost (blown up, dropped in magma, out of the way): a line that needs
  // every last one of them is one nobody finishes.
  EXPECT_LE(all * 4, worth * 3) << all << " for every upgrade against " << worth << " in the ground";
}

TEST(ShippedTuning, OresLieUnderTheGroundInSeamsThatPayMoreTheDeeperTheyLie) {
  const game::Tuning t = game::Tuning::Load();
  // Heights are offsets from the ore field's top, just under the lowest ground; the bedrock floor
  // lies 156 units under it.
  std::vector<game::OreRule> seams;
  for (const game::OreRule& r : t.OreRules) {
    EXPECT_LE(r.MaxHeight, 0.0f) << game::OreTypeName(r.Type) << ": over the lowest ground";
    EXPECT_GE(r.MinHeight, -156.0f) << game::OreTypeName(r.Type) << ": in the bedrock";
    EXPECT_LE(r.MinHeight, r.MaxHeight);
    if (r.MaxHeight - r.MinHeight <= 2.0f) seams.push_back(r);
  }
  // A seam of every kind, each deeper one of a dearer kind and worth more in all.
  ASSERT_EQ(seams.size(), static_cast<std::size_t>(game::OreTypeCount));
  for (std::size_t i = 1; i < seams.size(); ++i) {
    EXPECT_LT(seams[i].MaxHeight, seams[i - 1].MinHeight) << game::OreTypeName(seams[i].Type);
    EXPECT_GT(game::GameConfig::OrePrice(seams[i].Type), game::GameConfig::OrePrice(seams[i - 1].Type));
    EXPECT_GT(seams[i].Count * game::GameConfig::OrePrice(seams[i].Type),
              seams[i - 1].Count * game::GameConfig::OrePrice(seams[i - 1].Type))
        << game::OreTypeName(seams[i].Type);
  }
  // A person sees an exposed ore a few units off without a lamp, and further in a lamp's light.
  EXPECT_GE(t.Sight.UnlitSight, 4.0f);
  EXPECT_LE(t.Sight.UnlitSight, 6.0f);
  EXPECT_GT(t.Sight.LampSight, t.Sight.UnlitSight);
}

}  // namespace
