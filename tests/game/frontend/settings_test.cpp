#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/services/device_locale.h"
#include "engine/services/services.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "game/core/game_manager.h"
#include "game/frontend/settings_panel.h"
#include "game/player/look_settings.h"
#include "ui_fixture.h"

namespace {

using game::GameConfig;
using game::SettingsPanel;

class Settings : public testsupport::UiFixture {
protected:
  // Folds the recorded mixer events into one level per name. A later event overwrites an earlier
  // one, so the map holds the last level sent since Events was cleared, and a name without an
  // event is absent.
  std::map<std::string, float> Mixer() const {
    std::map<std::string, float> out;
    for (const nlohmann::json& e : Of("mixer")) out[e["name"].get<std::string>()] = e["dB"].get<float>();
    return out;
  }
  // Any scene other than MenuUI is taken to have the HUD's button. The ASSERT leaves only this
  // helper: after a failed click the calling test still runs on.
  void Open() {
    ASSERT_TRUE(Click(SceneName() == "MenuUI" ? "MainMenuPanel/m_SettingsBtn" : "HudPanel/m_SettingsBtn").Ok);
  }
  float SliderValue(const char* name) {
    return Widget<engine::ui::Slider>(std::string("SettingsPanel/") + name).Value();
  }
};

TEST_F(Settings, TheFirstRunShowsFullVolumesAndSensitivityOne) {
  ASSERT_TRUE(BeginAtMenu());
  for (const char* text : {"m_MasterVolumeTxt", "m_BGMVolumeTxt", "m_SFXVolumeTxt"})
    EXPECT_EQ(TextOf(std::string("SettingsPanel/") + text), "100") << text;
  EXPECT_EQ(TextOf("SettingsPanel/m_SensitivityTxt"), "1.0");
  // Full volume is 0 dB, since 20 * log10(1) = 0. The levels are sent at start, before the panel
  // has been opened.
  EXPECT_EQ(Mixer(), (std::map<std::string, float>{{"BGMVolume", 0.0f}, {"MasterVolume", 0.0f}, {"SFXVolume", 0.0f}}));
  EXPECT_FALSE(SettingsPanel::Inst().IsShown());
}

TEST_F(Settings, AVolumeAtZeroIsSilenceAndEveryChangeIsKept) {
  ASSERT_TRUE(BeginAtMenu());
  Open();
  Events.clear();
  ASSERT_TRUE(Run("slide SettingsPanel/m_MasterVolumeSlider 0").Ok);
  EXPECT_EQ(TextOf("SettingsPanel/m_MasterVolumeTxt"), "0");
  EXPECT_EQ(Mixer()["MasterVolume"], -144.0f);
  ASSERT_TRUE(Run("slide SettingsPanel/m_BGMVolumeSlider 0.75").Ok);
  EXPECT_EQ(TextOf("SettingsPanel/m_BGMVolumeTxt"), "75");
  EXPECT_NEAR(Mixer()["BGMVolume"], -2.4988f, 1e-3f);
  Events.clear();
  ASSERT_TRUE(Run("slide SettingsPanel/m_SensitivitySlider 2.46").Ok);
  EXPECT_EQ(TextOf("SettingsPanel/m_SensitivityTxt"), "2.5");
  EXPECT_TRUE(Mixer().empty());  // the sensitivity does not touch the mixer
  EXPECT_FLOAT_EQ(game::LookSettings::LookSpeedScale(), 2.46f);
  ASSERT_TRUE(Run("slide SettingsPanel/m_FieldOfViewSlider 83.4").Ok);
  EXPECT_FLOAT_EQ(game::LookSettings::FieldOfView(), 83.0f);
  ASSERT_TRUE(Click("SettingsPanel/m_InvertLookToggle").Ok);
  EXPECT_TRUE(game::LookSettings::InvertLook());
  EXPECT_FALSE(game::LookSettings::ReduceMotion());
  ASSERT_TRUE(Click("SettingsPanel/m_ReduceMotionToggle").Ok);
  EXPECT_TRUE(game::LookSettings::ReduceMotion());
  engine::Services::Get().Prefs().Save();

  // A new run of the program reads them back.
  ASSERT_TRUE(BeginAtMenu());
  EXPECT_FLOAT_EQ(SliderValue("m_MasterVolumeSlider"), 0.0f);
  EXPECT_FLOAT_EQ(SliderValue("m_BGMVolumeSlider"), 0.75f);
  EXPECT_FLOAT_EQ(SliderValue("m_SensitivitySlider"), 2.46f);
  EXPECT_FLOAT_EQ(SliderValue("m_FieldOfViewSlider"), 83.0f);
  EXPECT_TRUE(Widget<engine::ui::Toggle>("SettingsPanel/m_InvertLookToggle").IsOn());
  EXPECT_TRUE(Widget<engine::ui::Toggle>("SettingsPanel/m_ReduceMotionToggle").IsOn());
  EXPECT_EQ(Mixer()["MasterVolume"], -144.0f);
}

TEST_F(Settings, TheBackToMenuButtonShowsOnlyOnceTheGameWasEntered) {
  ASSERT_TRUE(BeginAtMenu());
  Open();
  EXPECT_FALSE(SettingsPanel::Inst().HomeButtonShown());  // first launch
  ASSERT_TRUE(Click("SettingsPanel/m_CloseBtn").Ok);
  ASSERT_TRUE(Click("MainMenuPanel/m_NewGameBtn").Ok);
  ASSERT_TRUE(StepUntilScene("Digging"));
  Open();
  EXPECT_TRUE(SettingsPanel::Inst().HomeButtonShown());
  ASSERT_TRUE(Click("SettingsPanel/m_CloseBtn").Ok);
  // Back at the menu by way of a death, the flag is still set...
  Role().SetBattery(0);
  // Gives the death time to play out after the battery is empty, so that the game heads back to
  // the menu by itself.
  RunFor(17.0);
  ASSERT_TRUE(StepUntilScene("MenuUI"));
  Open();
  EXPECT_TRUE(SettingsPanel::Inst().HomeButtonShown());
  // ...and the button clears it and loads the menu again.
  ASSERT_TRUE(Click("SettingsPanel/m_HomeBtn").Ok);
  // The flag is cleared and the panel hidden by the click itself, before a further frame has run.
  EXPECT_FALSE(GameConfig::IsInGame);
  EXPECT_FALSE(SettingsPanel::Inst().IsShown());
  ASSERT_TRUE(StepUntilScene("MenuUI"));
}

// Back to the menu throws away what the last save does not hold, so then it asks first: no stays
// in the settings, yes does what the button does without the question.
TEST_F(Settings, BackToMenuAsksFirstWhileProgressIsUnsaved) {
  ASSERT_TRUE(BeginGame());
  Open();
  // Nothing done since the start: straight back, as before.
  ASSERT_TRUE(Click("SettingsPanel/m_HomeBtn").Ok);
  EXPECT_FALSE(SettingsPanel::Inst().HomeConfirmShown());
  EXPECT_FALSE(GameConfig::IsInGame);
  ASSERT_TRUE(StepUntilScene("MenuUI"));

  // The money, the bag and the ground each count (a dig with the auto-dig perk costs nothing).
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"money", [this] { ASSERT_TRUE(Run("addmoney 10").Ok); }},
      {"bag", [this] { ASSERT_TRUE(Run("pickup Coal").Ok); }},
      {"terrain", [] {
         engine::terrain::ModifyRequest dig;
         dig.Position = {0.0f, -1.0f, -30.0f};
         ASSERT_TRUE(game::GameManager::Inst().TerrainMaster->ModifyBuffered(dig));
       }}};
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(BeginGame());
    change();
    Step();
    Open();
    ASSERT_TRUE(Click("SettingsPanel/m_HomeBtn").Ok);
    EXPECT_TRUE(SettingsPanel::Inst().HomeConfirmShown());
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(SceneName(), "Digging");
    EXPECT_TRUE(GameConfig::IsInGame);
    EXPECT_TRUE(SettingsPanel::Inst().IsShown());
    // No: the question goes, the settings stay, and so does the game.
    ASSERT_TRUE(Click("SettingsPanel/m_HomeNoBtn").Ok);
    EXPECT_FALSE(SettingsPanel::Inst().HomeConfirmShown());
    EXPECT_TRUE(SettingsPanel::Inst().IsShown());
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(SceneName(), "Digging");
    // Yes: the flag cleared, the panel closed, the menu loaded.
    ASSERT_TRUE(Click("SettingsPanel/m_HomeBtn").Ok);
    ASSERT_TRUE(Click("SettingsPanel/m_HomeYesBtn").Ok);
    EXPECT_FALSE(SettingsPanel::Inst().HomeConfirmShown());
    EXPECT_FALSE(GameConfig::IsInGame);
    EXPECT_FALSE(SettingsPanel::Inst().IsShown());
    ASSERT_TRUE(StepUntilScene("MenuUI"));
  }

  // Once saved there is nothing to lose again.
  ASSERT_TRUE(BeginGame());
  ASSERT_TRUE(Run("addmoney 10").Ok);
  ASSERT_TRUE(Run("save wait").Ok);
  Open();
  ASSERT_TRUE(Click("SettingsPanel/m_HomeBtn").Ok);
  EXPECT_FALSE(SettingsPanel::Inst().HomeConfirmShown());
  ASSERT_TRUE(StepUntilScene("MenuUI"));
}

