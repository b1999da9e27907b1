/*
 * Checks how the render size is worked out from screen, display, request and quality scale, and
 * how the quality levels compare. The size rules are a table of cases run through one
 * parameterised test, so a new rule needs just a new row. The levels are compared mostly with each
 * other, which leaves their exact values free to change.
 */
#include <gtest/gtest.h>

#include "case_names.h"
#include "engine/render/device.h"
#include "engine/render/quality.h"

namespace {

// Rows are filled by position, so field order matters. An empty Request stands for no request at
// all.
struct ResolutionCase {
  const char* Name;
  int ScreenW, ScreenH, DisplayW, DisplayH;
  engine::ResolutionRequest Request;
  float Scale;
  engine::RenderSize Expected;
};

class RenderResolutionTest : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(RenderResolutionTest, Computes) {
  const ResolutionCase& c = GetParam();
  EXPECT_EQ(engine::ComputeRenderResolution(c.ScreenW, c.ScreenH, c.DisplayW, c.DisplayH, c.Request, c.Scale),
            c.Expected)
      << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderResolutionTest,
    ::testing::Values(
        ResolutionCase{"no request: the screen", 1280, 720, 1920, 1080, {}, 1.0f, {1280, 720}},
        ResolutionCase{
            "full screen phone: the request itself", 2400, 1080, 2400, 1080, {1601, 720, true}, 1.0f, {1601, 720}},
        ResolutionCase{"full screen desktop", 1920, 1080, 1920, 1080, {1281, 720, true}, 1.0f, {1281, 720}},
        ResolutionCase{"a window already within the request keeps its size",
                       1280,
                       720,
                       1920,
                       1080,
                       {1281, 720, true},
                       1.0f,
                       {1280, 720}},
        ResolutionCase{
            "a large window shrinks on both axes alike", 1920, 1200, 2560, 1440, {1280, 720, true}, 1.0f, {1152, 720}},
        ResolutionCase{"never above the screen", 800, 600, 800, 600, {1921, 1080, true}, 1.0f, {800, 600}},
        ResolutionCase{"quality scale on top", 1280, 720, 1280, 720, {}, 0.75f, {960, 540}},
        ResolutionCase{"never below one pixel", 1, 1, 1, 1, {}, 0.1f, {1, 1}}),
    testsupport::NameFrom(&ResolutionCase::Name));

TEST(QualitySettingsTest, LevelsRaiseShadowsLightsAndResolution) {
  const engine::QualitySettings q0 = engine::QualitySettings::ForLevel(0), q1 = engine::QualitySettings::ForLevel(1),
                                q2 = engine::QualitySettings::ForLevel(2);
  EXPECT_FALSE(q0.Shadows);
  EXPECT_TRUE(q1.Shadows);
  // Level 0 is left out, as it has shadows off.
  EXPECT_LT(q1.ShadowMapSize, q2.ShadowMapSize);
  EXPECT_GE(q1.MaxLights, 64);
  // Equal light caps are allowed here, unlike the strict comparisons around it.
  EXPECT_GE(q2.MaxLights, q1.MaxLights);
  EXPECT_LT(q0.RenderScale, q1.RenderScale);
  EXPECT_EQ(engine::QualitySettings::ForLevel(7).Level, 2);  // clamped like the engine's list
  EXPECT_EQ(engine::QualitySettings::ForLevel(-1).Level, 0);
}

}  // namespace
