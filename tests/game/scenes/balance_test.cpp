// The balance meter on a running game, and the balance command of the real runner.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/scenes/balance_meter.h"
#include "game/ui/sell_panel.h"
#include "game_fixture.h"
#include "temp_dir.h"

namespace {

// Steps a real game in this process and feeds a balance meter from it, then checks the figures the
// meter reports; the later tests start the separate runner through the shell and read the JSON it
// prints. In the meter tests time passes in Run, which samples after each step, and Do issues
// commands between those runs. The expected times therefore follow from the seconds run before a
// command. The runner tests are built only when BURRAK_SIM_PATH is defined.
class BalanceMeterTest : public testsupport::GameFixture {
protected:
  void SetUp() override { ASSERT_TRUE(Begin(false)); }
  // The end is taken from the game's own clock, so a run overshoots by at most one step, and a
  // length of zero does nothing. Sampling sits inside the loop because a stall or a milestone has
  // to be timed while it happens, not read off at the end.
  void Run(game::BalanceMeter& meter, double seconds) {
    const double end = Game->GameTime() + seconds;
    while (Game->GameTime() < end) {
      Game->Step();
      meter.Sample(Game->GameTime());
    }
  }
  // A refused command fails the test, but ASSERT_TRUE returns only from this helper, so the test
  // body carries on; the printed line tells which command it was.
  void Do(const std::string& line) { ASSERT_TRUE(Game->Console().Execute(line).Ok) << line; }
};

TEST_F(BalanceMeterTest, MilestonesNeverReachedCountAsTheRunAndStandingStillIsAStall) {
  game::BalanceMeter meter;
  Run(meter, 14.0);
  // The length handed in is what an unreached milestone comes back as, so a run without a sale
  // reads as a slow one and not as a sale at second 0.
  const nlohmann::json f = meter.Figures(14.0);
  for (const char* key : {"first_ore_s", "first_sale_s", "first_upgrade_s"}) EXPECT_DOUBLE_EQ(f[key], 14.0) << key;
  EXPECT_EQ(f["money_earned"], 0);
  EXPECT_EQ(f["deaths"], 0);
  // Idle from the start: the whole still stretch counts once it passes ten seconds.
  EXPECT_NEAR(f["stalled_s"].get<double>(), 14.0, 0.5);
}

TEST_F(BalanceMeterTest, AStillStretchUnderTenSecondsOrBehindAPanelIsNoStall) {
  game::BalanceMeter meter;
  Run(meter, 8.0);
  // Half a second of walking splits sixteen still seconds into two stretches of eight. A meter
  // that added the stretches up would report a stall here.
  Do("axis Vertical 1");
  Run(meter, 0.5);
  Do("axis Vertical 0");
  Run(meter, 8.0);
  EXPECT_DOUBLE_EQ(meter.StalledSeconds(), 0.0);
  // Fifteen still seconds are past the limit of ten, so it is the open panel that has to keep the
  // figure at zero.
  game::SellPanel::Inst().SetActive(true, false);
  Run(meter, 15.0);
  EXPECT_DOUBLE_EQ(meter.StalledSeconds(), 0.0);
}

TEST_F(BalanceMeterTest, CountsPickUpsSalesByKindUpgradesAndDeaths) {
  game::BalanceMeter meter;
  // The one-second runs space the commands out: ore, sale and upgrade fall at about 1, 2 and 3
  // seconds. The tolerance of 0.1 takes in the step between a command and the sample that sees it.
  Run(meter, 1.0);
  Do("pickup Coal 2");
  Do("pickup Iron");
  Run(meter, 1.0);
  Do("sell");  // 2 + 2 + 5
  Run(meter, 1.0);
  // Money put in by command must not count as earned: the figure is still expected to be the 9 of
  // the sale.
  Do("set Money 100");
  Do("upgrade Shovel");
  Do("upgrade Inventory");
  Run(meter, 1.0);
  Do("pickup Stone");
  Do("damage 100");  // the bag is lost with the player: not a sale
  Run(meter, 1.0);
  const nlohmann::json f = meter.Figures(5.0);
  EXPECT_NEAR(f["first_ore_s"].get<double>(), 1.0, 0.1);
  EXPECT_NEAR(f["first_sale_s"].get<double>(), 2.0, 0.1);
  EXPECT_NEAR(f["first_upgrade_s"].get<double>(), 3.0, 0.1);
  EXPECT_EQ(f["money_earned"], 9);
  EXPECT_EQ(f["ores_sold"], 3);
  EXPECT_EQ(f["ores_by_kind"]["Coal"], 2);
  EXPECT_EQ(f["ores_by_kind"]["Iron"], 1);
  // The kinds count sales, not pick-ups, so the lost Stone stays at 0. Its entry must exist even
  // so, because operator[] on a const json does not add a missing key.
  EXPECT_EQ(f["ores_by_kind"]["Stone"], 0);
  EXPECT_EQ(f["upgrades"], 2);
  EXPECT_EQ(f["deaths"], 1);
}

#ifdef BURRAK_SIM_PATH
// Status is the raw value from pclose: 0 can be compared directly, another exit code has to be
// taken out with WEXITSTATUS. It stays -1 when the pipe could not be opened.
struct Output {
  int Status = -1;
  std::string Text;
};

// The arguments pass through a shell, so a caller quotes what the shell must not split or expand.
// Only standard output is captured. It is read to its end before pclose, which waits for the child
// and gives its status.
Output RunSim(const std::string& args) {
  Output out;
  FILE* pipe = popen((std::string(BURRAK_SIM_PATH) + " " + args + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.Text.append(buffer, n);
  out.Status = pclose(pipe);
  return out;
}

// Trailing newlines go first, or the last line would come out empty: "a\nb\n" gives "b". Text
// without a newline comes back whole.
std::string LastLine(const std::string& text) {
  std::string t = text;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  return t.substr(t.rfind('\n') == std::string::npos ? 0 : t.rfind('\n') + 1);
}

TEST(BalanceCommand, PlaysEachSeedAndEndsWithMediansMaximaAndTheSeeds) {
  const Output out = RunSim("balance --seeds 3-4 --seconds 60 --jobs 2");
  ASSERT_EQ(out.Status, 0) << out.Text;
  // With exceptions turned off, bad JSON gives a discarded value, so the next check fails and
  // prints the output instead of the parse throwing.
  const nlohmann::json all = nlohmann::json::parse(LastLine(out.Text), nullptr, false);
  ASSERT_TRUE(all.is_object()) << out.Text;
  ASSERT_EQ(all["seeds"].size(), 2u);
  EXPECT_EQ(all["seeds"][0]["seed"], 3);
  EXPECT_EQ(all["seeds"][1]["seed"], 4);
  for (const char* key : {"first_ore_s", "first_sale_s", "first_upgrade_s", "money_earned", "ores_sold", "upgrades",
                          "deepest_m", "deaths", "stalled_s"}) {
    const double a = all["seeds"][0][key], b = all["seeds"][1][key];
    EXPECT_DOUBLE_EQ(all["max"][key].get<double>(), std::max(a, b)) << key;
    // The median of two values is their mean; 0.051 leaves room for one rounded to a single
    // decimal, which can be 0.05 off.
    EXPECT_NEAR(all["median"][key].get<double>(), (a + b) / 2.0, 0.051) << key;
    EXPECT_LE(all["max"]["first_ore_s"].get<double>(), 60.0);
  }
  // The bot dug down and found something in its first minute; the table came before the JSON.
  EXPECT_GT(all["median"]["deepest_m"].get<double>(), 1.0);
  EXPECT_LT(all["median"]["first_ore_s"].get<double>(), 60.0);
  EXPECT_NE(out.Text.find("median"), out.Text.rfind('\n', out.Text.size() - 2));

  // The same seed plays the same game, whichever process runs it.
  const Output again = RunSim("balance --seeds 4-4 --seconds 60 --json");
  ASSERT_EQ(again.Status, 0);
  const nlohmann::json one = nlohmann::json::parse(LastLine(again.Text), nullptr, false);
  EXPECT_EQ(one["seeds"][0], all["seeds"][1]);
  EXPECT_EQ(again.Text.find('\n'), again.Text.size() - 1);  // --json: that one line only
}

TEST(BalanceCommand, EachSeedContinuesItsOwnSaveAndHoldLevelsBuysNothing) {
  // Saves with money for a few upgrades, one per seed; a new game could buy nothing this soon.
  testsupport::TempDir dir;
  const std::string script = (dir.Path() / "rich.script").string();
  {
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // A script line is a time in seconds and a command. Both times lie within the one-second run
    // below, and the save comes second so that it holds the 400.
    std::fputs("0.2 set Money 400\n0.5 save\n", f);
    std::fclose(f);
  }
  for (int seed : {5, 6}) {
    const std::string save = (dir.Path() / ("rich-" + std::to_string(seed))).string();
    ASSERT_EQ(
        RunSim("play --new --seed " + std::to_string(seed) + " --seconds 1 --script " + script + " --data-dir " + save)
            .Status,
        0);
  }
  // The quotes keep the shell off the braces. The command puts each seed into the pattern, so seed
  // 5 reads rich-5, the folder name made in the loop above.
  const std::string from = " --from '" + (dir.Path() / "rich-{seed}").string() + "'";
  // Long enough for a sale on foot: without a jetpack the bot keeps to the shallower ores.
  const Output buying = RunSim("balance --seeds 5-6 --seconds 160 --json" + from);
  // Same seeds, saves and length as the run before: only the flag can explain the missing
  // upgrades.
  const Output holding = RunSim("balance --seeds 5-6 --seconds 160 --json --hold-levels" + from);
  ASSERT_EQ(buying.Status, 0) << buying.Text;
  ASSERT_EQ(holding.Status, 0) << holding.Text;
  const nlohmann::json bought = nlohmann::json::parse(LastLine(buying.Text), nullptr, false);
  const nlohmann::json held = nlohmann::json::parse(LastLine(holding.Text), nullptr, false);
  for (int i = 0; i < 2; ++i) {
    EXPECT_GE(bought["seeds"][i]["upgrades"].get<int>(), 1) << "the save's money did not come along";
    EXPECT_EQ(held["seeds"][i]["upgrades"], 0);
    EXPECT_GT(held["seeds"][i]["money_earned"].get<int>(), 0);
  }
  // A seed without its save is refused before anything runs.
  EXPECT_EQ(WEXITSTATUS(RunSim("balance --seeds 5-7 --seconds 10" + from).Status), 2);
}

TEST(BalanceCommand, RefusesWhatItCannotRun) {
  // Exactly 2 is asked for, so that some other failure does not pass as a refusal.
  for (const char* args : {"balance --seconds 10", "balance --seeds 5-2 --seconds 10", "balance --seeds 1-2",
                           "balance --seeds 1-2 --seconds -3", "balance --seeds x --seconds 10",
                           "balance --seeds 1-2 --seconds 10 --from /nonexistent-folder", "balance --bogus"})
    EXPECT_EQ(WEXITSTATUS(RunSim(args).Status), 2) << args;
}

#endif  // BURRAK_SIM_PATH

}  // namespace
