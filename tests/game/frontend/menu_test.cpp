/*
 * Drives the main menu through a running game as a player would, by clicking widgets by path and
 * stepping until a scene appears. Results are read from the widgets, the save files, the static
 * GameConfig flags, the recorded game events and a host that records the codes and links sent to
 * it. One fixture covers starting, continuing, failed loads, the back key and quitting; the other
 * feeds in cross promotions and checks the button that shows them. A test has to begin at the menu
 * before it clicks, and promotion tests must spawn the host objects before they touch the feed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/device.h"
#include "engine/render/null_renderer.h"
#include "engine/ui/event_system.h"
#include "game/frontend/main_menu_panel.h"
#include "game/host/cross_promotion_feed.h"
#include "game/host/host_install.h"
#include "game/host/load_image_mgr.h"
#include "ui_fixture.h"

namespace {

using game::GameConfig;

// Adds a way to plant a save and to read how a game started; the scene flags alone can't tell a
// new game from a continued one.
class Menu : public testsupport::UiFixture {
protected:
  // A game saved at the save station, then the program started again.
  void SaveAGame() {
    // A failed ASSERT leaves this helper but not the test that called it, so a later failure in
    // the test may have its cause here.
    ASSERT_TRUE(BeginGame());
    ASSERT_TRUE(Run("pickup Gold 2").Ok);
    ASSERT_TRUE(Run("save").Ok);
  }
  // How the latest game start went: "new", "continue" or "failed".
  std::string GameStart() {
    // Reads the recorded "game" events and takes the last, because one test may start several
    // games. It gives an empty string if there was no event or the event has no "start".
    const std::vector<nlohmann::json> starts = Of("game");
    return starts.empty() ? "" : starts.back().value("start", "");
  }
};

TEST_F(Menu, WithoutASaveNewGameEntersAtOnceAndTheButtonsLockWhileItLoads) {
  ASSERT_TRUE(BeginAtMenu());
  EXPECT_EQ(Host.Count(0), 1);  // the menu tells the host it shows
  EXPECT_FALSE(Shown("MainMenuPanel/n_ContinueBtn"));
  EXPECT_TRUE(Shown("MainMenuPanel/MoreFunBtn"));
  ASSERT_TRUE(Click("MainMenuPanel/m_NewGameBtn").Ok);
  EXPECT_FALSE(GameConfig::IsContinue);
  EXPECT_TRUE(GameConfig::IsInGame);
  // The clicks come before any step towards the next scene, so they hit the menu while it is still
  // there. A refused click is the expected result.
  for (const char* b : {"m_NewGameBtn", "m_SettingsBtn"})
    EXPECT_FALSE(Click(std::string("MainMenuPanel/") + b).Ok) << b;  // nothing can be pressed twice
  // The button is hidden without a save, so its lock is checked directly and not by a click.
  EXPECT_FALSE(Interactable("MainMenuPanel/n_ContinueBtn"));
  ASSERT_TRUE(StepUntilScene("Digging"));
  EXPECT_EQ(GameStart(), "new");
}

TEST_F(Menu, OverASaveNewGameAsksFirstAndYesDeletesBothFiles) {
  SaveAGame();
  ASSERT_TRUE(BeginAtMenu());
  EXPECT_TRUE(Shown("MainMenuPanel/n_ContinueBtn"));
  ASSERT_TRUE(Click("MainMenuPanel/m_NewGameBtn").Ok);
  EXPECT_TRUE(game::MainMenuPanel::Instance->ConfirmationShown());
  EXPECT_EQ(SceneName(), "MenuUI");
  // The box covers the menu while it shows.
  const game::ConsoleResult covered = Click("MainMenuPanel/n_ContinueBtn");
  // The click has to be refused for the right reason, hence the check of the text: a hidden or
  // locked button would also give a failure.
  EXPECT_FALSE(covered.Ok);
  EXPECT_NE(covered.Text.find("covered by"), std::string::npos) << covered.Text;

  ASSERT_TRUE(Click("m_NewgameObj/m_NoBtn").Ok);
  EXPECT_FALSE(game::MainMenuPanel::Instance->ConfirmationShown());
  // Declining must leave both files alone, since together they make up the save.
  EXPECT_TRUE(std::filesystem::exists(SaveFile("OreData.txt")));
  EXPECT_TRUE(std::filesystem::exists(SaveFile("CharacterData.txt")));

  ASSERT_TRUE(Click("MainMenuPanel/m_NewGameBtn").Ok);  // the hidden box lets the press through
  ASSERT_TRUE(Click("m_NewgameObj/m_YesBtn").Ok);
  // The files are checked before any step to the next scene: the press on Yes deletes them itself,
  // not the game that loads afterwards.
  EXPECT_FALSE(std::filesystem::exists(SaveFile("OreData.txt")));
  EXPECT_FALSE(std::filesystem::exists(SaveFile("CharacterData.txt")));
  EXPECT_FALSE(GameConfig::IsContinue);
  ASSERT_TRUE(StepUntilScene("Digging"));
  EXPECT_EQ(GameStart(), "new");
}

TEST_F(Menu, ContinueEntersTheSavedGame) {
  SaveAGame();
  ASSERT_TRUE(BeginAtMenu());
  ASSERT_TRUE(Click("MainMenuPanel/n_ContinueBtn").Ok);
  EXPECT_TRUE(GameConfig::IsContinue);
  EXPECT_TRUE(GameConfig::IsInGame);
  ASSERT_TRUE(StepUntilScene("Digging"));
  EXPECT_EQ(GameStart(), "continue");
  // The two pieces are the Gold picked up in SaveAGame, so the bag really came from the files.
  EXPECT_EQ(Role().BagCount(), 2);
}

TEST_F(Menu, AnUnreadableSaveBringsThePlayerBackWithAMessage) {
  // The files exist but hold no valid data. That is enough for the menu to offer Continue; the
  // content is found unreadable later, in the game scene.
  std::filesystem::create_directories(Dir.Path() / "BurrakData");
  std::ofstream(SaveFile("OreData.txt")) << "not a save";
  std::ofstream(SaveFile("CharacterData.txt")) << "not a save either";
  ASSERT_TRUE(BeginAtMenu());
  EXPECT_FALSE(game::MainMenuPanel::Instance->LoadFailureShown());
  ASSERT_TRUE(Click("MainMenuPanel/n_ContinueBtn").Ok);
  ASSERT_TRUE(StepUntilScene("Digging"));
  ASSERT_TRUE(StepUntilScene("MenuUI"));  // the game scene gives up and goes back
  EXPECT_TRUE(game::MainMenuPanel::Instance->LoadFailureShown());
  EXPECT_EQ(TextOf("m_LoadFailureObj/m_LoadFailureTxt"), Localised("SaveUnreadable"));
  EXPECT_TRUE(Interactable("MainMenuPanel/n_ContinueBtn"));  // a fresh menu
  ASSERT_TRUE(Click("m_LoadFailureObj/m_LoadFailureOkBtn").Ok);
  EXPECT_FALSE(game::MainMenuPanel::Instance->LoadFailureShown());
  // Closing the message also clears the stored reason, which lives outside the panel and outlasts
  // the change of scene.
  EXPECT_TRUE(game::GameManager::LoadFailure().empty());
  // A new game replaces the broken save.
  ASSERT_TRUE(Click("MainMenuPanel/m_NewGameBtn").Ok);
  // The question appears because the broken files are still on disk; the failed load didn't remove
  // them.
  ASSERT_TRUE(Click("m_NewgameObj/m_YesBtn").Ok);
  ASSERT_TRUE(StepUntilScene("Digging"));
  EXPECT_EQ(GameStart(), "new");
}

TEST_F(Menu, TheRemoveAdsOverlayGoesAfterThreeSecondsOfRealTime) {
  ASSERT_TRUE(BeginAtMenu());
  ASSERT_TRUE(Click("MainMenuPanel/m_RemoveAdBtn").Ok);
  EXPECT_TRUE(Shown("MainMenuPanel/LoadingUI"));
  // With the time scale at 0 game time stands still, so the overlay can disappear only if its
  // timer counts real time.
  Game->Engine().Time().SetTimeScale(0.0f);
  for (int i = 0; i < 170; ++i) Game->Step();  // 2.83 s
  EXPECT_TRUE(Shown("MainMenuPanel/LoadingUI"));
  // Together 182 steps at 60 per second make 3.03 s, just past the limit, after 170 steps were
  // just short of it.
  for (int i = 0; i < 12; ++i) Game->Step();
  EXPECT_FALSE(Shown("MainMenuPanel/LoadingUI"));
  EXPECT_EQ(Host.Items, (std::vector<int>{0}));  // nothing went to the host but the menu's code
}

TEST_F(Menu, TheBackKeyAndTheHostButtonsGoStraightToTheHost) {
  ASSERT_TRUE(BeginAtMenu());
  // Drops the code the menu sent when it appeared, so that the comparison below holds nothing but
  // the three presses.
  Host.Items.clear();
  ASSERT_TRUE(Click("MainMenuPanel/MoreFunBtn").Ok);
  ASSERT_TRUE(Click("MainMenuPanel/m_PrivacyBtn").Ok);
  // False means that no widget used the cancel. The menu then handles the back key during the step
  // that follows.
  EXPECT_FALSE(engine::ui::EventSystem::Current().FeedCancel());
  Game->Step();
  // The codes are in the order of the presses: 53 from MoreFunBtn, 52 from m_PrivacyBtn and 23
  // from the back key.
  EXPECT_EQ(Host.Items, (std::vector<int>{53, 52, 23}));
  // With the confirmation box open, the back key closes the box instead.
  SaveAGame();
  ASSERT_TRUE(BeginAtMenu());
  Host.Items.clear();
  ASSERT_TRUE(Click("MainMenuPanel/m_NewGameBtn").Ok);
  // True means the box consumed the cancel, which is why code 23 must not reach the host even
  // after a step.
  EXPECT_TRUE(engine::ui::EventSystem::Current().FeedCancel());
  Game->Step();
  EXPECT_FALSE(game::MainMenuPanel::Instance->ConfirmationShown());
  EXPECT_EQ(Host.Count(23), 0);
}

TEST_F(Menu, AGamepadCanStartTheGame) {
  ASSERT_TRUE(BeginAtMenu());
  // The first move down puts the focus on the new game button, and the console answers with the
  // focused widget. There is no save, so submitting starts the game without a question.
  game::ConsoleResult step = Run("uinav down");
  ASSERT_TRUE(step.Ok);
  EXPECT_NE(step.Text.find("m_NewGameBtn"), std::string::npos) << step.Text;
  ASSERT_TRUE(Run("uinav submit").Ok);
  ASSERT_TRUE(StepUntilScene("Digging"));
}

TEST_F(Menu, MenuToGameToDeathToMenuAndBackAgain) {
  ASSERT_TRUE(BeginAtMenu());
  ASSERT_TRUE(Click("MainMenuPanel/m_NewGameBtn").Ok);
  ASSERT_TRUE(StepUntilScene("Digging"));
  // An empty battery kills the character; the 17 seconds cover the death and the way back to the
  // menu.
  Role().SetBattery(0);
  RunFor(17.0);
  EXPECT_EQ(SceneName(), "MenuUI");
  ASSERT_TRUE(StepUntilScene("MenuUI"));
  EXPECT_EQ(Host.Count(0), 2);  // the menu told the host again
  // Nothing was saved in the first round, so the second game starts without the question. The
  // checks that follow show that neither the death nor the money of the first round is carried
  // over.
  ASSERT_TRUE(Click("MainMenuPanel/m_NewGameBtn").Ok);
  ASSERT_TRUE(StepUntilScene("Digging"));
  EXPECT_FALSE(Role().IsDeath());
  EXPECT_EQ(Role().Money(), 5);
  // And out through the settings.
  ASSERT_TRUE(Click("HudPanel/m_SettingsBtn").Ok);
  ASSERT_TRUE(Click("SettingsPanel/m_HomeBtn").Ok);
  ASSERT_TRUE(StepUntilScene("MenuUI"));
  EXPECT_FALSE(GameConfig::IsInGame);
}

}  // namespace

namespace {

class MenuPromotion : public testsupport::UiFixture {
protected:
  // The first entry is the one with a link. The empty entries and the one with a description alone
  // check that gaps in the list don't make the feed fail.
  static constexpr const char* Feed =
      R"([{"type":"true3","name":"Rock Hopper","icon":"https://promo.example/icon.png","link":"https://promo.example/app"},)"
      R"({},{},{"desc":"Nowhere"}])";

  // Dereferences the result of Find unchecked, so SpawnHostObjects must have run before.
  game::CrossPromotionFeed& TheFeed() { return *game::CrossPromotionFeed::Find(); }
};

TEST_F(MenuPromotion, TheButtonShowsThePromotedAppAndOpensItsLinkOnlyAfterAYes) {
  // Created before the menu so that the promoted picture has an image store to go to; the test
  // reads it back from there.
  engine::NullRenderer renderer;
  ASSERT_TRUE(BeginAtMenu());
  game::SpawnHostObjects();
  Game->Step();
  // The picture is in the cache already (a run before fetched it), so it arrives at once.
  auto picture = std::make_shared<engine::Picture>();
  picture->Width = 2;
  picture->Height = 2;
  // 2 * 2 pixels with 4 bytes each make 16 bytes.
  picture->Rgba.assign(16, 200);
  game::LoadImageMgr::instance().Save2LocalPath("https://promo.example/icon.png", picture);
  // Plays the restart between the earlier run and this one, so the picture has to be found again
  // from what was saved.
  game::LoadImageMgr::instance().ResetForRestart();
  ASSERT_TRUE(TheFeed().ApplyFeed(Feed));
  Game->Step();
  EXPECT_EQ(TextOf("MainMenuPanel/MoreFunBtn/Label"), "Rock Hopper");
  ASSERT_TRUE(Shown("MainMenuPanel/MoreFunBtn/Picture"));
  const std::string sprite = Widget<engine::ui::Image>("MainMenuPanel/MoreFunBtn/Picture").Sprite;
  EXPECT_EQ(sprite, game::MainMenuPanel::PictureSprite("https://promo.example/icon.png"));
  // Looks the picture up by the sprite name the widget uses, which proves that the name leads to
  // real pixels and not just to a matching string.
  const engine::UiImageData* drawn = renderer.Images().Find(renderer.Images().FindByName(sprite));
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->Width, 2);

  ASSERT_TRUE(Click("MainMenuPanel/MoreFunBtn").Ok);
  EXPECT_TRUE(game::MainMenuPanel::Instance->OpenLinkQuestionShown());
  EXPECT_EQ(TextOf("m_OpenLinkObj/m_OpenLinkTxt"), "https://promo.example/app");
  ASSERT_TRUE(Click("m_OpenLinkObj/m_OpenLinkNoBtn").Ok);
  EXPECT_TRUE(Host.Links.empty());
  // Declining isn't remembered: the next press asks again, and the link reaches the host after
  // Yes.
  ASSERT_TRUE(Click("MainMenuPanel/MoreFunBtn").Ok);
  ASSERT_TRUE(Click("m_OpenLinkObj/m_OpenLinkYesBtn").Ok);
  EXPECT_EQ(Host.Links, (std::vector<std::string>{"https://promo.example/app"}));
  EXPECT_FALSE(game::MainMenuPanel::Instance->OpenLinkQuestionShown());
  EXPECT_EQ(Host.Count(game::MainMenuPanel::MoreGamesCode), 0);  // the host's own page is not asked for
}

TEST_F(MenuPromotion, WithoutAPromotedAppTheButtonCallsTheHostsPage) {
  ASSERT_TRUE(BeginAtMenu());
  game::SpawnHostObjects();
  Game->Step();
  // A feed whose app has no web link promotes nothing.
  ASSERT_TRUE(TheFeed().ApplyFeed(R"J([{"type":"6","icon":"file:///x.png","link":"javascript:run()"},{},{},{}])J"));
  Game->Step();
  EXPECT_EQ(TextOf("MainMenuPanel/MoreFunBtn/Label"), Localised("Menu/MoreGames"));
  ASSERT_TRUE(Click("MainMenuPanel/MoreFunBtn").Ok);
  EXPECT_FALSE(game::MainMenuPanel::Instance->OpenLinkQuestionShown());
  EXPECT_EQ(Host.Count(game::MainMenuPanel::MoreGamesCode), 1);
  EXPECT_TRUE(Host.Links.empty());
}

TEST_F(Menu, QuitEndsTheProgramOnADesktopAndIsNotOfferedOnAPhone) {
  struct Case {
    engine::RuntimePlatform Platform;
    bool Offered;
  };
  // The device is made before the menu because the platform decides whether the button is shown.
  for (Case c : {Case{engine::RuntimePlatform::Linux, true}, Case{engine::RuntimePlatform::Android, false}}) {
    engine::DeviceInfo info;
    info.Platform = c.Platform;
    engine::Device device(info);
    ASSERT_TRUE(BeginAtMenu());
    EXPECT_EQ(Shown("MainMenuPanel/m_QuitBtn"), c.Offered);
    if (c.Offered) {
      ASSERT_TRUE(Click("MainMenuPanel/m_QuitBtn").Ok);
      // The press records a request on the device and doesn't end the process, so the test can go
      // on.
      EXPECT_TRUE(device.QuitRequested());
    }
    // Stops the game before the local device goes out of scope at the end of the round, so the
    // game doesn't outlive it.
    Stop();
  }
}

}  // namespace
