// The real burrak, offscreen, driven through SDL's event queue as a person drives it: the advert
// overlay's buttons are clicked with the mouse at their places on the screen, and the desktop's
// pointer is freed with Escape and taken back with a click.
//
// Widget places come from a first run of the same script that asks the game for them ("pixel"),
// so a layout that moves a button moves the click with it.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "temp_dir.h"

namespace {

struct Played {
  std::vector<std::string> Lines;  // stdout
  nlohmann::json State;            // the last line
  std::vector<nlohmann::json> Trace;
  int Status = -1;

  // The answer of the script's line that starts with command ("[   2.30] pixel X: 866 535").
  std::string Answer(const std::string& command) const {
    for (const std::string& line : Lines) {
      const std::size_t at = line.find("] " + command + ":");
      if (at != std::string::npos) return line.substr(at + command.size() + 4);
    }
    return {};
  }
  std::vector<std::string> Adverts() const {
    std::vector<std::string> out;
    for (const nlohmann::json& e : Trace)
      if (e.value("type", "") == "host_advert") out.push_back(e.value("result", ""));
    return out;
  }
  int PanelShown(const std::string& name, bool shown) const {
    int n = 0;
    for (const nlohmann::json& e : Trace)
      if (e.value("type", "") == "panel" && e.value("name", "") == name && e.value("show", !shown) == shown) ++n;
    return n;
  }
};

class DesktopProgram : public ::testing::Test {
protected:
  testsupport::TempDir Dir;
  std::atomic<int> Runs{0};

  // Runs burrak --new for seconds of game time with the script; each run in a fresh data folder.
  Played Play(const std::string& script, double seconds, const std::string& flags = "") {
    const std::string name = std::to_string(++Runs);
    const std::string scriptPath = (Dir.Path() / (name + ".script")).string();
    const std::string tracePath = (Dir.Path() / (name + ".jsonl")).string();
    std::ofstream(scriptPath) << script;
    const std::string command = std::string("SDL_VIDEODRIVER=offscreen ") + BURRAK_PATH +
                                " --offscreen --width 480 --height 270 --new --seconds " + std::to_string(seconds) + " --script " + scriptPath +
                                " --trace " + tracePath + " --data-dir " + (Dir.Path() / name).string() + " " + flags +
                                " 2>/dev/null";
    Played run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[16384];
    std::string line;
    while (std::fgets(buffer, sizeof buffer, pipe)) {
      line += buffer;
      if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        run.Lines.push_back(line);
        line.clear();
      }
    }
    if (!line.empty()) run.Lines.push_back(line);
    const int status = pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!run.Lines.empty()) run.State = nlohmann::json::parse(run.Lines.back(), nullptr, false);
    std::ifstream trace(tracePath);
    for (std::string l; std::getline(trace, l);) {
      nlohmann::json e = nlohmann::json::parse(l, nullptr, false);
      if (!e.is_discarded()) run.Trace.push_back(std::move(e));
    }
    return run;
  }

  // The places of widgets, from a run of the script that leads to them followed by "pixel" lines.
  std::map<std::string, std::string> Places(const std::string& script, double at, const std::vector<std::string>& paths) {
    std::ostringstream probe;
    probe << script;
    for (const std::string& path : paths) probe << at << " pixel " << path << "\n";
    const Played run = Play(probe.str(), at + 0.2);
    std::map<std::string, std::string> places;
    for (const std::string& path : paths) {
      places[path] = run.Answer("pixel " + path);
      EXPECT_FALSE(places[path].empty()) << "no place for " << path;
    }
    return places;
  }
};

// From the spawn, turned towards the workbench, a second of W, then E: its page opens, which
// frees the pointer.
constexpr const char* ToTheWorkbench =
    "0.3 look 26.6 -10\n"
    "0.5 key w down\n"
    "1.55 key w up\n"
    "2.0 key e tap\n";
constexpr const char* Unlock = "WorkbenchPanel/JetpackLine/m_UnlockBtn";
constexpr const char* Upgrade = "WorkbenchPanel/JetpackLine/m_UpgradeBtn";
constexpr const char* Collect = "AdvertOverlay/m_CollectBtn";
constexpr const char* Close = "AdvertOverlay/m_CloseBtn";
// The middle of the 480 x 270 window the runs use: the game view under the crosshair.
const std::string Centre = "240 135";

// The workbench's jetpack line and the advert's buttons, found once for the tests that use them.
class WorkbenchAdvert : public DesktopProgram {
protected:
  static inline std::map<std::string, std::string> s_At;
  void SetUp() override {
    if (s_At.empty())
      s_At = Places(std::string(ToTheWorkbench) + "2.4 click " + Unlock + "\n", 2.6, {Unlock, Upgrade, Collect, Close});
  }
  const std::string& At(const char* path) { return s_At[path]; }
};

