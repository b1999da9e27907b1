// What the player sees of a strike, a blast and a bump: the camera's kick and shake follow their
// rules (the shake falls off with the distance, "Reduce motion" keeps the picture still), only
// the picture moves (the aim stays), and each effect leaves its trace line. No renderer draws
// here, so no particle is made at all.

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "game/player/dynamite_charge.h"
#include "game/player/feedback_effects.h"
#include "game/player/look_settings.h"
#include "player_fixture.h"

namespace {

using Effects = game::FeedbackEffects;

// Adds the effects component to the player's world and hands it the player's camera, so a test can
// compare what the effects report with the turn that camera is drawn with.
class FeedbackEffectsTest : public playertest::PlayerFixture {
protected:
  void Extend(engine::Scene& scene) override {
    PlayerFixture::Extend(scene);
    scene.CreateObject("FeedbackEffects")->AddComponent<Effects>()->m_Camera = Player.Camera;
  }
  Effects& Fx() { return Effects::Inst(); }
  // An event lacking either key yields an empty string and is skipped. The matches are copies in
  // traced order, so back() is the latest.
  std::vector<nlohmann::json> EffectEvents(const std::string& name) const {
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& e : Events)
      if (e.value("type", "") == "effect" && e.value("name", "") == name) out.push_back(e);
    return out;
  }
  // Aims at a point two units ahead at height zero and taps once; the hit shows up as a "debris"
  // event.
  void Strike() {
    Stand(0.0f, 0.0f);
    AimAt({0.0f, 0.0f, 2.0f});
    Tap(game::GameConfig::InputShoot);
  }
};

TEST(FeedbackEffectRules, TheBlastShakeFallsOffWithTheDistanceToNothing) {
  struct Case {
    float Distance, Shake;
  };
  const float reach = Effects::BlastShakeReach, full = Effects::BlastShakeDegrees;
  // The points fit full * (1 - distance / reach) squared: at half the reach 0.5 * 0.5 leaves a
  // quarter, at nine tenths 0.1 * 0.1 leaves a hundredth. Past the reach it stays at zero, and a
  // negative distance counts as zero distance.
  for (const Case c : {Case{0.0f, full}, Case{reach * 0.5f, full * 0.25f}, Case{reach * 0.9f, full * 0.01f},
                       Case{reach, 0.0f}, Case{reach * 3.0f, 0.0f}, Case{-1.0f, full}})
    EXPECT_NEAR(Effects::BlastShakeAt(c.Distance), c.Shake, 1e-4f) << c.Distance;
  // The last step may land on or beyond the reach; the shake there is zero, still less than the
  // value before it.
  for (float d = 0.0f; d < reach; d += 1.0f) EXPECT_GT(Effects::BlastShakeAt(d), Effects::BlastShakeAt(d + 1.0f));
  EXPECT_GT(Effects::BlastFlashAt(5.0f), Effects::BlastFlashAt(20.0f));
  EXPECT_EQ(Effects::BlastFlashAt(Effects::BlastFlashReach), 0.0f);
}

