#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game/core/game_config.h"
#include "game/player/hurt_flash.h"
#include "game/player/look_settings.h"
#include "game/ui/action_bar.h"
#include "player_fixture.h"

namespace {

class MoveControllerTest : public playertest::PlayerFixture {
protected:
  // The capsule centre's height when standing on the flat ground.
  float StandingHeight() {
    Stand(0.0f, 0.0f);
    Run(0.3);
    EXPECT_TRUE(Move().IsGrounded());
    return PlayerObject().GetTransform().Position().y;
  }
  float Y() { return PlayerObject().GetTransform().Position().y; }
  // Drops the player from rest with the capsule height above its standing height and waits for
  // the landing.
  void DropFrom(float height) {
    const float ground = StandingHeight();
    Place({0.0f, ground + height, 0.0f});
    Step();
    for (int i = 0; i < 600 && !Move().IsGrounded(); ++i) Step();
    Step(2);  // the landing frame
  }
};

TEST_F(MoveControllerTest, TheSpeedRampsUpOverAFifthOfASecondAndDropsAtOnce) {
  StandingHeight();
  Input().ScriptAxis("Vertical", 1.0f);
  Step(2);  // the first physics step
  EXPECT_NEAR(Move().SpeedRamp(), 0.1f, 1e-4f);
  Run(0.25);
  EXPECT_FLOAT_EQ(Move().SpeedRamp(), 1.0f);
  EXPECT_NEAR(Move().Velocity().z, 5.0f, 1e-3f);
  Input().ScriptAxis("Vertical", 0.0f);
  Step(2);
  EXPECT_FLOAT_EQ(Move().SpeedRamp(), 0.0f);
  EXPECT_FLOAT_EQ(Move().Velocity().z, 0.0f);
}

TEST_F(MoveControllerTest, SprintTogglesOnEachPress) {
  StandingHeight();
  Tap("Sprint");
  EXPECT_TRUE(Move().IsSprint());
  EXPECT_TRUE(game::ActionBar::Inst().SprintShown());
  Input().ScriptAxis("Vertical", 1.0f);
  Run(0.3);
  EXPECT_NEAR(Move().Velocity().z, 10.0f, 1e-3f);
  Tap("Sprint");
  EXPECT_FALSE(Move().IsSprint());
}

TEST_F(MoveControllerTest, TheJetpackLiftsAfterAFifthOfASecondAndDrainsOneUnitPerSecond) {
  StandingHeight();
  Role().UpgradeJetpack();
  const float jetpack = Role().JetpackSpeed();
  ASSERT_GT(jetpack, 0.0f);
  const float full = Role().Battery();
  Input().ScriptPress("Jump");
  Run(0.1);
  EXPECT_FALSE(Move().IsFlying());
  EXPECT_FLOAT_EQ(Move().Velocity().y, 5.0f);  // the jump speed while the delay runs
  EXPECT_FLOAT_EQ(Role().Battery(), full);
  Run(0.2);
  EXPECT_TRUE(Move().IsFlying());
  EXPECT_TRUE(game::ActionBar::Inst().FlyShown());
  EXPECT_FLOAT_EQ(Move().Velocity().y, jetpack);
  Run(1.0);
  // About 1.1 s of flight at one unit per second (within a physics step).
  EXPECT_NEAR(Role().Battery(), full - 1.1f, 0.03f);
  Input().ScriptRelease("Jump");
  Step(2);
  EXPECT_FALSE(Move().IsFlying());
  EXPECT_FALSE(game::ActionBar::Inst().FlyShown());
  const float before = Move().Velocity().y;
  Step(3);
  EXPECT_LT(Move().Velocity().y, before);  // falling under gravity
}

TEST_F(MoveControllerTest, AJumpWithoutAJetpackPushesOnceAndLands) {
  const float ground = StandingHeight();
  Input().ScriptPress("Jump");
  Run(0.1);
  // Pushed at the jump speed, less the step's gravity once airborne.
  EXPECT_NEAR(Move().Velocity().y, 5.0f - 9.81f * 2.0f * 0.02f, 1e-3f);
  Input().ScriptRelease("Jump");
  float top = ground;
  for (int i = 0; i < 120; ++i) {
    Step();
    top = std::max(top, Y());
  }
  EXPECT_GT(top - ground, 1.0f);
  EXPECT_TRUE(Move().IsGrounded());
  EXPECT_NEAR(Y(), ground, 0.05f);
  EXPECT_FLOAT_EQ(Role().HP(), 100.0f);
}

struct FallCase {
  float Height;
  float Damage;
};

class FallDamageTest : public MoveControllerTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(FallDamageTest, AFallCostsHalfItsHeightAboveTenUnits) {
  const FallCase c = GetParam();
  DropFrom(c.Height);
  // The fall is measured from the first physics step's position, a few millimetres down.
  EXPECT_NEAR(Role().HP(), 100.0f - c.Damage, 0.02f);
  const bool hurt = c.Damage > 0.0f;
  EXPECT_EQ(game::HurtFlash::Inst().FlashCount(), hurt ? 1 : 0);
  EXPECT_EQ(
      std::count_if(LogLines.begin(), LogLines.end(), [](const std::string& l) { return l.rfind("FallH ", 0) == 0; }),
      hurt ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Heights, FallDamageTest,
                         ::testing::Values(FallCase{10.5f, 5.25f}, FallCase{12.0f, 6.0f}, FallCase{9.9f, 0.0f},
                                           FallCase{3.0f, 0.0f}));

// Flying up into a roof hurts nothing by itself: hovering against it costs no health, and letting
// go under it is a fall like any other, measured from where the head met the roof, so it costs
// only when that fall is over ten units (the fall rule: a roof fourteen units up is a seven-point
// fall back down, as a drop from a ledge that high would be).
struct RoofCase {
  float RoofAbove;  // the roof's underside over the standing capsule's top
  bool Hurts;
};

class RoofTest : public MoveControllerTest, public ::testing::WithParamInterface<RoofCase> {};

TEST_P(RoofTest, FlyingIntoARoofCostsNothingButAFallFromItUnderTheFallRule) {
  const RoofCase c = GetParam();
  const float ground = StandingHeight();
  const float top = ground + game::layout::PlayerHeight * 0.5f;
  Box("Roof", {0.0f, top + c.RoofAbove + 0.5f, 0.0f}, {8.0f, 1.0f, 8.0f}, "Ground", game::layers::Default);
  Role().UpgradeJetpack();
  Input().ScriptPress("Jump");
  float highest = Y();
  for (int i = 0; i < 600 && highest < ground + c.RoofAbove - 0.01f; ++i) {
    Step();
    highest = std::max(highest, Y());
  }
  ASSERT_NEAR(highest, ground + c.RoofAbove, 0.05f) << "up against the roof";
  Run(1.0);  // hovering against it
  EXPECT_FLOAT_EQ(Role().HP(), 100.0f);
  EXPECT_EQ(game::HurtFlash::Inst().FlashCount(), 0);
  Input().ScriptRelease("Jump");
  for (int i = 0; i < 600 && !(Move().IsGrounded() && Y() < ground + 0.1f); ++i) Step();
  Step(2);
  EXPECT_NEAR(Move().FallStartY(), ground + c.RoofAbove, 0.05f) << "the fall is measured from the roof";
  const float fall = Move().FallStartY() - Y();
  EXPECT_NEAR(Role().HP(), c.Hurts ? 100.0f - fall * 0.5f : 100.0f, 0.05f);
  EXPECT_EQ(game::HurtFlash::Inst().FlashCount(), c.Hurts ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Roofs, RoofTest,
                         ::testing::Values(RoofCase{1.0f, false}, RoofCase{9.5f, false}, RoofCase{14.0f, true}));

TEST_F(MoveControllerTest, WalkingOffALedgeMeasuresTheFallFromTheLedge) {
  Box("Ledge", {0.0f, 11.0f, 0.0f}, {4.0f, 2.0f, 4.0f}, "Untagged", game::layers::Default);  // top at 12
  Place({0.0f, 12.0f + game::layout::PlayerHeight * 0.5f + 0.05f, 0.0f}, 90.0f);
  Run(0.3);
  ASSERT_TRUE(Move().IsGrounded());
  const float ledge = Y();
  Input().ScriptAxis("Vertical", 1.0f);  // walk towards +x, off the edge
  for (int i = 0; i < 600 && !Move().IsFalling(); ++i) Step();
  Input().ScriptAxis("Vertical", 0.0f);
  // From rest at the edge: the capsule's round bottom rolls off it, so the fall begins at most a
  // radius below the ledge.
  EXPECT_LE(Move().FallStartY(), ledge);
  EXPECT_GT(Move().FallStartY(), ledge - game::layout::PlayerRadius);
  for (int i = 0; i < 600 && !(Move().IsGrounded() && Y() < 5.0f); ++i) Step();
  Step(2);
  EXPECT_NEAR(Role().HP(), 100.0f - (Move().FallStartY() - Y()) * 0.5f, 0.02f);
}

TEST_F(MoveControllerTest, RespawnAfterADeathInTheAirArrivesAtRest) {
  const float ground = StandingHeight();
  Place({0.0f, ground + 30.0f, 0.0f});
  Run(0.5);  // falling fast, the fall being measured
  ASSERT_TRUE(Move().IsFalling());
  ASSERT_LT(Move().Velocity().y, -5.0f);
  Role().SetBattery(0.0f);
  ASSERT_TRUE(Role().IsDeath());
  Run(0.5);  // dead: hanging where it died
  engine::GameObject* spawn = Scene().FindObject(game::names::RespawnPoint);
  Role().Respawn(spawn->GetTransform());
  EXPECT_EQ(Move().Velocity(), glm::vec3(0.0f));
  EXPECT_FALSE(Move().IsFalling());
  Run(1.0);
  EXPECT_TRUE(Move().IsGrounded());
  EXPECT_FLOAT_EQ(Role().HP(), 20.0f);  // no fall damage from the height of the death
  EXPECT_EQ(game::HurtFlash::Inst().FlashCount(), 0);
}

TEST_F(MoveControllerTest, DepthIsTheTruncatedHeightOverFourTowardZero) {
  EXPECT_EQ(game::MoveController::DepthOf(-13.7f), -3);
  EXPECT_EQ(game::MoveController::DepthOf(5.9f), 1);
  EXPECT_EQ(game::MoveController::DepthOf(-3.9f), 0);
  EXPECT_EQ(game::MoveController::DepthOf(-160.0f), -40);
}

TEST_F(MoveControllerTest, LookTurnsTwentyDegreesPerSecondAndThePitchStaysWithinNinety) {
  StandingHeight();
  const float yaw0 = PlayerObject().GetTransform().EulerAngles().y;
  Input().ScriptAxis("LookHor", 1.0f);
  Run(1.0);
  Input().ScriptAxis("LookHor", 0.0f);
  EXPECT_NEAR(PlayerObject().GetTransform().EulerAngles().y - yaw0, 20.0f, 0.05f);
  Input().ScriptAxis("LookVer", -10.0f);  // hard down for a second: 200 degrees asked
  Run(1.0);
  float pitch = Pivot().LocalEulerAngles().x;
  if (pitch > 180.0f) pitch -= 360.0f;
  EXPECT_NEAR(pitch, 90.0f, 0.01f);
  Input().ScriptAxis("LookVer", 20.0f);
  Run(1.0);
  pitch = Pivot().LocalEulerAngles().x;
  if (pitch > 180.0f) pitch -= 360.0f;
  EXPECT_NEAR(pitch, -90.0f, 0.01f);
}

// A fast flick turns the view more than 150 degrees in one frame: it must end at the limit on the
// side it was turned to, never wrap over to the other one.
TEST_F(MoveControllerTest, AFastFlickInOneFrameStopsAtTheLimitItWasTurnedTo) {
  struct Case {
    float StartPitch;   // positive looks down
    float FrameChange;  // degrees asked in one frame, positive looks down
    float Expected;
  };
  const Case cases[] = {
      {0.0f, 200.0f, 90.0f},     {0.0f, -200.0f, -90.0f}, {30.0f, 170.0f, 90.0f},
      {-30.0f, -170.0f, -90.0f}, {-60.0f, 100.0f, 40.0f}, {80.0f, 500.0f, 90.0f},
  };
  StandingHeight();
  const double frame = 1.0 / 60.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.StartPitch << " by " << c.FrameChange);
    Pivot().SetLocalEulerAngles({c.StartPitch, 0.0f, 0.0f});
    // The look axis is degrees per second per unit over 20 degrees per second.
    Input().ScriptAxis("LookVer", -c.FrameChange / static_cast<float>(frame * 20.0));
    Step();
    Input().ScriptAxis("LookVer", 0.0f);
    Step();
    float pitch = Pivot().LocalEulerAngles().x;
    if (pitch > 180.0f) pitch -= 360.0f;
    EXPECT_NEAR(pitch, c.Expected, 0.05f);
  }
}

TEST_F(MoveControllerTest, TheSettingsScaleTheLookAndSetTheFieldOfView) {
  StandingHeight();
  game::GameConfig::SetSensitivity(2.0f);
  game::LookSettings::SetFieldOfView(80.0f);
  const float yaw0 = PlayerObject().GetTransform().EulerAngles().y;
  Input().ScriptAxis("LookHor", 1.0f);
  Run(1.0);
  Input().ScriptAxis("LookHor", 0.0f);
  EXPECT_NEAR(PlayerObject().GetTransform().EulerAngles().y - yaw0, 40.0f, 0.1f);
  EXPECT_FLOAT_EQ(Tools().m_Camera->FieldOfView(), 80.0f);
}

TEST_F(MoveControllerTest, FootstepsTellGroundFromOtherSurfaces) {
  StandingHeight();
  Input().ScriptAxis("Vertical", 1.0f);
  Run(3.0);
  const int onGround = CountEvents("footstep", "ground", true);
  EXPECT_GE(onGround, 2);
  EXPECT_EQ(CountEvents("footstep", "ground", false), 0);
  Box("Floor", {0.0f, 0.5f, 40.0f}, {6.0f, 1.0f, 60.0f}, "Untagged", game::layers::Default);
  Place({0.0f, 1.0f + game::layout::PlayerHeight * 0.5f + 0.05f, 20.0f});
  Run(3.0);
  EXPECT_GE(CountEvents("footstep", "ground", false), 2);
}

}  // namespace