TEST_F(Settings, EachOpeningTellsTheHostAndClosingSendsNothing) {
  ASSERT_TRUE(BeginAtMenu());
  // Forgets what the start sent, so the list holds just the codes of the two openings.
  Host.Items.clear();
  Open();
  ASSERT_TRUE(Click("SettingsPanel/m_CloseBtn").Ok);
  Open();
  EXPECT_TRUE(engine::ui::EventSystem::Current().FeedCancel());  // the back key closes it too
  EXPECT_FALSE(SettingsPanel::Inst().IsShown());
  // One 4 for each opening; neither the close button nor the back key added an entry.
  EXPECT_EQ(Host.Items, (std::vector<int>{4, 4}));
}

TEST_F(Settings, OpenInTheGameItPausesTheGame) {
  ASSERT_TRUE(BeginGame());
  Open();
  EXPECT_EQ(Game->Engine().Time().TimeScale(), 0.0f);
  const double before = Game->Engine().Time().Time();
  for (int i = 0; i < 30; ++i) Game->Step();
  // With a time scale of 0 a step adds nothing to the game clock, so an exact comparison of
  // doubles is right here.
  EXPECT_EQ(Game->Engine().Time().Time(), before);
  ASSERT_TRUE(Click("SettingsPanel/m_CloseBtn").Ok);
  EXPECT_EQ(Game->Engine().Time().TimeScale(), 1.0f);
  // Opened from the menu it does not pause.
  ASSERT_TRUE(BeginAtMenu());
  Open();
  EXPECT_EQ(Game->Engine().Time().TimeScale(), 1.0f);
}

