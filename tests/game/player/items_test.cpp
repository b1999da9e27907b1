// The dig tool's cadence, the dynamite charge, magma and the hurt flash.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/rigidbody.h"
#include "engine/terrain/custom_brush.h"
#include "game/player/dynamite_charge.h"
#include "game/player/hurt_flash.h"
#include "game/player/lamp_obj.h"
#include "game/player/magma_detector.h"
#include "game/scenes/digging_layout.h"
#include "player_fixture.h"

namespace {

// Works on items taken straight from the tool controller's templates, so a test can put a charge
// or a lamp at an exact spot without selecting it, aiming or throwing it first.
class ItemsTest : public playertest::PlayerFixture {
protected:
  game::DynamiteCharge* Charge(glm::vec3 at) {
    engine::GameObject* o = Eng->Instantiate(*Tools().m_DynamiteTemplate);
    o->GetTransform().SetPosition(at);
    // Held still where it is put, so the test decides where it blasts.
    o->GetComponent<engine::Rigidbody>()->SetKinematic(true);
    return o->GetComponent<game::DynamiteCharge>();
  }
  game::LampObj* PlacedLamp(glm::vec3 at) {
    engine::GameObject* o = Eng->Instantiate(*Tools().m_LampTemplate);
    o->GetTransform().SetPosition(at);
    auto* lamp = o->GetComponent<game::LampObj>();
    lamp->Place();
    return lamp;
  }
  float Angle(const engine::Transform& t) { return glm::degrees(glm::angle(t.LocalRotation())); }
};

// CanBurrak is more than a query: a true answer also starts the strike, which is why the second
// call in the same frame is refused. The refusal at 0.33 s must not restart the wait, or the call
// at 0.37 s would fail too.
TEST_F(ItemsTest, ATapToolStrikesAtMostEveryThirtyFiveHundredths) {
  game::DigTool& tool = Dig();
  Step();
  EXPECT_TRUE(tool.CanBurrak());
  EXPECT_FALSE(tool.CanBurrak());
  Run(0.33);
  EXPECT_FALSE(tool.CanBurrak());
  Run(0.04);  // just past 0.35 s after the strike
  EXPECT_TRUE(tool.CanBurrak());
}

// The model has to be back at rest by 0.35 s, the moment the next strike is allowed, or repeated
// strikes would start from a drifting position. The far end gets a wider tolerance because a frame
// need not land exactly on the turning point.
TEST_F(ItemsTest, AStrikeSwingsTheModelBackAndRestsItAtTheRestPosition) {
  game::DigTool& tool = Dig();
  engine::Transform& model = *tool.m_Model;
  Step();
  ASSERT_TRUE(tool.CanBurrak());
  Run(0.15);
  EXPECT_NEAR(model.LocalPosition().z, tool.m_StrikeZ, 0.02f);
  Run(0.2);
  EXPECT_NEAR(model.LocalPosition().z, tool.m_RestZ, 1e-4f);
}

TEST_F(ItemsTest, ADrillSpinsHalfATurnPerSecondOfDigging) {
  while (Role().ShovelLevel() < 5) Role().UpgradeShovel();
  Step();
  // Fetched after the upgrades, since an upgrade destroys the old tool and a reference taken
  // earlier would dangle.
  game::DigTool& drill = Dig();
  ASSERT_TRUE(drill.IsDrill());
  engine::Transform& bit = *drill.m_Model;
  const glm::quat start = bit.LocalRotation();
  // A drill answers true on consecutive frames, unlike a tap tool, and these calls are what turn
  // the bit: 30 frames of 1/60 s at 180 degrees per second give 90.
  for (int i = 0; i < 30; ++i) {  // half a second: a quarter turn
    ASSERT_TRUE(drill.CanBurrak());
    Step();
  }
  EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(start) * bit.LocalRotation())), 90.0f, 0.1f);
}

