#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "ui_test_fixture.h"

namespace {

using engine::ui::Canvas;
using engine::ui::RectTransform;

struct ScaleCase {
  glm::vec2 Screen;
  float Match;
  float Scale;
};

class CanvasScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScale, BlendsTheWidthAndHeightRatiosInLogSpace) {
  const ScaleCase c = GetParam();
  Canvas canvas;
  canvas.ReferenceSize = {1920, 1080};
  canvas.MatchWidthOrHeight = c.Match;
  EXPECT_NEAR(canvas.ScaleFactor(c.Screen), c.Scale, 1e-5f);
  const glm::vec2 size = canvas.Size(c.Screen);
  EXPECT_NEAR(size.x * c.Scale, c.Screen.x, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScale,
                         ::testing::Values(ScaleCase{{1920, 1080}, 0.5f, 1.0f},         // the reference itself
                                           ScaleCase{{1280, 720}, 0.5f, 2.0f / 3.0f},   // same shape, smaller
                                           ScaleCase{{2560, 1080}, 0.0f, 4.0f / 3.0f},  // wide, matching width
                                           ScaleCase{{2560, 1080}, 1.0f, 1.0f},         // wide, matching height
                                           ScaleCase{{1080, 1920}, 0.5f, 1.0f},         // portrait: the ratios cancel
                                           ScaleCase{{0, 0}, 0.5f, 1.0f}));             // no screen yet

class RectTransformTest : public uitest::UiFixture {};

TEST_F(RectTransformTest, AnchorsPivotPositionAndSizePlaceTheRectangle) {
  Load(R"({"root": {"name": "C", "canvas": {}, "children": [
      {"name": "TopBanner", "anchor": "top", "pos": [0, -90], "size": [600, 100]},
      {"name": "Margins", "anchor": "stretch", "size": [-100, -60], "pos": [10, 0]},
      {"name": "Corner", "anchor": "bottom-left", "pivot": [0, 0], "pos": [20, 30], "size": [50, 40]},
      {"name": "Scaled", "anchor": "centre", "size": [200, 100], "scale": [0.5, 2],
       "children": [{"name": "Inner", "anchor": "top-right", "pivot": [1, 1], "size": [20, 10]}]}]}})");
  auto rect = [this](const char* path) { return Get<RectTransform>(path)->CanvasRect(); };

  // Anchored to the top centre, its centre 90 units below the top edge.
  EXPECT_EQ(rect("C/TopBanner").Center(), glm::vec2(960, 1080 - 90));
  EXPECT_EQ(rect("C/TopBanner").Size, glm::vec2(600, 100));
  // Stretched: the canvas less 100 x 60, shifted 10 to the right.
  EXPECT_EQ(rect("C/Margins").Min, glm::vec2(60, 30));
  EXPECT_EQ(rect("C/Margins").Size, glm::vec2(1820, 1020));
  // Pivot at its own bottom-left corner.
  EXPECT_EQ(rect("C/Corner").Min, glm::vec2(20, 30));
  // Scaled about its centre, and its child with it.
  EXPECT_EQ(rect("C/Scaled").Size, glm::vec2(100, 200));
  EXPECT_EQ(rect("C/Scaled").Center(), glm::vec2(960, 540));
  EXPECT_EQ(rect("C/Scaled/Inner").Max(), glm::vec2(960 + 50, 540 + 100));
  EXPECT_EQ(rect("C/Scaled/Inner").Size, glm::vec2(10, 20));
}

TEST_F(RectTransformTest, TheCanvasFollowsTheScreenInCanvasUnits) {
  Load(R"({"root": {"name": "C", "canvas": {"referenceSize": [1920, 1080], "match": 1},
      "children": [{"name": "Right", "anchor": "right", "pivot": [1, 0.5], "size": [100, 100]}]}})");
  engine::ui::EventSystem::Current().SetScreenSize({2560, 1080});
  // Matching the height: the canvas is 2560 units wide, and the widget hugs its right edge.
  EXPECT_EQ(Get<Canvas>("C")->Size(), glm::vec2(2560, 1080));
  EXPECT_EQ(Get<RectTransform>("C/Right")->CanvasRect().Max().x, 2560.0f);
}

}  // namespace