TEST_F(Settings, OnePanelOutlivesEveryScene) {
  ASSERT_TRUE(BeginAtMenu());
  // The address is kept to show that the same object, not an equal new one, is there after both
  // scene changes.
  SettingsPanel* first = &SettingsPanel::Inst();
  ASSERT_TRUE(Click("MainMenuPanel/m_NewGameBtn").Ok);
  ASSERT_TRUE(StepUntilScene("Digging"));
  EXPECT_EQ(&SettingsPanel::Inst(), first);
  Open();
  ASSERT_TRUE(Click("SettingsPanel/m_HomeBtn").Ok);
  ASSERT_TRUE(StepUntilScene("MenuUI"));
  EXPECT_EQ(&SettingsPanel::Inst(), first);
  // Inst() gives one panel however many exist, so the persistent scene is searched for a second
  // one that the return to the menu might have built.
  std::vector<SettingsPanel*> all;
  for (const auto& o : Game->Engine().PersistentScene().Objects())
    if (auto* p = o->GetComponent<SettingsPanel>()) all.push_back(p);
  EXPECT_EQ(all.size(), 1u);
}

TEST(SettingsText, FollowsTheDisplayRules) {
  EXPECT_EQ(SettingsPanel::VolumePercent(0.75f), 75);
  EXPECT_EQ(SettingsPanel::VolumePercent(1.0f), 100);
  // The percentage is cut, not rounded: 99.9 gives 99, so "100" appears only at full volume.
  EXPECT_EQ(SettingsPanel::VolumePercent(0.999f), 99);
  EXPECT_EQ(SettingsPanel::SensitivityText(1.0f), "1.0");
  EXPECT_EQ(SettingsPanel::SensitivityText(0.25f), "0.3");  // halves away from zero
  EXPECT_EQ(SettingsPanel::SensitivityText(2.04f), "2.0");
}

}  // namespace

namespace {

class BackKey : public testsupport::UiFixture {};

TEST_F(BackKey, InTheGameItOpensTheSettingsAndClosesThemAgain) {
  ASSERT_TRUE(BeginGame());
  engine::ui::EventSystem& events = engine::ui::EventSystem::Current();
  // FeedCancel tells whether the interface used the key. On false the game handles it itself, and
  // its effect shows after the next Step.
  EXPECT_FALSE(events.FeedCancel());  // no panel took it: the game's back key
  Game->Step();
  EXPECT_TRUE(SettingsPanel::Inst().IsShown());
  EXPECT_TRUE(SettingsPanel::Inst().PausesGame());
  EXPECT_TRUE(events.FeedCancel());  // now the panel's close button takes it
  EXPECT_FALSE(SettingsPanel::Inst().IsShown());
  // Over the death panel, which has no way back, the key does nothing (from its first frame on).
  Role().SetBattery(0);
  events.FeedCancel();
  Game->Step();
  EXPECT_FALSE(SettingsPanel::Inst().IsShown());
}

}  // namespace

