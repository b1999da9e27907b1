#include <gtest/gtest.h>

#include "game/frontend/settings_panel.h"
#include "game/host/host_simulator.h"
#include "game/host/send_to_android.h"
#include "game/ui/advert_overlay.h"
#include "game/ui/hud_panel.h"
#include "ui_fixture.h"

namespace {

// The game as the desktop plays it by default: the host simulator asks the player.
class AdvertOverlayTest : public testsupport::UiFixture {
protected:
  void SetUp() override {
    UiFixture::SetUp();
    game::HeadlessOptions options;
    options.DataDir = Dir.Path();
    options.Host.Ads = game::AdsAnswer::Ask;
    Game = std::make_unique<game::HeadlessGame>(std::move(options));
    engine::Trace::SetSink([this](const nlohmann::json& e) { Events.push_back(e); });
    ASSERT_TRUE(Game->Start());
  }
  game::HostSimulator& Sim() { return *Game->Host().Simulator(); }
  bool OverlayShown() { return Shown("AdvertOverlay"); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Game->Step();
  }
};

TEST_F(AdvertOverlayTest, ShowsWhatTheAdvertIsForAndCollectsOnlyAfterTheCountdown) {
  const int money = Role().Money();
  ASSERT_TRUE(Click("HudPanel/m_AddMoneyBtn").Ok);
  Frames(2);
  ASSERT_TRUE(OverlayShown());
  EXPECT_EQ(TextOf("AdvertOverlay/m_TitleTxt"), Localised("Advert/Title"));
  EXPECT_EQ(TextOf("AdvertOverlay/m_PurposeTxt"), Localised("Advert/For/FreeMoney"));
  EXPECT_EQ(TextOf("AdvertOverlay/m_CountdownTxt"), "3 s");
  EXPECT_TRUE(Shown("AdvertOverlay/m_CollectBtn"));
  EXPECT_FALSE(Click("AdvertOverlay/m_CollectBtn").Ok);  // not before the countdown ends
  // The advert covers the game: the HUD cannot be reached behind it.
  EXPECT_FALSE(Click("HudPanel/m_InventoryBtn").Ok);

  RunFor(3.1);
  EXPECT_EQ(TextOf("AdvertOverlay/m_CountdownTxt"), Localised("Advert/Ready"));
  EXPECT_EQ(Role().Money(), money);  // nothing is granted until it is collected
  ASSERT_TRUE(Click("AdvertOverlay/m_CollectBtn").Ok);
  Frames(4);
  EXPECT_EQ(Role().Money(), money + 50);
  EXPECT_FALSE(OverlayShown());
  EXPECT_FALSE(Sim().Advert());
}

TEST_F(AdvertOverlayTest, ClosingEarlyOrAtTheEndGrantsNothing) {
  const int money = Role().Money();
  for (double wait : {0.5, 4.0}) {
    ASSERT_TRUE(Click("HudPanel/m_AddMoneyBtn").Ok);
    RunFor(wait);
    ASSERT_TRUE(OverlayShown()) << wait;
    ASSERT_TRUE(Click("AdvertOverlay/m_CloseBtn").Ok);
    RunFor(1.0);
    EXPECT_FALSE(OverlayShown());
    EXPECT_EQ(Role().Money(), money) << "closed after " << wait << " s";
    EXPECT_EQ(Sim().RewardsReported(), 0);
  }
}

TEST_F(AdvertOverlayTest, TheKeyboardAndPadCloseWithBackAndCollectWithSubmit) {
  const int money = Role().Money();
  ASSERT_TRUE(Click("HudPanel/m_AddMoneyBtn").Ok);
  Frames(2);
  // Escape (a pad's B) is the close button; the HUD does not take it as its back key.
  EXPECT_EQ(Run("uinav cancel").Text.rfind("taken", 0), 0u);
  Frames(3);
  EXPECT_FALSE(OverlayShown());
  EXPECT_FALSE(game::SettingsPanel::Inst().IsShown());

  ASSERT_TRUE(Click("HudPanel/m_AddMoneyBtn").Ok);
  Frames(2);
  EXPECT_TRUE(Run("uinav submit").Text.rfind("not taken", 0) == 0);  // nothing to press yet
  RunFor(3.1);
  // Enter (a pad's A) presses the collect button, selected as soon as it is ready.
  EXPECT_EQ(Run("uinav submit").Text.rfind("taken", 0), 0u);
  Frames(4);
  EXPECT_EQ(Role().Money(), money + 50);
  EXPECT_FALSE(OverlayShown());
}

TEST_F(AdvertOverlayTest, TheGameStandsStillBehindTheAdvertAndGoesOnAsItWas) {
  engine::FrameTime& time = Game->Engine().Time();
  ASSERT_TRUE(Click("HudPanel/m_AddMoneyBtn").Ok);
  Frames(2);
  ASSERT_TRUE(OverlayShown());
  EXPECT_EQ(time.TimeScale(), 0.0f);
  ASSERT_TRUE(Click("AdvertOverlay/m_CloseBtn").Ok);
  Frames(2);
  EXPECT_EQ(time.TimeScale(), 1.0f);
  // An interstitial over the paused settings leaves them paused when it ends.
  game::SettingsPanel::Inst().SetActive(true);
  Frames(1);
  game::SendToAndroid::Instance().SendToAndroidWithItemInfo(17);
  RunFor(2.0);
  EXPECT_FALSE(OverlayShown());
  EXPECT_EQ(time.TimeScale(), 0.0f);
  game::SettingsPanel::Inst().SetActive(false);
  Frames(1);
  EXPECT_EQ(time.TimeScale(), 1.0f);
}

TEST_F(AdvertOverlayTest, AnInterstitialHasNoRewardButtonAndEndsByItself) {
  game::SendToAndroid::Instance().SendToAndroidWithItemInfo(17);
  Frames(2);
  ASSERT_TRUE(OverlayShown());
  EXPECT_FALSE(Shown("AdvertOverlay/m_CollectBtn"));
  EXPECT_EQ(TextOf("AdvertOverlay/m_PurposeTxt"), Localised("Advert/Interstitial"));
  RunFor(2.0);
  EXPECT_FALSE(OverlayShown());
}

TEST(AdvertOverlayAnswered, StaysHiddenWhenTheAnswerIsGivenOnTheCommandLine) {
  testsupport::TempDir dir;
  game::HeadlessOptions options;
  options.DataDir = dir.Path();  // the headless default: every advert watched
  game::HeadlessGame game(std::move(options));
  ASSERT_TRUE(game.Start());
  ASSERT_TRUE(game.Console().Execute("click HudPanel/m_AddMoneyBtn").Ok);
  bool seen = false;
  for (int i = 0; i < 240; ++i) {
    game.Step();
    engine::GameObject* overlay = engine::ui::FindWidgetObject(game.Engine(), "AdvertOverlay");
    ASSERT_TRUE(overlay);
    seen |= engine::ui::CanvasGroup::EffectiveAlpha(*overlay) > 0.0f;
  }
  EXPECT_FALSE(seen);
  EXPECT_EQ(game.Host().Simulator()->RewardsReported(), 1);
}

}  // namespace
