// The real burrak, offscreen, driven through SDL's event queue as a person drives it: the advert
// overlay's buttons are clicked with the mouse where they are on the screen, and the desktop's
// pointer is freed with Escape and taken back with a click.

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "burrak_run.h"
#include "temp_dir.h"

namespace {

using testsupport::BurrakRun;
using testsupport::RunBurrak;

std::vector<std::string> Adverts(const BurrakRun& run) {
  std::vector<std::string> out;
  for (const nlohmann::json& e : run.Events("host_advert")) out.push_back(e.value("result", ""));
  return out;
}

int PanelShown(const BurrakRun& run, const std::string& name, bool shown) {
  int n = 0;
  for (const nlohmann::json& e : run.Events("panel"))
    if (e.value("name", "") == name && e.value("show", !shown) == shown) ++n;
  return n;
}

// To the workbench with W and E: its page opens, which frees the pointer.
constexpr const char* ToTheWorkbench =
    "0.3 face Workbench\n"
    "0.4 key w down\n"
    "1.4 key w up\n"
    "1.5 face Workbench\n"
    "1.7 key e tap\n";

TEST(DesktopAdvert, TheJetpackIsUnlockedByWatchingTheAdvertToTheEndAndCollecting) {
  testsupport::TempDir dir;
  const BurrakRun run = RunBurrak(dir.Path(),
                                  std::string(ToTheWorkbench) +
                                      "2.0 mouse click WorkbenchPanel/JetpackLine/m_UnlockBtn\n"  // an advert
                                      "2.2 uitext AdvertOverlay/m_PurposeTxt\n"
                                      "2.6 mouse click AdvertOverlay/m_CollectBtn\n"  // too early: nothing
                                      "5.2 mouse click AdvertOverlay/m_CollectBtn\n"  // the reward
                                      "5.4 set Money 100\n"
                                      "5.6 mouse click WorkbenchPanel/JetpackLine/m_UpgradeBtn\n",  // now open
                                  6.0);
  ASSERT_TRUE(run.Ok()) << run.Output;
  EXPECT_EQ(run.ConsoleResult("uitext AdvertOverlay/m_PurposeTxt"), "Watch to unlock the jetpack");
  EXPECT_EQ(Adverts(run), (std::vector<std::string>{"shown", "watched"}));
  EXPECT_EQ(PanelShown(run, "AdvertOverlay", true), 1);
  EXPECT_EQ(run.State.value("JetpackLevel", 0), 2);
  EXPECT_EQ(run.State["Upgrades"].value("Jetpack", 0), 1);
}

TEST(DesktopAdvert, AnAdvertClosedEarlyOrDeclinedGrantsNothing) {
  testsupport::TempDir askedDir, declinedDir;
  const std::string asked = std::string(ToTheWorkbench) +
                            "2.0 mouse click WorkbenchPanel/JetpackLine/m_UnlockBtn\n"  // closed after a second
                            "3.0 mouse click AdvertOverlay/m_CloseBtn\n"
                            "3.2 set Money 100\n"
                            "3.5 mouse click WorkbenchPanel/JetpackLine/m_UnlockBtn/Face\n"  // still locked: an advert
                            "6.8 mouse click AdvertOverlay/m_CloseBtn\n";  // closed after its countdown
  const std::string declined = std::string(ToTheWorkbench) +
                               "2.0 mouse click WorkbenchPanel/JetpackLine/m_UnlockBtn\n"  // closed by the host
                               "2.2 set Money 100\n"
                               "2.5 mouse click WorkbenchPanel/JetpackLine/m_UnlockBtn/Face\n";
  // The two programs run side by side.
  std::future<BurrakRun> askedRun =
      std::async(std::launch::async, [&] { return RunBurrak(askedDir.Path(), asked, 7.0); });
  const BurrakRun declinedRun = RunBurrak(declinedDir.Path(), declined, 2.9, {"--new", "--ads=decline"});
  const BurrakRun askedDone = askedRun.get();
  for (const BurrakRun* run : {&askedDone, &declinedRun}) {
    ASSERT_TRUE(run->Ok()) << run->Output;
    EXPECT_EQ(Adverts(*run), (std::vector<std::string>{"shown", "closed", "shown", "closed"})) << run->Output;
    EXPECT_EQ(run->State.value("JetpackLevel", 0), 1);
    EXPECT_EQ(run->State.value("Money", 0), 100);
  }
  EXPECT_EQ(PanelShown(askedDone, "AdvertOverlay", true), 2);
  EXPECT_EQ(PanelShown(declinedRun, "AdvertOverlay", true), 0);  // an answered advert is never shown
}

TEST(DesktopAdvert, EnterAPadsAOrAFingerCollectsOnceTheCountdownIsOverAndEscapeClosesIt) {
  // Q asks for the non-stop dig's advert. The collect button's centre in the 320 x 180 window:
  // the overlay's canvas is 1920 x 1080 scaled by 1/6, the button 250 right of and 275 below the
  // middle.
  struct Case {
    const char* Name;
    const char* Answer;
    const char* Result;
  };
  const std::vector<Case> cases = {
      {"enter", "3.6 key enter tap\n", "watched"},
      {"pad a", "3.6 pad a down\n3.7 pad a up\n", "watched"},
      {"finger", "3.6 touch down 1 202 136\n3.7 touch up 1 202 136\n", "watched"},
      {"escape", "1.0 key escape tap\n", "closed"},
      {"early enter", "1.0 key enter tap\n3.6 key escape tap\n", "closed"},  // Enter has nothing to press yet
  };
  std::vector<testsupport::TempDir> dirs(cases.size());
  std::vector<std::future<BurrakRun>> runs;
  for (std::size_t i = 0; i < cases.size(); ++i)
    runs.push_back(std::async(std::launch::async, [&, i] {
      return RunBurrak(dirs[i].Path(), std::string("0.3 key q tap\n") + cases[i].Answer, 4.0);
    }));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const BurrakRun run = runs[i].get();
    ASSERT_TRUE(run.Ok()) << cases[i].Name << "\n" << run.Output;
    EXPECT_EQ(Adverts(run), (std::vector<std::string>{"shown", cases[i].Result})) << cases[i].Name;
    // The settings never opened behind it: the advert took the back key.
    EXPECT_EQ(PanelShown(run, "SettingsPanel", true), 0) << cases[i].Name;
  }
}