namespace {

struct FakeDevice final : engine::LocaleSource {
  std::vector<std::string> Locales;
  std::vector<std::string> PreferredLocales() const override { return Locales; }
};

// Picking a language changes every text at once, shown or hidden, phrase or formatted, and the
// choice is kept; "System" follows the device.
TEST_F(Settings, TheLanguageRowSwitchesEveryTextAtOnceAndIsKept) {
  FakeDevice device;
  device.Locales = {"en-US"};
  // Must come before BeginGame, because the start picks the language from the device's list:
  // "en-US" gives "en".
  engine::LocaleSource::Install(&device);
  ASSERT_TRUE(BeginGame());
  ASSERT_EQ(engine::Services::Get().Lang().Language(), "en");
  ASSERT_TRUE(Run("pickup Gold").Ok);
  ASSERT_TRUE(Run("usebattery 30").Ok);
  ASSERT_TRUE(Click("HudPanel/m_InventoryBtn").Ok);  // builds the bag's row
  ASSERT_TRUE(Click("InventoryPanel/m_CloseBtn").Ok);
  // The English texts are remembered before the switch, to be compared with the new ones.
  const std::string bagLabel = TextOf("HudPanel/m_InventoryBtn/Label");
  const std::string oreRow = TextOf("InventoryPanel/m_NameTxt");
  const std::string price = TextOf("WorkbenchPanel/BatteryItem/m_PriceTxt");
  ASSERT_EQ(oreRow, "Gold");
  ASSERT_NE(price.find("Charge"), std::string::npos);
  // The price reads as an amount, a space and a word. The amount is everything before the first
  // space; it must survive the switch while the word after it is translated.
  const std::string money = price.substr(0, price.find(' '));

  Open();
  ASSERT_TRUE(Click("SettingsPanel/m_LanguageZhBtn").Ok);
  EXPECT_EQ(engine::Services::Get().Lang().Language(), "zh-Hans");
  EXPECT_EQ(TextOf("HudPanel/m_InventoryBtn/Label"), Localised("Hud/Bag"));
  // Localised() alone could agree with a label that never changed, so the label must also differ
  // from the English one.
  EXPECT_NE(TextOf("HudPanel/m_InventoryBtn/Label"), bagLabel);
  EXPECT_EQ(TextOf("SettingsPanel/Title"), Localised("Settings/Title"));
  EXPECT_EQ(TextOf("InventoryPanel/m_NameTxt"), Localised("Ore/Gold"));  // a hidden panel's row
  EXPECT_EQ(TextOf("WorkbenchPanel/BatteryItem/m_PriceTxt"), money + " " + Localised("Charge"));
  EXPECT_EQ(TextOf("WorkbenchPanel/ShovelLine/m_LevelTxt"), Localised("Upgrade/Shovel/1"));
  EXPECT_EQ(SettingsPanel::Inst().LanguageShown(), "zh-Hans");
  EXPECT_TRUE(Object("SettingsPanel/m_LanguageZhBtn/Picked")->ActiveSelf());
  EXPECT_FALSE(Object("SettingsPanel/m_LanguageSystemBtn/Picked")->ActiveSelf());
  EXPECT_EQ(engine::Services::Get().Prefs().GetString("Language"), "zh-Hans");
  engine::Services::Get().Prefs().Save();

  // The next run starts in the chosen language, though the device speaks English.
  ASSERT_TRUE(BeginAtMenu());
  EXPECT_EQ(engine::Services::Get().Lang().Language(), "zh-Hans");
  EXPECT_EQ(TextOf("MainMenuPanel/m_NewGameBtn/Label"), Localised("Menu/NewGame"));
  // "System": the device's language again.
  Open();
  ASSERT_TRUE(Click("SettingsPanel/m_LanguageSystemBtn").Ok);
  EXPECT_EQ(engine::Services::Get().Lang().Language(), "en");
  EXPECT_EQ(TextOf("MainMenuPanel/m_NewGameBtn/Label"), "New game");
  // The word "System" is stored rather than "en", so the choice stays tied to the device and not
  // to the language it gave this time.
  EXPECT_EQ(engine::Services::Get().Prefs().GetString("Language"), "System");
  // The source is a local variable and was installed by address, so it has to be taken out before
  // the test returns.
  engine::LocaleSource::Install(nullptr);
}

}  // namespace