TEST_F(FeedbackEffectsTest, AStrikeKicksThePictureOnlyAndSettlesInAMoment) {
  Strike();
  const engine::Camera& camera = *Player.Camera;
  const glm::vec3 aim = Tools().AimRay().Direction;
  ASSERT_EQ(EffectEvents("debris").size(), 1u);
  EXPECT_FLOAT_EQ(EffectEvents("debris")[0]["kick"].get<float>(), Effects::KickDegrees);
  EXPECT_LT(Fx().CameraTurnDegrees().x, 0.0f);  // tipped up
  EXPECT_NE(camera.RenderTurn, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(Tools().AimRay().Direction, aim);  // the aim keeps to the transform
  // The extra 0.05 s takes the run past the end of the kick. The turn must then be exactly the
  // identity, not merely close to it.
  Run(Effects::KickTime + 0.05);
  EXPECT_FLOAT_EQ(Fx().CameraTurnDegrees().x, 0.0f);
  EXPECT_EQ(camera.RenderTurn, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  // Nothing draws here: not one particle was made.
  EXPECT_EQ(Fx().Particles()->Pool().Count(), 0u);
  // An empty pool alone could also mean that particles were turned away; a zero here rules that
  // out.
  EXPECT_EQ(Fx().Particles()->Pool().Dropped(), 0u);
}

TEST_F(FeedbackEffectsTest, ABlastShakesByItsDistanceAndReduceMotionKeepsThePictureStill) {
  Stand(0.0f, 0.0f);
  const glm::vec3 eye = Eye();
  Fx().Blast(eye + glm::vec3(0.0f, 0.0f, 10.0f), 5.0f);
  Step();
  const std::vector<nlohmann::json> blasts = EffectEvents("blast");
  ASSERT_EQ(blasts.size(), 1u);
  // The distance is taken from the eye, and the blast was set ten units in front of it.
  EXPECT_NEAR(blasts[0]["distance"].get<float>(), 10.0f, 1e-3f);
  EXPECT_NEAR(blasts[0]["shake"].get<float>(), Effects::BlastShakeAt(10.0f), 1e-4f);
  EXPECT_GT(Fx().ShakeLeft(), 0.0f);
  EXPECT_GT(Fx().FlashLeft(), 0.0f);
  // Twice the shake's time is enough for the flash to run out as well.
  Run(Effects::BlastShakeTime * 2.0);
  EXPECT_EQ(Fx().ShakeLeft(), 0.0f);
  EXPECT_EQ(Fx().FlashLeft(), 0.0f);

  game::LookSettings::SetReduceMotion(true);
  // At two units this blast would shake harder than the first one at ten, so a zero shake can only
  // come from the setting.
  Fx().Blast(eye + glm::vec3(0.0f, 0.0f, 2.0f), 5.0f);
  Fx().RoofBump();
  Strike();
  Step();
  // The first blast's event is still in the list, hence back() and not the first entry.
  EXPECT_EQ(EffectEvents("blast").back()["shake"].get<float>(), 0.0f);
  EXPECT_GT(EffectEvents("blast").back()["flash"].get<float>(), 0.0f);  // the flash is no motion
  EXPECT_EQ(EffectEvents("bump").back()["kick"].get<float>(), 0.0f);
  EXPECT_EQ(EffectEvents("debris").back()["kick"].get<float>(), 0.0f);
  EXPECT_EQ(Fx().CameraTurnDegrees(), glm::vec3(0.0f));
  EXPECT_EQ(Player.Camera->RenderTurn, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  // The setting is static and outlives this test's world, so it is put back for the tests that
  // follow.
  game::LookSettings::SetReduceMotion(false);
}

TEST_F(FeedbackEffectsTest, AThrownChargeBurnsItsFuseThenBlasts) {
  Stand(0.0f, 0.0f);
  engine::GameObject* o = Eng->Instantiate(*Tools().m_DynamiteTemplate);
  o->GetTransform().SetPosition(Eye() + glm::vec3(0.0f, 0.0f, 3.0f));
  auto* charge = o->GetComponent<game::DynamiteCharge>();
  charge->Throw({0.0f, 0.0f, 1.0f});
  // Throwing records the fuse at once, before a frame has run, while the blast has to wait for the
  // fuse time.
  EXPECT_EQ(EffectEvents("fuse").size(), 1u);
  EXPECT_TRUE(EffectEvents("blast").empty());
  Run(charge->m_FuseTime + 0.1);
  ASSERT_EQ(EffectEvents("blast").size(), 1u);
  // The charge moves after the throw, so its distance at the blast is not fixed here; the check
  // asks only that it went off within reach of the shake.
  EXPECT_GT(EffectEvents("blast")[0]["shake"].get<float>(), 0.0f);
}

}  // namespace