TEST(DesktopPointer, EscapeFreesItForTheInterfaceUntilAClickOnTheGameView) {
  testsupport::TempDir dir;
  // The 320 x 180 window's middle is the game view under the crosshair, on the ground in reach.
  const BurrakRun run = RunBurrak(dir.Path(),
                                  "0.3 look 0 -70\n"
                                  "0.5 key escape tap\n"
                                  "1.0 mouse click SettingsPanel/m_CloseBtn\n"  // reaches the button
                                  "1.5 mouse click 160 90\n"                    // takes the pointer back only
                                  "2.5 mouse click 160 90\n",                   // captured: it digs
                                  3.0);
  ASSERT_TRUE(run.Ok()) << run.Output;
  EXPECT_EQ(PanelShown(run, "SettingsPanel", true), 1);
  EXPECT_EQ(PanelShown(run, "SettingsPanel", false), 1);
  // One strike, and only after the second click on the game view.
  std::vector<std::size_t> strikes, viewClicks;
  for (std::size_t i = 0; i < run.Trace.size(); ++i) {
    const nlohmann::json& e = run.Trace[i];
    if (e.value("type", "") == "role" && e.value("event", "") == "OnBatteryChanged" &&
        e.value("Battery", 100.0) < 100.0)
      strikes.push_back(i);
    if (e.value("type", "") == "console" && e.value("command", "") == "mouse click 160 90") viewClicks.push_back(i);
  }
  ASSERT_EQ(viewClicks.size(), 2u) << run.Output;
  ASSERT_EQ(strikes.size(), 1u) << run.Output;
  EXPECT_GT(strikes[0], viewClicks[1]);
}

TEST(DesktopKeys, TabOpensAndClosesTheBagAndAStationInReachIsPromptedWithE) {
  testsupport::TempDir dir;
  const BurrakRun run = RunBurrak(dir.Path(),
                                  "0.3 key tab tap\n"
                                  "0.6 key tab tap\n"
                                  "0.8 face SellDesk\n"
                                  "0.9 key w down\n"
                                  "2.1 key w up\n"
                                  "2.2 face SellDesk\n"
                                  "2.4 uitext DesktopHud/m_PromptTxt\n",
                                  2.6);
  ASSERT_TRUE(run.Ok()) << run.Output;
  EXPECT_EQ(PanelShown(run, "InventoryPanel", true), 1);
  EXPECT_EQ(PanelShown(run, "InventoryPanel", false), 1);
  EXPECT_EQ(run.ConsoleResult("uitext DesktopHud/m_PromptTxt"), "E  Sell desk");
}

TEST(DesktopMenu, QuitEndsTheProgramAtOnce) {
  testsupport::TempDir dir;
  // Started at the menu; a run that is not ended goes on for a minute.
  const BurrakRun run = RunBurrak(dir.Path(), "0.5 mouse click MainMenuPanel/m_QuitBtn\n", 60.0, {});
  ASSERT_TRUE(run.Ok()) << run.Output;
  EXPECT_EQ(run.State.value("Scene", ""), "MenuUI");
  ASSERT_EQ(run.Events("quit").size(), 1u) << run.Output;
  EXPECT_LT(run.Trace.back().value("t", 60.0), 1.0);
}

}  // namespace