TEST_F(ItemsTest, ALevelChangeMidStrikeLeavesNoToolOrBrushBehind) {
  Step();
  engine::Ref<game::DigTool> old(&Dig());
  // The brush gets its own weak reference because the tool that leads to it is gone after the
  // upgrade.
  engine::Ref<engine::terrain::CustomBrush> brush(old->m_CustomBrush.Get());
  ASSERT_TRUE(brush);
  ASSERT_TRUE(old->CanBurrak());
  Role().UpgradeShovel();
  // Longer than the 0.35 s strike, so whatever the interrupted strike still had to finish has had
  // its chance to go wrong.
  Run(0.5);
  EXPECT_FALSE(old);
  EXPECT_FALSE(brush);
  int tools = 0;
  for (const auto& o : Scene().Objects())
    if (o->GetComponent<game::DigTool>()) ++tools;
  EXPECT_EQ(tools, 1);
}

// The charge hangs 2 units above flat ground, within the probe's reach, so the sphere is centred
// on the ground point straight below and not on the charge. Explode sends the request at once; no
// frame runs before the check.
TEST_F(ItemsTest, ABlastNearGroundCarvesOneSphereBelowTheCharge) {
  game::DynamiteCharge* charge = Charge({1.0f, 2.0f, 3.0f});
  Step();
  charge->Explode();
  ASSERT_EQ(Terrain.Requests.size(), 1u);
  const engine::terrain::ModifyRequest& r = Terrain.Requests[0];
  EXPECT_NEAR(glm::distance(r.Position, glm::vec3(1.0f, 0.0f, 3.0f)), 0.0f, 1e-3f);
  EXPECT_EQ(r.Brush, engine::terrain::BrushType::Sphere);
  EXPECT_EQ(r.Action, engine::terrain::ActionType::Dig);
  EXPECT_EQ(r.TextureIndex, 1);
  EXPECT_FLOAT_EQ(r.Opacity, 1.0f);
  EXPECT_EQ(r.Size, glm::vec3(5.0f));
  EXPECT_EQ(r.Custom, nullptr);
}

// The distances bracket the blast radius: the ore at 3 units and the lamp at 4 are destroyed, the
// ore at 6 survives. Destruction does not depend on the probe finding ground.
TEST_F(ItemsTest, ABlastHighInTheAirDigsNothingButStillDestroysWhatIsNear) {
  const glm::vec3 at{0.0f, 7.0f, 10.0f};  // the ground is 7 units down, beyond the 5-unit probe
  engine::Ref<game::OreItem> nearOre(SpawnOre(game::OreType::Gold, at + glm::vec3(3.0f, 0.0f, 0.0f)));
  engine::Ref<game::OreItem> farOre(SpawnOre(game::OreType::Gold, at + glm::vec3(0.0f, 0.0f, 6.0f)));
  engine::Ref<game::LampObj> lamp(PlacedLamp(at + glm::vec3(0.0f, -4.0f, 0.0f)));
  game::DynamiteCharge* charge = Charge(at);
  Step();
  charge->Explode();
  Step();
  EXPECT_TRUE(Terrain.Requests.empty());
  EXPECT_FALSE(nearOre);
  EXPECT_FALSE(lamp);
  EXPECT_TRUE(farOre);
  EXPECT_EQ(Sounds("DestroyLamp"), 0);  // blasted, not removed by hand
  EXPECT_EQ(Sounds("OreDestroy"), 0);   // and no bag notice for the ore
  EXPECT_EQ(Role().BagCount(), 0);
  EXPECT_FLOAT_EQ(Role().HP(), 100.0f);  // the blast hurts no one
}

TEST_F(ItemsTest, AThrownChargeBlastsAfterItsFuseAndIsGoneTwoSecondsLater) {
  engine::GameObject* o = Eng->Instantiate(*Tools().m_DynamiteTemplate);
  o->GetTransform().SetPosition({0.0f, 1.0f, 5.0f});
  engine::Ref<game::DynamiteCharge> charge(o->GetComponent<game::DynamiteCharge>());
  charge->Throw(glm::vec3(0.0f, 0.0f, 1.0f));
  Run(4.9);
  EXPECT_FALSE(charge->HasExploded());
  EXPECT_GT(o->GetTransform().Position().z, 5.5f);  // it flew
  Run(0.2);
  ASSERT_TRUE(charge->HasExploded());
  EXPECT_EQ(Terrain.Requests.size(), 1u);  // it lay on the ground
  // The model is hidden at the blast while the object lives on: with the blast at about 5 s, it
  // still exists at 6.7 s and is gone by 7.2 s.
  EXPECT_FALSE(charge->m_Model->ActiveSelf());
  Run(1.6);
  EXPECT_TRUE(charge);
  Run(0.5);
  EXPECT_FALSE(charge);
}

