// The real desktop game, run offscreen with scripts that play it through SDL's event queue as a
// person does (keys, mouse), checked on its final state and its trace.

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "burrak_run.h"
#include "temp_dir.h"

namespace {

using testsupport::BurrakRun;
using testsupport::RunBurrak;

// The position in a "where" result ("at X Y Z yaw ..."); NaN when there is none.
glm::vec3 WhereAt(const std::string& result) {
  glm::vec3 p(std::numeric_limits<float>::quiet_NaN());
  std::sscanf(result.c_str(), "at %f %f %f", &p.x, &p.y, &p.z);
  return p;
}

glm::vec3 FinalPosition(const BurrakRun& run) {
  if (!run.State.contains("Position")) return glm::vec3(std::numeric_limits<float>::quiet_NaN());
  const nlohmann::json& p = run.State["Position"];
  return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

// From the spawn point, facing +z: W walks forward for a second.
const char* WalkScript =
    "0.3 where\n"
    "0.3 key w down\n"
    "1.3 key w up\n";

::testing::AssertionResult WalkedForward(const BurrakRun& run) {
  if (!run.Ok()) return ::testing::AssertionFailure() << "the run failed:\n" << run.Output;
  const glm::vec3 start = WhereAt(run.ConsoleResult("where"));
  const glm::vec3 end = FinalPosition(run);
  if (!(end.z - start.z > 2.0f))
    return ::testing::AssertionFailure() << "walked from z " << start.z << " to z " << end.z;
  return ::testing::AssertionSuccess();
}

// The host is there: its settings holder reports the region names and the advert settings.
::testing::AssertionResult HostInstalled(const BurrakRun& run) {
  if (!run.Ok()) return ::testing::AssertionFailure() << "the run failed:\n" << run.Output;
  for (const char* key : {"selfcityregionname0", "adCounttype", "time_interval"})
    if (!run.State.contains(key)) return ::testing::AssertionFailure() << "no " << key << " in " << run.State.dump();
  return ::testing::AssertionSuccess();
}

TEST(BurrakEndToEnd, WalksForwardWithWAndJumpsWithSpace) {
  testsupport::TempDir dir;
  const BurrakRun run = RunBurrak(dir.Path(),
                                  std::string(WalkScript) +
                                      "1.5 where\n"
                                      "1.55 key space tap\n"
                                      "1.75 where\n",
                                  1.9);
  EXPECT_TRUE(WalkedForward(run));
  EXPECT_TRUE(HostInstalled(run));
  std::vector<glm::vec3> wheres;
  for (const nlohmann::json& e : run.Events("console"))
    if (e.value("command", "") == "where") wheres.push_back(WhereAt(e.value("result", "")));
  ASSERT_EQ(wheres.size(), 3u) << run.Output;
  EXPECT_GT(wheres[2].y - wheres[1].y, 0.3f) << "a jump lifts the player";
  EXPECT_EQ(run.State.value("Scene", ""), "Digging");
}

TEST(BurrakEndToEnd, TheGamepadJumpsAndAFingerOnTheStickWalks) {
  testsupport::TempDir dir;
  // The stick's centre in the 320 x 180 window (the controls' layout is 1920 x 1080, origin at
  // the bottom left); a finger on it slides up to push it forward.
  const BurrakRun run = RunBurrak(dir.Path(),
                                  "0.3 where\n"
                                  "0.35 pad a down\n"
                                  "0.45 pad a up\n"
                                  "0.55 where\n"
                                  "1.2 where\n"
                                  "1.2 touch down 1 45 135\n"
                                  "1.25 touch move 1 45 115\n"
                                  "2.2 touch up 1 45 115\n"
                                  "2.3 where\n",
                                  2.4);
  ASSERT_TRUE(run.Ok()) << run.Output;
  std::vector<glm::vec3> wheres;
  for (const nlohmann::json& e : run.Events("console"))
    if (e.value("command", "") == "where") wheres.push_back(WhereAt(e.value("result", "")));
  ASSERT_EQ(wheres.size(), 4u) << run.Output;
  EXPECT_GT(wheres[1].y - wheres[0].y, 0.3f) << "the pad's A jumps";
  EXPECT_GT(wheres[3].z - wheres[2].z, 2.0f) << "the stick pushed forward walks";
}

TEST(BurrakEndToEnd, DiggingWithTheMouseUsesChargeAndChangesTheTerrain) {
  testsupport::TempDir dir;
  const BurrakRun run = RunBurrak(dir.Path(),
                                  "0.3 mouse move 0 300\n"  // look down at the ground in front
                                  "0.5 mouse down\n"
                                  "1.2 mouse up\n",
                                  1.4);
  ASSERT_TRUE(run.Ok()) << run.Output;
  EXPECT_LT(run.State["Battery"].get<double>(), run.State["MaxBattery"].get<double>());
  EXPECT_GT(run.State["ModifiedChunks"].get<int>(), 0);
  EXPECT_FALSE(run.Events("dig").empty());
}

// An ore dropped in the air ahead, picked up with a click; then to a station: the player turns
// to it, walks to it with W (it stops the player where it stands), turns to it again from there
// and presses E.
std::string PickUpAndWalkTo(const std::string& ore, const std::string& station) {
  return "0.3 drop " + ore +
         "\n"
         "0.4 mouse down\n"
         "0.5 mouse up\n"
         "0.6 face " +
         station +
         "\n"
         "0.7 key w down\n"
         "1.9 key w up\n"
         "2.0 face " +
         station +
         "\n"
         "2.2 key e tap\n";
}

TEST(BurrakEndToEnd, PicksUpAnOreAndSellsItAtTheDesk) {
  testsupport::TempDir dir;
  const BurrakRun run =
      RunBurrak(dir.Path(), PickUpAndWalkTo("Coal", "SellDesk") + "2.4 mouse click SellPanel/m_SellBtn\n", 2.6);
  ASSERT_TRUE(run.Ok()) << run.Output;
  const std::vector<nlohmann::json> stations = run.Events("station");
  ASSERT_EQ(stations.size(), 1u) << run.Output;
  EXPECT_EQ(stations[0]["name"], "SellDesk");
  EXPECT_EQ(run.State["OresSold"], 1);
  EXPECT_GT(run.State["MoneyEarned"].get<int>(), 0);
  EXPECT_EQ(run.State["BagCount"], 0);
  EXPECT_EQ(run.State["Money"].get<int>(), 5 + run.State["MoneyEarned"].get<int>());
}

TEST(BurrakEndToEnd, FliesWithTheJetpackHeldOnSpace) {
  testsupport::TempDir dir;
  const BurrakRun run = RunBurrak(dir.Path(),
                                  "0.2 where\n"
                                  "0.2 upgrade Jetpack\n"
                                  "0.3 key space down\n"
                                  "1.3 where\n"
                                  "1.3 key space up\n",
                                  1.4);
  ASSERT_TRUE(run.Ok()) << run.Output;
  std::vector<glm::vec3> wheres;
  for (const nlohmann::json& e : run.Events("console"))
    if (e.value("command", "") == "where") wheres.push_back(WhereAt(e.value("result", "")));
  ASSERT_EQ(wheres.size(), 2u);
  EXPECT_GT(wheres[1].y - wheres[0].y, 3.0f) << "a held jump with a jetpack climbs";
  const std::vector<nlohmann::json> jetpack = run.Events("jetpack");
  ASSERT_FALSE(jetpack.empty());
  EXPECT_TRUE(jetpack.front()["flying"].get<bool>());
  EXPECT_LT(run.State["Battery"].get<double>(), run.State["MaxBattery"].get<double>()) << "flying uses charge";
}

// The window dragged to twice its size: the HUD, the settings on their own canvas and the
// crosshair are laid out for the new size at once; losing the focus pauses the game until the
// focus comes back.
TEST(BurrakEndToEnd, AResizedWindowIsLaidOutForItsNewSizeAndLosingTheFocusPauses) {
  testsupport::TempDir dir;
  const char* widgets[] = {"HudPanel/m_SettingsBtn", "SettingsPanel/Window", "DesktopHud/m_Crosshair"};
  std::string script;
  for (const char* w : widgets) script += std::string("0.2 uirect ") + w + "\n";
  script += "0.3 window size 640 360\n";
  for (const char* w : widgets) script += std::string("0.4 uirect ") + w + "\n";
  script += "0.5 window focus lost\n0.7 window focus gained\n0.8 where\n";
  const BurrakRun run = RunBurrak(dir.Path(), script, 0.9);
  ASSERT_TRUE(run.Ok()) << run.Output;
  // x, y, width, height in pixels, before and after, for each widget.
  std::vector<glm::vec4> rects;
  for (const nlohmann::json& e : run.Events("console"))
    if (e.value("command", "").rfind("uirect", 0) == 0) {
      glm::vec4 r(0.0f);
      ASSERT_EQ(std::sscanf(e.value("result", "").c_str(), "%f %f %f %f", &r.x, &r.y, &r.z, &r.w), 4) << e.dump();
      rects.push_back(r);
    }
  ASSERT_EQ(rects.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(widgets[i]);
    EXPECT_NEAR(rects[i + 3].z, rects[i].z * 2.0f, 2.0f);  // the canvas scales with the height
    // The same place relative to the new screen: its centre's share of the width and the height.
    const glm::vec2 before = (glm::vec2(rects[i]) + glm::vec2(rects[i].z, rects[i].w) * 0.5f) / glm::vec2(320, 180);
    const glm::vec2 after =
        (glm::vec2(rects[i + 3]) + glm::vec2(rects[i + 3].z, rects[i + 3].w) * 0.5f) / glm::vec2(640, 360);
    EXPECT_NEAR(after.x, before.x, 0.01f);
    EXPECT_NEAR(after.y, before.y, 0.01f);
  }
  const std::vector<nlohmann::json> screens = run.Events("screen");
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens.back()["width"], 640);
  EXPECT_EQ(screens.back()["height"], 360);
  const std::vector<nlohmann::json> focus = run.Events("window");
  ASSERT_EQ(focus.size(), 2u);
  EXPECT_FALSE(focus[0]["focused"].get<bool>());
  EXPECT_TRUE(focus[1]["focused"].get<bool>());
  EXPECT_DOUBLE_EQ(focus[0]["t"].get<double>(), focus[1]["t"].get<double>()) << "no game time passes without focus";
  EXPECT_FALSE(run.ConsoleResult("where").empty()) << "the game goes on once the focus is back";
}

TEST(BurrakEndToEnd, SavesAtTheStationLeavesAndContinuesFromTheMenu) {
  testsupport::TempDir dir;
  // With money and an ore in the bag, the save station's "yes"; then Escape opens the settings
  // and its home button leaves to the menu.
  const BurrakRun played = RunBurrak(dir.Path(),
                                     "0.2 set Money 123\n" + PickUpAndWalkTo("Iron", "SaveStation") +
                                         "2.4 mouse click SaveGamePanel/m_YesBtn\n"
                                         "2.7 key escape tap\n"
                                         "2.9 mouse click SettingsPanel/m_HomeBtn\n",
                                     3.2);
  ASSERT_TRUE(played.Ok()) << played.Output;
  ASSERT_EQ(played.Events("station").size(), 1u) << played.Output;
  EXPECT_EQ(played.Events("station")[0]["name"], "SaveStation");
  // The save's outcome (it is written on a worker; the outcome comes back to the game).
  std::vector<nlohmann::json> outcomes;
  for (const nlohmann::json& e : played.Events("save"))
    if (e.contains("ok")) outcomes.push_back(e);
  ASSERT_EQ(outcomes.size(), 1u) << played.Output;
  EXPECT_TRUE(outcomes[0]["ok"].get<bool>());
  EXPECT_EQ(played.State.value("Scene", ""), "MenuUI");

  // A new start of the program, at the menu: its continue button brings the saved game back.
  const BurrakRun resumed = RunBurrak(dir.Path(), "0.5 mouse click MainMenuPanel/n_ContinueBtn\n", 1.5, {});
  ASSERT_TRUE(resumed.Ok()) << resumed.Output;
  EXPECT_EQ(resumed.State.value("Scene", ""), "Digging");
  bool continued = false;
  for (const nlohmann::json& e : resumed.Events("game")) continued |= e.value("start", "") == "continue";
  EXPECT_TRUE(continued) << resumed.Output;
  EXPECT_EQ(resumed.State["Money"], 123);
  EXPECT_EQ(resumed.State["OreCounts"]["Iron"], 1);
  EXPECT_EQ(resumed.State["BagCount"], 1);
}

// The checks above must notice a game put together without one of its parts.
TEST(BurrakEndToEnd, AGameWithoutPhysicsOrHostFailsTheChecks) {
  testsupport::TempDir dir;
  const BurrakRun noPhysics = RunBurrak(dir.Path() / "physics", WalkScript, 1.4, {"--new", "--leave-out", "physics"});
  EXPECT_FALSE(WalkedForward(noPhysics));
  const BurrakRun noHost = RunBurrak(dir.Path() / "host", WalkScript, 1.4, {"--new", "--leave-out", "host"});
  EXPECT_FALSE(HostInstalled(noHost));
}

TEST(BurrakEndToEnd, AScriptWithAnUnknownCommandOrKeyIsRefused) {
  testsupport::TempDir dir;
  const BurrakRun unknown = RunBurrak(dir.Path(), "0.1 fly away\n", 0.2);
  EXPECT_NE(unknown.ExitCode, 0);
  EXPECT_NE(unknown.Output.find("unknown command fly"), std::string::npos) << unknown.Output;
  const BurrakRun badKey = RunBurrak(dir.Path(), "0.1 key nokey tap\n", 0.2);
  ASSERT_TRUE(badKey.Ok()) << badKey.Output;
  const std::vector<nlohmann::json> console = badKey.Events("console");
  ASSERT_EQ(console.size(), 1u);
  EXPECT_FALSE(console[0]["ok"].get<bool>());
}

}  // namespace
