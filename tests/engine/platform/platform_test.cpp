/*
 * Checks five helpers of the platform layer, each apart from the others: command line parsing,
 * frame time figures, a clock that can stop, the turning of widget commands into vertices, and two
 * static rules of the application. The parser, the phone window and the pointer press are driven
 * by tables of inputs and expected results. The other tests build their object, feed it by hand
 * and read it back. No state is shared between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/platform/app_options.h"
#include "engine/platform/application.h"
#include "engine/platform/frame_stats.h"
#include "engine/platform/pausable_clock.h"
#include "engine/platform/widget_drawing.h"

namespace {

// Args leaves out the program name, which the test puts in front. The fields after Ok are compared
// only when Ok is true, so the zeros in failing rows are fillers.
struct OptionsCase {
  std::vector<std::string> Args;
  bool Ok;
  bool FullScreen;
  int Width, Height;
  std::string DataDir;
  std::vector<std::string> Rest;
};

class WindowOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(WindowOptionsTest, Parses) {
  const OptionsCase& c = GetParam();
  std::vector<std::string> args = {"burrak"};
  args.insert(args.end(), c.Args.begin(), c.Args.end());
  // Filled only once args is complete: these pointers lead into its strings, and a later push into
  // args could move them and leave the pointers dangling.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  engine::WindowOptions o;
  std::vector<std::string> rest;
  std::string error;
  ASSERT_EQ(engine::ParseWindowOptions(static_cast<int>(argv.size()), argv.data(), o, rest, &error), c.Ok) << error;
  if (!c.Ok) {
    EXPECT_FALSE(error.empty());
    return;
  }
  EXPECT_EQ(o.FullScreen, c.FullScreen);
  EXPECT_EQ(o.Width, c.Width);
  EXPECT_EQ(o.Height, c.Height);
  EXPECT_EQ(o.DataDir, c.DataDir);
  // The program name is not handed back: a command line with nothing left over gives an empty
  // list.
  EXPECT_EQ(rest, c.Rest);
}

// Rows without a size expect 1280 by 720. The failing rows cover a flag with its value missing, a
// number with text after it ("12x") and a height that is a number but is refused (10).
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowOptionsTest,
    ::testing::Values(OptionsCase{{}, true, false, 1280, 720, "", {}},
                      OptionsCase{
                          {"--fullscreen", "--width", "1920", "--height", "1080"}, true, true, 1920, 1080, "", {}},
                      OptionsCase{{"--fullscreen", "--windowed"}, true, false, 1280, 720, "", {}},  // the last one wins
                      OptionsCase{{"--new", "--data-dir", "/tmp/x", "--frames", "3"},
                                  true,
                                  false,
                                  1280,
                                  720,
                                  "/tmp/x",
                                  {"--new", "--frames", "3"}},  // the program's own flags are left
                      OptionsCase{{"--width"}, false, false, 0, 0, "", {}},
                      OptionsCase{{"--width", "12x"}, false, false, 0, 0, "", {}},
                      OptionsCase{{"--height", "10"}, false, false, 0, 0, "", {}},
                      OptionsCase{{"--data-dir"}, false, false, 0, 0, "", {}}));

TEST(FrameStatsTest, MedianMeanMaxAndJitterOfTheLastFrames) {
  engine::FrameStats s;
  for (double ms : {10.0, 20.0, 30.0, 40.0}) s.Add(ms);
  EXPECT_DOUBLE_EQ(s.Mean(), 25.0);
  EXPECT_DOUBLE_EQ(s.Median(), 25.0);
  EXPECT_DOUBLE_EQ(s.Max(), 40.0);
  // The deviation is divided by the count, not the count less one: 225 + 25 + 25 + 225 = 500, 500
  // / 4 = 125, whose root is 11.1803.
  EXPECT_NEAR(s.Jitter(), 11.1803, 1e-3);
  // Only the window counts: old frames drop out.
  for (std::size_t i = 0; i < engine::FrameStats::Window; ++i) s.Add(16.0);
  EXPECT_DOUBLE_EQ(s.Max(), 16.0);
  EXPECT_DOUBLE_EQ(s.Jitter(), 0.0);
}

TEST(PausableClockTest, NoTimePassesWhilePaused) {
  engine::PausableClock clock;
  clock.SetPaused(true);
  const double at = clock.Now();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_DOUBLE_EQ(clock.Now(), at);
  clock.SetPaused(false);
  // Time goes on from where it stood, not from where the wall clock is.
  EXPECT_LT(clock.Now() - at, 0.02);
}

TEST(WidgetDrawingTest, SpritesByNameShapesAndText) {
  engine::FontAtlas fonts;
  fonts.LoadSystemFonts();
  engine::UiImageRegistry images;
  engine::UiDrawList out(fonts, images);
  out.Begin(800, 600);
  const engine::UiImageId icon = images.Add(1, 1, {255, 255, 255, 255});
  images.SetName("ui/icon_lamp", icon);

  engine::ui::DrawList widgets;
  engine::ui::DrawCommand image;
  image.Area = {10, 10, 50, 50};
  image.Sprite = "ui/icon_lamp";
  widgets.Commands.push_back(image);
  engine::ui::DrawCommand bar = image;
  bar.Sprite = "ui/bar";
  bar.Fill = engine::ui::FillMethod::Horizontal;
  bar.FillAmount = 0.5f;
  bar.Area = {0, 100, 200, 20};
  widgets.Commands.push_back(bar);
  engine::ui::DrawCommand hidden = image;
  hidden.Colour.a = 0.0f;
  widgets.Commands.push_back(hidden);
  engine::ui::DrawCommand text;
  text.Type = engine::ui::DrawCommand::Kind::Text;
  text.Area = {0, 200, 300, 40};
  text.Text = "105$";
  text.FontSize = 24;
  widgets.Commands.push_back(text);

  engine::DrawWidgets(widgets, out);
  ASSERT_FALSE(out.Commands().empty());
  EXPECT_EQ(out.Commands().front().Texture, icon);  // the named picture
  // The half-filled bar stays within the left half of its rectangle.
  float barRight = 0.0f;
  // Only the bar has vertices between y 100 and 120: the picture ends at 60 and the text starts at
  // 200. If no bar were drawn, barRight would stay 0 and the check below would fail.
  for (const engine::UiVertex& v : out.Vertices())
    if (v.Position.y >= 100.0f && v.Position.y <= 120.0f) barRight = std::max(barRight, v.Position.x);
  EXPECT_NEAR(barRight, 100.0f, 0.5f);
  // Text can add a draw command only where system fonts were found, so a machine without them
  // skips this check.
  if (fonts.HasFonts()) {
    EXPECT_GE(out.Commands().size(), 2u);
  }
}

}  // namespace

namespace {

// A phone's screen on a desktop: scaled down to fit, its shape kept, never scaled up.
TEST(PhoneWindow, ScalesDownToFitAndKeepsTheShape) {
  struct Case {
    glm::ivec2 Phone, Desktop, Window;
  };
  const Case cases[] = {
      {{2400, 1080}, {1728, 972}, {1728, 777}},  // width-bound: 0.72
      {{2048, 1536}, {1728, 972}, {1296, 972}},  // height-bound: 0.633
      {{1280, 720}, {1728, 972}, {1280, 720}},   // fits already: as it is
      {{2400, 1080}, {0, 0}, {2400, 1080}},      // no desktop to fit (offscreen)
  };
  for (const Case& c : cases) {
    // The smaller of the two ratios decides, and fractions are dropped: 1728 / 2400 = 0.72 is
    // below 972 / 1080 = 0.9, and 1080 * 0.72 = 777.6 becomes 777.
    const glm::ivec2 w = engine::Application::PhoneWindowSize(c.Phone, c.Desktop);
    EXPECT_EQ(w, c.Window) << c.Phone.x << "x" << c.Phone.y << " on " << c.Desktop.x << "x" << c.Desktop.y;
    EXPECT_LE(w.x, std::max(c.Desktop.x, c.Phone.x));
  }
}

}  // namespace

namespace {

// The press that takes the pointer back strikes nothing; a press on a pointer held for real, or
// while a panel or no looking wants the pointer, goes on as it came.
TEST(PointerPress, OnlyAPointerHeldForRealLetsAPressThrough) {
  using State = engine::Application::PointerState;
  struct Case {
    const char* What;
    State S;
    bool OnlyTakes;
  };
  // The flags are filled by position, so their order in PointerState matters. Three pairs of rows
  // differ in a single flag that turns the answer: the first (no focus, the menu), the second
  // (Escape, a panel) and the last (asked for, held).
  const Case cases[] = {
      {"held", {true, false, false, true, true}, false},
      {"freed by Escape", {true, false, true, false, false}, true},
      {"no focus", {true, false, false, false, false}, true},
      {"capture asked for, not granted yet (a panel just closed)", {true, false, false, true, false}, true},
      {"a panel open", {true, true, true, false, false}, false},
      {"no looking (the menu)", {false, false, false, false, false}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::Application::PressOnlyTakesPointer(c.S), c.OnlyTakes) << c.What;
}

}  // namespace