TEST_F(ItemsTest, MoreThanThirtyTwoObjectsInABlastLosesOnlyTheFirstThirtyTwo) {
  const glm::vec3 at{0.0f, 8.0f, 0.0f};
  std::vector<engine::Ref<game::OreItem>> ores;
  // The ores run from x -2.0 to 1.9, at most about 2.24 units from the charge, so distance spares
  // none of them. The limit of 32 alone leaves 40 - 32 = 8.
  for (int i = 0; i < 40; ++i)
    ores.emplace_back(SpawnOre(game::OreType::Stone, at + glm::vec3(0.1f * static_cast<float>(i) - 2.0f, 0.0f, 1.0f)));
  game::DynamiteCharge* charge = Charge(at);
  Step();
  charge->Explode();
  Step();
  const auto left = std::count_if(ores.begin(), ores.end(), [](const auto& r) { return static_cast<bool>(r); });
  EXPECT_EQ(left, 8);
}

TEST_F(ItemsTest, TwoOverlappingMagmaVolumesDrainOnePointPerSecondAndFlashOnce) {
  const float standing = game::layout::PlayerHeight * 0.5f + 0.02f;
  game::BuildMagmaVolume(Scene(), {10.0f, 0.0f, 0.0f}, 3.0f);
  game::BuildMagmaVolume(Scene(), {13.0f, 0.0f, 0.0f}, 3.0f);
  auto& magma = *PlayerObject().GetComponent<game::MagmaDetector>();
  // Moved without switching the capsule off (which would leave and re-enter every volume).
  auto moveTo = [this](glm::vec3 p) { PlayerObject().GetTransform().SetPosition(p); };
  // At x 11.5 the player is 1.5 units from both centres; at 8 it is 2 from the first and 5 from
  // the second. Two volumes must not double the drain, and leaving one must not stop it.
  Place({11.5f, standing, 0.0f});  // in both
  Run(0.1);
  ASSERT_TRUE(magma.InMagma());
  EXPECT_EQ(magma.VolumeCount(), 2u);
  // Read after the entry, because the 0.1 s spent in the magma has already cost some health.
  const float entered = Role().HP();
  Run(2.0);
  EXPECT_NEAR(Role().HP(), entered - 2.0f, 0.02f);
  EXPECT_EQ(game::HurtFlash::Inst().FlashCount(), 1);
  moveTo({8.0f, standing, 0.0f});  // in the first only
  Run(0.1);
  EXPECT_EQ(magma.VolumeCount(), 1u);
  const float one = Role().HP();
  Run(1.0);
  EXPECT_NEAR(Role().HP(), one - 1.0f, 0.02f);
  moveTo({0.0f, standing, 0.0f});  // out of both
  Run(0.1);
  EXPECT_FALSE(magma.InMagma());
  const float out = Role().HP();
  Run(1.0);
  EXPECT_FLOAT_EQ(Role().HP(), out);
  EXPECT_EQ(game::HurtFlash::Inst().FlashCount(), 1);
  moveTo({11.5f, standing, 0.0f});  // a new entry flashes again
  Run(0.1);
  EXPECT_EQ(game::HurtFlash::Inst().FlashCount(), 2);
}

TEST_F(ItemsTest, AHurtFlashFadesInHoldsAndFadesOut) {
  game::HurtFlash& flash = game::HurtFlash::Inst();
  flash.Flash();
  Run(0.1);
  EXPECT_GT(flash.OverlayAlpha(), 0.0f);
  EXPECT_LT(flash.OverlayAlpha(), 1.0f);
  Run(0.15);
  EXPECT_FLOAT_EQ(flash.OverlayAlpha(), 1.0f);
  Run(0.2);  // 0.45 s: still held
  EXPECT_FLOAT_EQ(flash.OverlayAlpha(), 1.0f);
  Run(0.3);  // 0.75 s: gone
  EXPECT_FLOAT_EQ(flash.OverlayAlpha(), 0.0f);
}

}  // namespace
