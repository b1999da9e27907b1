#include <gtest/gtest.h>

#include "engine/input/input_kit.h"

namespace {

using engine::InputKit;
using engine::Key;
using engine::TouchControl;

TouchControl Control(const char* name, TouchControl::Kind kind, glm::vec2 center, glm::vec2 size) {
  TouchControl c;
  c.Name = name;
  c.Type = kind;
  c.Area = {center, size};
  return c;
}

struct InputFixture : ::testing::Test {
  engine::ManualClock Clock;
  engine::Engine Eng{Clock};
  InputKit Kit{Eng};

  InputFixture() {
    Eng.AddSystem(Kit, engine::SystemOrder::Input);
    Kit.SetReferenceSize({1000, 500});
    Kit.SetScreenSize({2000, 1000});  // two pixels per reference unit
    Kit.AddControl(Control("Shoot", TouchControl::Kind::Button, {900, 100}, {200, 200}));
    Kit.AddControl(Control("TouchPad", TouchControl::Kind::LookPad, {750, 250}, {500, 500}));
    TouchControl stick = Control("Stick", TouchControl::Kind::Stick, {150, 150}, {300, 300});
    stick.AxisX = "Horizontal";
    stick.AxisY = "Vertical";
    stick.Radius = 100;
    Kit.AddControl(stick);
    Kit.BindKey(Key::Space, "Jump");
    Kit.BindKeyAxis(Key::W, "Vertical", 1);
    Kit.BindKeyAxis(Key::S, "Vertical", -1);
    Kit.BindMouseButton(engine::MouseButton::Left, "Shoot");
    Kit.BindMouseLook("LookHor", "LookVer");
  }
  void Frame() {
    Clock.Advance(0.02);
    Eng.Frame();
  }
  // Reference units to the pixels the platform would report.
  glm::vec2 Px(float x, float y) { return {x * 2.0f, (500.0f - y) * 2.0f}; }
};

TEST_F(InputFixture, PressedHeldAndReleasedAreOneFrameEdges) {
  Kit.FeedKey(Key::Space, true);
  Frame();
  EXPECT_TRUE(Kit.GetButtonDown("Jump"));
  EXPECT_TRUE(Kit.GetButton("Jump"));
  Frame();
  EXPECT_FALSE(Kit.GetButtonDown("Jump"));
  EXPECT_TRUE(Kit.GetButton("Jump"));
  Kit.FeedKey(Key::Space, false);
  Frame();
  EXPECT_TRUE(Kit.GetButtonUp("Jump"));
  EXPECT_FALSE(Kit.GetButton("Jump"));
  Frame();
  EXPECT_FALSE(Kit.GetButtonUp("Jump"));
}

TEST_F(InputFixture, ATapBetweenTwoFramesStillCountsAsPressedAndReleased) {
  Kit.FeedMouseButton(engine::MouseButton::Left, true);
  Kit.FeedMouseButton(engine::MouseButton::Left, false);
  Frame();
  EXPECT_TRUE(Kit.GetButtonDown("Shoot"));
  EXPECT_TRUE(Kit.GetButtonUp("Shoot"));
  EXPECT_FALSE(Kit.GetButton("Shoot"));
}

TEST_F(InputFixture, EverySourceFeedsTheSameNames) {
  Kit.FeedKey(Key::W, true);
  Frame();
  EXPECT_FLOAT_EQ(Kit.GetAxis("Vertical"), 1.0f);
  Kit.FeedKey(Key::S, true);
  Frame();
  EXPECT_FLOAT_EQ(Kit.GetAxis("Vertical"), 0.0f);
  Kit.FeedKey(Key::W, false);
  Kit.FeedKey(Key::S, false);
  Kit.ScriptPress("Shoot");
  Kit.ScriptAxis("Horizontal", -0.5f);
  Frame();
  EXPECT_TRUE(Kit.GetButtonDown("Shoot"));
  EXPECT_FLOAT_EQ(Kit.GetAxis("Horizontal"), -0.5f);
  Kit.ScriptRelease("Shoot");
  Frame();
  EXPECT_TRUE(Kit.GetButtonUp("Shoot"));
}

TEST_F(InputFixture, MouseLookIsARateIndependentOfTheFrameTime) {
  Kit.FeedMouseMotion({10, -4});  // right and up
  Frame();
  // 10 px in 0.02 s at 0.01 axis units per px/s.
  EXPECT_FLOAT_EQ(Kit.GetAxis("LookHor"), 5.0f);
  EXPECT_FLOAT_EQ(Kit.GetAxis("LookVer"), 2.0f);
  Frame();
  EXPECT_FLOAT_EQ(Kit.GetAxis("LookHor"), 0.0f);
  Kit.InvertLook = true;
  Kit.FeedMouseMotion({0, -4});
  Frame();
  EXPECT_FLOAT_EQ(Kit.GetAxis("LookVer"), -2.0f);
}

TEST_F(InputFixture, TouchesGoToTheirControlsAndTheStickDeflects) {
  Kit.FeedTouch(1, Px(900, 100), true);  // on Shoot
  Kit.FeedTouch(2, Px(150, 150), true);  // stick centre
  Frame();
  EXPECT_TRUE(Kit.GetButtonDown("Shoot"));
  Kit.FeedTouch(2, Px(250, 150), true);  // full right
  Frame();
  EXPECT_FLOAT_EQ(Kit.GetAxis("Horizontal"), 1.0f);
  EXPECT_FLOAT_EQ(Kit.GetAxis("Vertical"), 0.0f);
  Kit.FeedTouch(2, Px(150, 400), true);  // far up: clamped to one
  Frame();
  EXPECT_FLOAT_EQ(Kit.GetAxis("Vertical"), 1.0f);
  Kit.FeedTouch(1, Px(0, 0), false);
  Frame();
  EXPECT_TRUE(Kit.GetButtonUp("Shoot"));
}

TEST_F(InputFixture, AHiddenButtonTakesNoTouchAndSwipeInHandsTheFingerToTheLookPad) {
  Kit.SetVisible("Shoot", false);
  Kit.FeedTouch(1, Px(900, 100), true);  // lands on the look pad under the hidden button
  Frame();
  EXPECT_FALSE(Kit.GetButton("Shoot"));
  Kit.FeedTouch(1, Px(900, 100), false);
  Kit.SetVisible("Shoot", true);

  // Press Shoot, shrink it and open the look pad to swipes, then slide: the finger keeps Shoot
  // held and also looks.
  Kit.FeedTouch(3, Px(900, 100), true);
  Frame();
  Kit.SetSize("Shoot", {1, 1});
  Kit.SetSwipeIn("TouchPad", true);
  Kit.FeedTouch(3, Px(880, 100), true);
  Kit.FeedTouch(3, Px(860, 100), true);
  Frame();
  EXPECT_TRUE(Kit.GetButton("Shoot"));
  EXPECT_LT(Kit.GetAxis("LookHor"), 0.0f);
}

}  // namespace

