#include <gtest/gtest.h>

#include <array>

#include "engine/services/services.h"
#include "game/core/game_config.h"
#include "game_fixture.h"

namespace {

using game::GameConfig;

class ConfigTest : public testsupport::GameFixture {};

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

TEST_F(ConfigTest, GetLeanFallsBackToThePhraseName) {
  ASSERT_TRUE(Begin(false));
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

TEST_F(ConfigTest, RandomItemOfOneElementIsThatElement) {
  ASSERT_TRUE(Begin(false));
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
  EXPECT_EQ(GameConfig::Keys(), (std::array<std::uint8_t, 8>{0x5E, 0x0B, 0xC7, 0x19, 0x64, 0xF2, 0x3A, 0x81}));
}

}  // namespace
