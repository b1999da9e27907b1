#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "temp_dir.h"

namespace {

struct Output {
  std::vector<std::string> Lines;
  int Status = -1;
};

Output RunProgram(const std::string& command) {
  Output out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[8192];
  std::string line;
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    line += buffer;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      out.Lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) out.Lines.push_back(line);
  const int status = pclose(pipe);
  out.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

struct Pose {
  float X = 0, Z = 0, Yaw = 0;
  bool Found = false;
};

// The answers of the script's "where" lines: "... at X Y Z yaw W ...", in order.
std::vector<Pose> Poses(const Output& out) {
  std::vector<Pose> poses;
  for (const std::string& line : out.Lines) {
    const std::size_t at = line.find(" at ");
    if (line.find("where") == std::string::npos || at == std::string::npos) continue;
    std::istringstream in(line.substr(at + 4));
    Pose p;
    float y = 0;
    std::string word;
    if (in >> p.X >> y >> p.Z >> word >> p.Yaw && word == "yaw") {
      p.Found = true;
      poses.push_back(p);
    }
  }
  return poses;
}

// The phone on the desktop: in touch mode a finger on the stick walks and a second finger on the
// look pad turns, through SDL's touch events. The window is 640 x 288, 0.2667 of the controls'
// reference height: the stick's centre sits 72 px in from the bottom-left corner with a radius of
// 35 px, the look pad covers the right half.
TEST(TouchMode, TheStickWalksAndTheLookPadTurnsWithTwoFingers) {
  testsupport::TempDir dir;
  const std::string script = (dir.Path() / "touch.script").string();
  std::ofstream(script) << "0.4 where\n"
                           "0.45 touch down 1 72 216\n"
                           "0.5 touch move 1 72 170\n"  // pushed all the way up: forwards
                           "1.5 where\n"
                           "1.55 touch down 2 420 144\n"
                           "1.6 touch move 2 450 144\n"
                           "1.65 touch move 2 480 144\n"
                           "1.7 touch move 2 510 144\n"
                           "1.75 touch up 2 510 144\n"
                           "1.8 where\n"
                           "1.85 touch up 1 72 170\n"
                           "2.1 where\n"
                           "2.4 where\n";
  const Output out =
      RunProgram(std::string(BURRAK_PATH) + " --offscreen --touch --width 640 --height 288 --new --data-dir " +
                 dir.Path().string() + " --seconds 2.5 --script " + script);
  ASSERT_EQ(out.Status, 0);
  const std::vector<Pose> p = Poses(out);
  ASSERT_EQ(p.size(), 5u);
  const float walked = std::hypot(p[1].X - p[0].X, p[1].Z - p[0].Z);
  EXPECT_GT(walked, 1.5f) << "the stick held for a second moves the player";
  EXPECT_GT(std::abs(p[2].Yaw - p[1].Yaw), 5.0f) << "the look pad's drag turns the player";
  // Both fingers up: the player stands still and faces one way.
  EXPECT_LT(std::hypot(p[4].X - p[3].X, p[4].Z - p[3].Z), 0.05f);
  EXPECT_FLOAT_EQ(p[4].Yaw, p[3].Yaw);
}

// Touch mode's mouse is a finger: press and drag on the stick walks; Shift keeps that finger
// down when the button is let go, and the next press is a second finger that turns on the look
// pad; letting Shift go lifts the first.
TEST(TouchMode, TheMouseIsAFingerAndShiftHoldsItForASecondOne) {
  testsupport::TempDir dir;
  const std::string script = (dir.Path() / "mouse.script").string();
  std::ofstream(script) << "0.3 mouse click 300 60\n"   // puts the pointer down somewhere harmless
                           "0.4 mouse move -228 156\n"  // to the stick's centre (72, 216)
                           "0.42 where\n"
                           "0.45 mouse down left\n"
                           "0.5 mouse move 0 -46\n"
                           "0.55 key shift down\n"
                           "0.6 mouse up left\n"        // the stick stays held
                           "0.65 mouse move 348 -26\n"  // over the look pad
                           "1.4 where\n"
                           "1.45 mouse down left\n"
                           "1.5 mouse move 30 0\n"
                           "1.55 mouse move 30 0\n"
                           "1.6 mouse move 30 0\n"
                           "1.65 mouse up left\n"
                           "1.7 where\n"
                           "1.75 key shift up\n"  // lets the stick go
                           "2.0 where\n"
                           "2.3 where\n";
  const Output out =
      RunProgram(std::string(BURRAK_PATH) + " --offscreen --touch --width 640 --height 288 --new --data-dir " +
                 dir.Path().string() + " --seconds 2.4 --script " + script);
  ASSERT_EQ(out.Status, 0);
  const std::vector<Pose> p = Poses(out);
  ASSERT_EQ(p.size(), 5u);
  EXPECT_GT(std::hypot(p[1].X - p[0].X, p[1].Z - p[0].Z), 1.0f) << "the kept finger holds the stick";
  EXPECT_GT(std::abs(p[2].Yaw - p[1].Yaw), 5.0f) << "the second finger turns";
  EXPECT_LT(std::hypot(p[4].X - p[3].X, p[4].Z - p[3].Z), 0.05f) << "Shift let go: the stick is free";
}

// burrak-sim layout prints one JSON object with the four lists (and the phrases), all empty for
// a phone the layouts were made for, and says so in its exit code.
TEST(LayoutCommand, PrintsOneJsonObjectAndFailsOnlyWithFindings) {
  const Output out = RunProgram(std::string(BURRAK_SIM_PATH) + " layout --screen 2340x1080 --lang zh-Hans --json");
  ASSERT_EQ(out.Status, 0);
  ASSERT_EQ(out.Lines.size(), 1u);
  const nlohmann::json report = nlohmann::json::parse(out.Lines[0]);
  for (const char* list : {"overlaps", "offscreen", "too_small", "clipped_texts"}) {
    ASSERT_TRUE(report.contains(list)) << list;
    EXPECT_TRUE(report[list].is_array() && report[list].empty()) << list;
  }
  EXPECT_EQ(report["language"], "zh-Hans");
  EXPECT_GE(report["views"].size(), 9u);

  // A screen too small for anything has findings, and the exit code says so.
  const Output tiny = RunProgram(std::string(BURRAK_SIM_PATH) + " layout --screen 640x640 --json");
  EXPECT_EQ(tiny.Status, 1);
  ASSERT_EQ(tiny.Lines.size(), 1u);
  EXPECT_FALSE(nlohmann::json::parse(tiny.Lines[0])["offscreen"].empty());
  EXPECT_EQ(RunProgram(std::string(BURRAK_SIM_PATH) + " layout --screen 12x").Status, 2);
}

}  // namespace