namespace {

// On a screen of another shape than the reference the controls keep to their corners: the left
// ones by the left edge, the right ones by the right edge, at the height's scale; the look pad
// covers the same half of the screen. A touch where a control is drawn reaches it.
TEST_F(InputFixture, OnAWiderScreenControlsKeepToTheirCornersAndTouchesFindThem) {
  Kit.SetScreenSize({2200, 500});  // 4.4:1 against the reference's 2:1; one pixel per unit
  const engine::InputKit::ScreenArea shoot = Kit.AreaOnScreen(*Kit.FindControl("Shoot"));
  EXPECT_FLOAT_EQ(shoot.Center.x, 2200.0f - 100.0f);  // 100 units from the right edge
  EXPECT_FLOAT_EQ(shoot.Center.y, 500.0f - 100.0f);
  EXPECT_FLOAT_EQ(shoot.Size.x, 200.0f);
  const engine::InputKit::ScreenArea stick = Kit.AreaOnScreen(*Kit.FindControl("Stick"));
  EXPECT_FLOAT_EQ(stick.Center.x, 150.0f);
  const engine::InputKit::ScreenArea pad = Kit.AreaOnScreen(*Kit.FindControl("TouchPad"));
  EXPECT_FLOAT_EQ(pad.Center.x, 2200.0f - 250.0f);  // not stretched: kept to the right edge
  Kit.FindControl("TouchPad")->Stretch = true;
  const engine::InputKit::ScreenArea stretched = Kit.AreaOnScreen(*Kit.FindControl("TouchPad"));
  EXPECT_FLOAT_EQ(stretched.Center.x, 2200.0f * 0.75f);
  EXPECT_FLOAT_EQ(stretched.Size.x, 1100.0f);

  Kit.FeedTouch(1, shoot.Center, true);
  Kit.FeedTouch(2, stick.Center + glm::vec2(0.0f, -100.0f), true);  // the stick's radius, upwards
  Frame();
  EXPECT_TRUE(Kit.GetButton("Shoot"));
  EXPECT_FLOAT_EQ(Kit.GetAxis("Vertical"), 1.0f);
  EXPECT_FLOAT_EQ(Kit.GetAxis("Horizontal"), 0.0f);
}

}  // namespace
