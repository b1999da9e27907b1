#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/services/services.h"
#include "game/core/game_config.h"
#include "game_fixture.h"
#include "rule_scene.h"

namespace {

using game::GameConfig;

// Settings that outlive a restart of the program: the whole game.
class ConfigTest : public testsupport::GameFixture {};

// The phrase lookup and the random pick need only the engine and its services.
class ConfigRules : public testsupport::RuleScene {
protected:
  void SetUp() override { Build({.Player = false}); }
};

TEST_F(ConfigTest, SettingsReadOneOnFirstStartAndSurviveARestart) {
  ASSERT_TRUE(Begin(false));
  EXPECT_FLOAT_EQ(GameConfig::MasterVolume(), 1.0f);
  EXPECT_FLOAT_EQ(GameConfig::BGMVolume(), 1.0f);
  EXPECT_FLOAT_EQ(GameConfig::SFXVolume(), 1.0f);
  EXPECT_FLOAT_EQ(GameConfig::Sensitivity(), 1.0f);
  GameConfig::SetSFXVolume(0.25f);
  GameConfig::SetSensitivity(1.7f);
  Game->Step();
  ASSERT_TRUE(Begin(false));  // a new program run: caches empty, the store read from its file
  EXPECT_FLOAT_EQ(GameConfig::SFXVolume(), 0.25f);
  EXPECT_FLOAT_EQ(GameConfig::Sensitivity(), 1.7f);
  EXPECT_FLOAT_EQ(GameConfig::MasterVolume(), 1.0f);
}

TEST(GameConfigTables, LinearToDecibel) {
  EXPECT_FLOAT_EQ(GameConfig::LinearToDecibel(1.0f), 0.0f);
  EXPECT_NEAR(GameConfig::LinearToDecibel(0.5f), -6.0206f, 1e-3f);
  EXPECT_FLOAT_EQ(GameConfig::LinearToDecibel(0.0f), -144.0f);
  EXPECT_NEAR(GameConfig::LinearToDecibel(0.1f), -20.0f, 1e-4f);
}

TEST_F(ConfigRules, GetLeanFallsBackToThePhraseName) {
  EXPECT_EQ(GameConfig::GetLean("Ore/Gold"), "Gold");
  EXPECT_EQ(GameConfig::GetLean("No/Such/Phrase"), "No/Such/Phrase");
  ASSERT_TRUE(engine::Services::Get().Lang().SetLanguage("zh-Hans"));
  EXPECT_EQ(GameConfig::GetLean("Ore/Gold"), "金矿");
  // Every phrase the game names exists in both languages.
  for (const char* phrase : {"Full", "Charge", "Heal", "DeathHP", "DeathBattery", "Ore/Stone", "Ore/Diamond"}) {
    EXPECT_TRUE(engine::Services::Get().Lang().Has(phrase)) << phrase;
    ASSERT_TRUE(engine::Services::Get().Lang().SetLanguage("en"));
    EXPECT_TRUE(engine::Services::Get().Lang().Has(phrase)) << phrase;
    ASSERT_TRUE(engine::Services::Get().Lang().SetLanguage("zh-Hans"));
  }
}

// The workbench shows each upgrade line's name with the name of the level reached beside it: in no
// language may a level repeat the line's name, or two levels of a line read the same.
TEST_F(ConfigRules, UpgradeLevelNamesDifferFromTheirLineAndEachOther) {
  engine::Localisation& lang = engine::Services::Get().Lang();
  ASSERT_GE(lang.Languages().size(), 2u);
  for (const std::string& language : lang.Languages()) {
    ASSERT_TRUE(lang.SetLanguage(language));
    for (const char* line : {"Shovel", "Inventory", "Battery", "Jetpack"}) {
      const std::string lineName = lang.Get(std::string("Shop/Upgrade") + line);
      std::vector<std::string> seen;
      for (int level = 1; level <= 7; ++level) {
        const std::string phrase = "Upgrade/" + std::string(line) + "/" + std::to_string(level);
        ASSERT_TRUE(lang.Has(phrase)) << language << " " << phrase;
        const std::string name = lang.Get(phrase);
        EXPECT_NE(name, lineName) << language << " " << phrase;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), name), 0) << language << " " << phrase << " " << name;
        seen.push_back(name);
      }
    }
  }
}

TEST_F(ConfigRules, RandomItemOfOneElementIsThatElement) {
  const std::array<int, 1> one{42};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(GameConfig::RandomItem(one), 42);
  const std::vector<int> three{1, 2, 3};
  std::array<int, 4> seen{};
  for (int i = 0; i < 300; ++i) ++seen[static_cast<std::size_t>(GameConfig::RandomItem(three))];
  EXPECT_EQ(seen[0], 0);
  EXPECT_GT(seen[1], 50);
  EXPECT_GT(seen[3], 50);
}

TEST(GameConfigTables, PricesAndPacks) {
  EXPECT_EQ(GameConfig::OrePrices, (std::array<int, 8>{1, 2, 5, 10, 20, 50, 100, 250}));
  EXPECT_EQ(GameConfig::RechargeReward, (std::array<int, 4>{50, 500, 1000, 2000}));
}

// The cipher's vector and key are what this build was configured with (BURRAK_SAVE_IV and
// BURRAK_SAVE_KEY; by default the 8 bytes 5E 0B C7 19 64 F2 3A 81 and the game's key text).
TEST(GameConfigTables, TheSaveCipherUsesTheConfiguredSettings) {
  const std::string hex = BURRAK_TEST_SAVE_IV;
  ASSERT_EQ(hex.size(), 16u);
  std::array<std::uint8_t, 8> expected{};
  for (std::size_t i = 0; i < expected.size(); ++i)
    expected[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  EXPECT_EQ(GameConfig::SaveIv(), expected);
  EXPECT_EQ(GameConfig::Keys(), expected);
  EXPECT_EQ(GameConfig::SaveKeyText(), BURRAK_TEST_SAVE_KEY);
}

}  // namespace
