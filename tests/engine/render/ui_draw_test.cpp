/*
 * Drives a UI draw list with no renderer behind it and judges the result by the vertices, indices
 * and commands it collects. The fixture builds the list on a font atlas and an image registry and
 * opens an 800 x 600 frame, and gtest makes a new fixture for each test, so every body starts with
 * its own list. Fills are checked by covered area and vertex position, batching by the command
 * list, and text by measured size.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/touch_controls_draw.h"
#include "engine/render/ui_draw.h"

namespace {

class UiDrawTest : public ::testing::Test {
protected:
  UiDrawTest() : m_Ui(m_Fonts, m_Images) {
    m_Fonts.LoadSystemFonts();
    m_Ui.Begin(800, 600);
  }
  // The area the list's triangles cover (they never overlap within one shape).
  double Area() const {
    double sum = 0;
    const auto& v = m_Ui.Vertices();
    const auto& idx = m_Ui.Indices();
    // Written as i + 2 < size so that an empty list gives 0: size() - 2 would wrap around, being
    // unsigned.
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
      const glm::vec2 a = v[idx[i]].Position, b = v[idx[i + 1]].Position, c = v[idx[i + 2]].Position;
      // Half the cross product of two edges; abs makes the winding irrelevant. A full 100 x 50
      // image split along its diagonal gives 2500 + 2500 = 5000.
      sum += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
    }
    return sum;
  }
  // The atlas and the registry must stay declared above the list: members are constructed in
  // declaration order, and the list's constructor takes both.
  engine::FontAtlas m_Fonts;
  engine::UiImageRegistry m_Images;
  engine::UiDrawList m_Ui;
};

struct FillCase {
  engine::FillMethod Method;
  // Read according to Method: for Radial360, 2 is the top.
  int Origin;
  float Amount;
  double ExpectedArea;  // of a 100 x 50 image
};

class ImageFillTest : public UiDrawTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ImageFillTest, CoversTheFilledShare) {
  const FillCase& c = GetParam();
  // 2 x 2 texels of 4 bytes each make the 16 bytes.
  const engine::UiImageId image = m_Images.Add(2, 2, std::vector<std::uint8_t>(16, 255));
  m_Ui.Image({10, 10, 100, 50}, image, glm::vec4(1.0f), {c.Method, c.Origin, c.Amount, true});
  EXPECT_NEAR(Area(), c.ExpectedArea, 1.0);
}

// A quarter turn from the top covers one quadrant, 50 x 25 = 1250, although the image is not
// square. None ignores its amount of 0.3 and covers all 5000.
INSTANTIATE_TEST_SUITE_P(Fills, ImageFillTest,
                         ::testing::Values(FillCase{engine::FillMethod::None, 0, 0.3f, 5000},
                                           FillCase{engine::FillMethod::Horizontal, 0, 0.25f, 1250},
                                           FillCase{engine::FillMethod::Horizontal, 1, 0.5f, 2500},
                                           FillCase{engine::FillMethod::Vertical, 0, 0.1f, 500},
                                           FillCase{engine::FillMethod::Radial360, 2, 0.25f, 1250},
                                           FillCase{engine::FillMethod::Radial360, 0, 0.5f, 2500},
                                           FillCase{engine::FillMethod::Radial360, 1, 0.0f, 0},
                                           FillCase{engine::FillMethod::Horizontal, 0, 1.7f, 5000}));  // clamped

TEST_F(UiDrawTest, RadialFillStartsAtItsOriginAndTurnsClockwise) {
  const engine::UiImageId image = m_Images.Add(1, 1, std::vector<std::uint8_t>(4, 255));
  // From the top, a quarter clockwise covers the top-right quarter of the square.
  m_Ui.Image({0, 0, 100, 100}, image, glm::vec4(1.0f), {engine::FillMethod::Radial360, 2, 0.25f, true});
  // y grows downwards, so the top-right quarter has x from 50 up and y up to 50. The centre (50,
  // 50) lies on both limits, hence the small tolerance.
  for (const engine::UiVertex& v : m_Ui.Vertices()) {
    EXPECT_GE(v.Position.x, 50.0f - 1e-3f);
    EXPECT_LE(v.Position.y, 50.0f + 1e-3f);
  }
}

TEST_F(UiDrawTest, TextMeasuresWrapsAndFallsBackToTheCjkFont) {
  if (!m_Fonts.HasFonts()) GTEST_SKIP() << "no system fonts";
  engine::TextStyle style;
  style.Size = 20;
  const glm::vec2 one = m_Ui.MeasureText("Dig", style);
  const glm::vec2 two = m_Ui.MeasureText("DigDig", style);
  EXPECT_GT(one.x, 10.0f);
  EXPECT_NEAR(two.x, one.x * 2.0f, 2.0f);
  EXPECT_GT(one.y, 15.0f);
  style.Wrap = true;
  const glm::vec2 wrapped = m_Ui.MeasureText("dig the deep tunnels", style, 80.0f);
  EXPECT_LE(wrapped.x, 80.0f);
  EXPECT_GT(wrapped.y, one.y * 2.0f);
  EXPECT_TRUE(m_Fonts.HasGlyph(U'矿'));
  // The last Unicode code point is a noncharacter, so no font should offer a glyph for it.
  EXPECT_FALSE(m_Fonts.HasGlyph(0x10ffff));
  // Chinese wraps between characters.
  const glm::vec2 cjk = m_Ui.MeasureText("挖矿挖矿挖矿挖矿挖矿", style, 60.0f);
  EXPECT_LE(cjk.x, 60.0f);
}

TEST_F(UiDrawTest, ClipsAndTexturesSplitCommands) {
  const engine::UiImageId image = m_Images.Add(1, 1, std::vector<std::uint8_t>(4, 255));
  m_Ui.Rect({0, 0, 10, 10}, glm::vec4(1));
  m_Ui.Rect({20, 0, 10, 10}, glm::vec4(1));  // same texture and clip: same command
  m_Ui.Image({0, 20, 10, 10}, image);
  m_Ui.PushClip({0, 0, 50, 50});
  m_Ui.Rect({0, 40, 10, 10}, glm::vec4(1));
  m_Ui.PopClip();
  ASSERT_EQ(m_Ui.Commands().size(), 3u);
  // Two rectangles of two triangles each: 2 * 2 * 3 = 12 indices.
  EXPECT_EQ(m_Ui.Commands()[0].IndexCount, 12u);
  EXPECT_EQ(m_Ui.Commands()[1].Texture, image);
  // The command keeps the clip it was drawn under, even after PopClip.
  EXPECT_FLOAT_EQ(m_Ui.Commands()[2].Clip.Width, 50.0f);
}

TEST_F(UiDrawTest, Utf8DecodingReplacesBrokenBytes) {
  const std::string text = "a\xE6\x8C\x96\xFF\xE6\x8C";  // a, 挖, a stray byte, a cut-off character
  std::size_t i = 0;
  EXPECT_EQ(engine::DecodeUtf8(text, i), U'a');
  EXPECT_EQ(engine::DecodeUtf8(text, i), U'挖');
  // 0xFF never occurs in UTF-8 and is replaced alone. The final E6 announces three bytes but only
  // two remain, and they yield one replacement together: i goes 1, 4, 5, 7.
  EXPECT_EQ(engine::DecodeUtf8(text, i), char32_t{0xfffd});
  EXPECT_EQ(engine::DecodeUtf8(text, i), char32_t{0xfffd});
  EXPECT_EQ(i, text.size());
}

// The look pad lies over half the game view: it takes touches and leaves the picture alone.
TEST_F(UiDrawTest, HiddenTouchControlsAndTheLookPadDrawNothing) {
  engine::TouchControlVisual hidden;
  hidden.Area = {0, 0, 100, 100};
  hidden.Visible = false;
  engine::DrawTouchControls(m_Ui, std::span(&hidden, 1));
  EXPECT_TRUE(m_Ui.Indices().empty());
  engine::TouchControlVisual pad;
  pad.Shape = engine::TouchControlShape::LookPad;
  pad.Area = {50, 0, 50, 100};
  for (const bool pressed : {false, true}) {
    pad.Pressed = pressed;
    engine::DrawTouchControls(m_Ui, std::span(&pad, 1));
    EXPECT_TRUE(m_Ui.Indices().empty());
  }
  engine::TouchControlVisual stick = hidden;
  stick.Visible = true;
  stick.Shape = engine::TouchControlShape::Stick;
  // The counterpart to the empty results above: the hidden control's own area, now visible and a
  // stick, does produce triangles.
  engine::DrawTouchControls(m_Ui, std::span(&stick, 1));
  EXPECT_FALSE(m_Ui.Indices().empty());
}

}  // namespace