TEST_F(WorkbenchAdvert, TheJetpackIsUnlockedByWatchingTheAdvertToTheEndAndCollecting) {
  std::ostringstream script;
  script << ToTheWorkbench                                   //
         << "2.4 mouse click " << At(Unlock) << "\n"        // the line's unlock cover: an advert
         << "2.6 uitext AdvertOverlay/m_PurposeTxt\n"       //
         << "3.0 mouse click " << At(Collect) << "\n"       // before the countdown ends: nothing
         << "5.6 mouse click " << At(Collect) << "\n"       // after it: the reward
         << "5.8 set Money 100\n"                           //
         << "6.0 mouse click " << At(Upgrade) << "\n";      // the line is open: the jetpack is bought
  const Played run = Play(script.str(), 6.4);
  ASSERT_EQ(run.Status, 0);
  EXPECT_EQ(run.Answer("uitext AdvertOverlay/m_PurposeTxt"), "Watch to unlock the jetpack");
  EXPECT_EQ(run.Adverts(), (std::vector<std::string>{"shown", "watched"}));
  EXPECT_EQ(run.PanelShown("AdvertOverlay", true), 1);
  EXPECT_EQ(run.State.value("JetpackLevel", 0), 2);
  EXPECT_EQ(run.State["Upgrades"].value("Jetpack", 0), 1);
}

TEST_F(WorkbenchAdvert, AnAdvertClosedEarlyOrDeclinedGrantsNothing) {
  std::ostringstream asked;
  asked << ToTheWorkbench                                 //
        << "2.4 mouse click " << At(Unlock) << "\n"      // an advert, closed after a second
        << "3.4 mouse click " << At(Close) << "\n"       //
        << "3.6 set Money 100\n"                         //
        << "3.9 mouse click " << At(Upgrade) << "\n"     // still covered: another advert, not a buy
        << "7.2 mouse click " << At(Close) << "\n";      // closed, even after its countdown
  std::ostringstream declined;
  declined << ToTheWorkbench                              //
           << "2.4 mouse click " << At(Unlock) << "\n"   // closed by the host at once
           << "2.6 set Money 100\n"                      //
           << "2.9 mouse click " << At(Upgrade) << "\n";
  // The two programs run side by side.
  std::future<Played> askedRun = std::async(std::launch::async, [&] { return Play(asked.str(), 7.5); });
  const Played declinedRun = Play(declined.str(), 3.3, "--ads=decline");
  const Played askedDone = askedRun.get();
  for (const Played* run : {&askedDone, &declinedRun}) {
    ASSERT_EQ(run->Status, 0);
    EXPECT_EQ(run->Adverts(), (std::vector<std::string>{"shown", "closed", "shown", "closed"}));
    EXPECT_EQ(run->State.value("JetpackLevel", 0), 1);
    EXPECT_EQ(run->State.value("Money", 0), 100);
  }
  EXPECT_EQ(askedDone.PanelShown("AdvertOverlay", true), 2);
  EXPECT_EQ(declinedRun.PanelShown("AdvertOverlay", true), 0);  // an answered advert is never shown
}

TEST_F(DesktopProgram, EscapeFreesThePointerWhoseClicksReachTheInterfaceUntilOneOnTheGameView) {
  const std::string open =
      "0.3 look 0 -70\n"  // ground at the feet, in reach
      "0.5 key escape tap\n";
  std::map<std::string, std::string> at = Places(open, 0.8, {"SettingsPanel/m_CloseBtn"});
  std::ostringstream script;
  script << open                                                        //
         << "1.0 mouse click " << at["SettingsPanel/m_CloseBtn"] << "\n"  // reaches the button
         << "1.5 mouse click " << Centre << "\n"                        // the game view: the pointer only
         << "2.5 mouse click " << Centre << "\n";                       // captured: it digs
  const Played run = Play(script.str(), 3.0);
  ASSERT_EQ(run.Status, 0);
  EXPECT_EQ(run.PanelShown("SettingsPanel", true), 1);
  EXPECT_EQ(run.PanelShown("SettingsPanel", false), 1);
  // One strike, and only after the second click on the game view: the first took the pointer back.
  std::vector<std::size_t> strikes, viewClicks;
  for (std::size_t i = 0; i < run.Trace.size(); ++i) {
    const nlohmann::json& e = run.Trace[i];
    if (e.value("type", "") == "role" && e.value("event", "") == "OnBatteryChanged" && e.value("Battery", 100.0) < 100.0)
      strikes.push_back(i);
    if (e.value("type", "") == "console" && e.value("command", "") == "mouse click " + Centre) viewClicks.push_back(i);
  }
  ASSERT_EQ(viewClicks.size(), 2u);
  ASSERT_EQ(strikes.size(), 1u);
  EXPECT_GT(strikes[0], viewClicks[1]);
}

}  // namespace
