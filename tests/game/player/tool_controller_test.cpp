#include <gtest/gtest.h>

#include "game/scenes/digging_layout.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "game/core/game_config.h"
#include "game/player/lamp_obj.h"
#include "game/player/player_controls.h"
#include "game/ui/hud_panel.h"
#include "game/ui/sell_panel.h"
#include "player_fixture.h"

namespace {

using game::ToolType;

class ToolControllerTest : public playertest::PlayerFixture {
protected:
  // Standing at the origin, looking at the ground two units ahead.
  glm::vec3 AimAtGroundAhead() {
    Stand(0.0f, 0.0f);
    const glm::vec3 p{0.0f, 0.0f, 2.0f};
    AimAt(p);
    return p;
  }
  // Upgrades go up one level at a time, so a level at or below the current one changes nothing and
  // just runs the frame.
  void SetLevel(int level) {
    while (Role().ShovelLevel() < level) Role().UpgradeShovel();
    Step();  // the new tool starts
  }
  float Battery() { return Role().Battery(); }
};

struct BurstCase {
  int Level;
  // The number of entries is also the number of digs expected, and a positive offset lies deeper,
  // beyond the point where the aim meets the ground.
  std::vector<float> Offsets;  // along the aim line from the ground point
};

class DigBurstTest : public ToolControllerTest, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(DigBurstTest, ATapOnGroundSendsTheLevelsDigsAlongTheAimLine) {
  const BurstCase& c = GetParam();
  SetLevel(c.Level);
  const glm::vec3 p = AimAtGroundAhead();
  // Unit length, so the offsets are distances in world units: level 2 digs at p and at p + 0.5 d,
  // half a unit further in.
  const glm::vec3 d = glm::normalize(p - Eye());
  Terrain.Requests.clear();
  Tap(game::GameConfig::InputShoot);
  ASSERT_EQ(Terrain.Requests.size(), c.Offsets.size());
  const game::ToolLevelConfig& config = game::GameManager::Inst().GetToolLevelConfig(c.Level);
  for (std::size_t i = 0; i < c.Offsets.size(); ++i) {
    const engine::terrain::ModifyRequest& r = Terrain.Requests[i];
    const glm::vec3 expected = p + c.Offsets[i] * d;
    EXPECT_NEAR(glm::distance(r.Position, expected), 0.0f, 1e-3f) << "dig " << i;
    EXPECT_EQ(r.Action, engine::terrain::ActionType::Dig);
    EXPECT_EQ(r.TextureIndex, 1);
    EXPECT_FLOAT_EQ(r.Opacity, 1.0f);
    EXPECT_EQ(r.Size, config.BrushSize);
  }
  // The charge is per tap, not per dig: the three digs of level 1 cost the same single BatteryCost
  // as one dig would.
  EXPECT_FLOAT_EQ(Battery(), Role().MaxBattery() - config.BatteryCost);
}

// Level 5 is left out because it is a drill, which digs and charges per frame and has its own
// test.
INSTANTIATE_TEST_SUITE_P(Levels, DigBurstTest,
                         ::testing::Values(BurstCase{1, {0.0f, 0.5f, 1.0f}}, BurstCase{2, {0.0f, 0.5f}},
                                           BurstCase{3, {0.0f}}, BurstCase{4, {0.0f}}));

// The charge is taken before the tool is asked whether it can strike, so three taps cost 3 units
// but give two strikes, 6 digs. The refused tap at 0.2 s must not restart the wait, or the tap at
// about 0.4 s would be refused as well.
TEST_F(ToolControllerTest, ATapDuringAStrikeCostsBatteryAndDigsNothing) {
  AimAtGroundAhead();
  Tap(game::GameConfig::InputShoot);
  ASSERT_EQ(Terrain.Requests.size(), 3u);
  Run(0.2);
  Tap(game::GameConfig::InputShoot);
  EXPECT_EQ(Terrain.Requests.size(), 3u);  // still striking: nothing dug
  EXPECT_FLOAT_EQ(Battery(), Role().MaxBattery() - 2.0f);
  Run(0.2);  // 0.35 s after the strike began, the tool is ready again
  Tap(game::GameConfig::InputShoot);
  EXPECT_EQ(Terrain.Requests.size(), 6u);
  EXPECT_FLOAT_EQ(Battery(), Role().MaxBattery() - 3.0f);
}

// Half a unit is less than the one unit a tap costs, so the charge itself kills the player. Both
// the pick-up and the dig have to come after that check, even with an ore in view and ground
// behind it.
TEST_F(ToolControllerTest, ATapThatEmptiesTheBatteryDigsAndPicksUpNothing) {
  AimAtGroundAhead();
  game::OreItem* ore = SpawnOre(game::OreType::Gold, {0.0f, 0.6f, 1.3f});  // in plain sight
  Role().SetBattery(0.5f);
  Tap(game::GameConfig::InputShoot);
  EXPECT_TRUE(Role().IsDeath());
  EXPECT_TRUE(Terrain.Requests.empty());
  EXPECT_EQ(Role().BagCount(), 0);
  EXPECT_TRUE(ore->GetGameObject().ActiveSelf());
}

// A level aim never meets the flat ground, which shows that the battery is charged for hitting
// ground and not for the press.
TEST_F(ToolControllerTest, AnOreInSightIsPickedUpWithoutGroundAndWithoutCharge) {
  Stand(0.0f, 0.0f);
  const glm::vec3 at = Eye() + glm::vec3(0.0f, 0.0f, 2.0f);  // level with the eye, nothing behind
  SpawnOre(game::OreType::Iron, at);
  AimAt(at);
  Tap(game::GameConfig::InputShoot);
  EXPECT_EQ(Role().BagCount(), 1);
  EXPECT_TRUE(Terrain.Requests.empty());
  EXPECT_FLOAT_EQ(Battery(), Role().MaxBattery());
}

TEST_F(ToolControllerTest, AnOreBehindTerrainIsNotPickedUpAndTheLogNamesWhatIsInTheWay) {
  Stand(0.0f, 0.0f);
  const glm::vec3 at = Eye() + glm::vec3(0.0f, 0.0f, 2.5f);
  game::OreItem* ore = SpawnOre(game::OreType::Gold, at);
  Box("RockFace", Eye() + glm::vec3(0.0f, 0.0f, 1.5f), {3.0f, 3.0f, 0.4f});
  AimAt(at);
  Tap(game::GameConfig::InputShoot);
  EXPECT_EQ(Role().BagCount(), 0);
  EXPECT_TRUE(ore->GetGameObject().ActiveSelf());
  EXPECT_EQ(Terrain.Requests.size(), 6u);  // the face in front of it was struck, at the eye and over it
  EXPECT_NE(std::find(LogLines.begin(), LogLines.end(), "Ore pick-up blocked by RockFace"), LogLines.end());
}

TEST_F(ToolControllerTest, AnOreJustBeyondReachIsNotPickedUp) {
  Stand(0.0f, 0.0f);
  const float reach = Dig().Reach();
  // The reach is read from the tool, so the test follows the configured value. The extra half unit
  // allows for the ore's size, as its near side is closer than its centre.
  const glm::vec3 at = Eye() + glm::vec3(0.0f, 0.0f, reach + 0.5f);
  SpawnOre(game::OreType::Stone, at);
  AimAt(at);
  Tap(game::GameConfig::InputShoot);
  EXPECT_EQ(Role().BagCount(), 0);
}

TEST_F(ToolControllerTest, ADrillChargesPerSecondOfGroundContactAndDigsEveryFrame) {
  SetLevel(5);
  ASSERT_TRUE(Dig().IsDrill());
  engine::AudioSource* sound = Dig().m_AudioSource.Get();
  // 800 samples at 8000 Hz last 0.1 s, so the clip has to loop to be still playing after a second.
  // The check after the release then shows that the controller stopped it.
  sound->SetClip(engine::AudioClip::Create("drill", 8000, 1, std::vector<float>(800, 0.1f)));
  sound->SetLoop(true);
  // Ground one unit ahead.
  Stand(0.0f, 0.0f);
  AimAt({0.0f, 0.0f, 1.0f});
  const float cost = Dig().BatteryCost();
  Input().ScriptPress(game::GameConfig::InputShoot);
  Step(60);  // one second
  EXPECT_EQ(Terrain.Requests.size(), 60u);
  // A drill's BatteryCost is a rate per second rather than a price per tap. The 2% margin covers
  // about one frame in sixty.
  EXPECT_NEAR(Battery(), Role().MaxBattery() - cost, cost * 0.02f);
  EXPECT_TRUE(Tools().IsDigSoundPlaying());
  Input().ScriptRelease(game::GameConfig::InputShoot);
  Step();
  EXPECT_FALSE(Tools().IsDigSoundPlaying());
  EXPECT_EQ(Terrain.Requests.size(), 60u);
}

// A drill aims and digs as far as the last pick; one held stretch bites no deeper than its bore
// depth past the face it began on. The face moving away stands for the ground it bores out.
TEST_F(ToolControllerTest, ADrillDigsAsFarAsTheLastPickAndBoresAShortWayInOneHold) {
  SetLevel(4);
  const float pickReach = Dig().Reach();
  SetLevel(5);
  ASSERT_TRUE(Dig().IsDrill());
  EXPECT_GE(Dig().Reach(), pickReach);
  const float bore = Dig().BoreDepth();
  ASSERT_GT(bore, 0.0f);
  // A wall across the aim, a little inside the pick's reach.
  const float eye = Eye().y;
  engine::GameObject* wall = Box("Wall", {0.0f, eye, pickReach - 0.4f + 0.5f}, {6.0f, 6.0f, 1.0f});
  Step();
  Input().ScriptPress(game::GameConfig::InputShoot);
  Step(5);
  EXPECT_EQ(Terrain.Requests.size(), 5u) << "the drill bites at the distance the pick dug at";
  Input().ScriptRelease(game::GameConfig::InputShoot);
  Step();
  // The face recedes while the button stays down: it bites up to the bore depth, then no further.
  auto moveFace = [&](float distance) {
    engine::Engine::Get().Destroy(wall);
    Step();  // nothing in reach for a frame: the stretch goes on while the button is down
    wall = Box("Wall", {0.0f, eye, distance + 0.5f}, {6.0f, 6.0f, 1.0f});
    Terrain.Requests.clear();
    Step(3);
    return Terrain.Requests.size();
  };
  const float start = 1.0f;
  EXPECT_EQ(moveFace(start), 0u);  // the button is up
  Input().ScriptPress(game::GameConfig::InputShoot);
  EXPECT_EQ(moveFace(start), 3u);
  EXPECT_EQ(moveFace(start + bore - 0.1f), 3u);
  EXPECT_EQ(moveFace(start + bore + 0.2f), 0u);
  EXPECT_FALSE(Tools().IsDigSoundPlaying());
  // Let go and hold again: a new stretch from the face where it is now.
  Input().ScriptRelease(game::GameConfig::InputShoot);
  Step();
  Input().ScriptPress(game::GameConfig::InputShoot);
  Terrain.Requests.clear();
  Step(3);
  EXPECT_EQ(Terrain.Requests.size(), 3u);
}

TEST_F(ToolControllerTest, ContinuousDigStrikesWhileHeldAndChargesOnlyTheStrikes) {
  game::HudPanel::Inst().StartContinuousDig();
  AimAtGroundAhead();
  Input().ScriptPress(game::GameConfig::InputShoot);
  Step();  // the press: a tap
  // The press frame and this second end at about 1.02 s, before a fourth strike could fall at 1.05
  // s. Frames held between strikes cost nothing, unlike a fresh tap made mid-strike.
  Run(1.0);
  Input().ScriptRelease(game::GameConfig::InputShoot);
  // Strikes at 0, 0.35 and 0.7 s; the tap of the press frame is charged once more than it digs
  // only when it falls mid-strike, which the first press never does.
  const std::size_t strikes = Terrain.Requests.size() / 3;
  EXPECT_EQ(strikes, 3u);
  EXPECT_FLOAT_EQ(Battery(), Role().MaxBattery() - static_cast<float>(strikes));
}

TEST_F(ToolControllerTest, AutoDigDigsWithAnyItemAtAnyDistanceAndChargesNothing) {
  game::HudPanel::Inst().StartAutoDig();
  Role().SetLampCount(1);
  Stand(0.0f, 0.0f);
  Tap(game::GameConfig::InputLamp);
  ASSERT_EQ(Tools().CurrentTool(), ToolType::Lamp);
  const glm::vec3 far{0.0f, 0.0f, 25.0f};  // far beyond the tool's reach
  SpawnOre(game::OreType::Coal, Eye() + glm::vec3(0.0f, 0.0f, 1.0f));
  AimAt(far);
  Step();
  ASSERT_FALSE(Terrain.Requests.empty());
  // Just the first dig is compared, because the others of a level 1 strike lie further along the
  // aim line.
  EXPECT_NEAR(glm::distance(Terrain.Requests[0].Position, far), 0.0f, 1e-2f);
  EXPECT_FLOAT_EQ(Battery(), Role().MaxBattery());
  EXPECT_EQ(Role().BagCount(), 0);  // auto-dig never picks up
}

TEST_F(ToolControllerTest, TheLampPreviewFollowsTheAimAndAShootPlacesIt) {
  Role().SetLampCount(2);
  Stand(0.0f, 0.0f);
  Tap(game::GameConfig::InputLamp);
  ASSERT_EQ(Tools().CurrentTool(), ToolType::Lamp);
  game::LampObj* preview = Tools().LampPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(preview->IsPlaced);
  const glm::vec3 spot{3.0f, 0.0f, 12.0f};  // beyond the tool's reach: the lamp's aim is unlimited
  AimAt(spot);
  Step();
  EXPECT_NEAR(glm::distance(preview->GetTransform().Position(), spot), 0.0f, 1e-2f);
  Tap(game::GameConfig::InputShoot);
  // The preview object itself becomes the placed lamp, so the pointer taken before the press is
  // still the one to check.
  EXPECT_TRUE(preview->IsPlaced);
  EXPECT_EQ(Tools().CurrentTool(), ToolType::BurrakTool);
  EXPECT_EQ(Role().LampCount(), 1);
  EXPECT_EQ(Sounds("PlaceLamp"), 1);
  EXPECT_TRUE(Terrain.Requests.empty());  // the press placed the lamp, nothing was dug
}

// Aimed at a wall the lamp is shown standing on the floor at its foot; aimed at the sky there is
// nowhere to put it: nothing shows and a press keeps the lamp in hand.
TEST_F(ToolControllerTest, TheLampPreviewStandsOnTheFloorAndNeverHangsInTheAir) {
  Role().SetLampCount(2);
  Stand(0.0f, 0.0f);
  Box("Wall", {0.0f, 2.0f, 3.5f}, {6.0f, 4.0f, 1.0f});  // its face at z = 3
  Tap(game::GameConfig::InputLamp);
  game::LampObj* preview = Tools().LampPreview();
  ASSERT_NE(preview, nullptr);
  AimAt({0.0f, Eye().y, 3.0f});  // straight at the wall, at eye height
  Step();
  const engine::Transform& t = preview->GetTransform();
  EXPECT_TRUE(preview->GetGameObject().ActiveSelf());
  EXPECT_NEAR(t.Position().y, 0.0f, 1e-2f);  // on the floor
  EXPECT_LT(t.Position().z, 3.0f);           // at the wall's foot, out of it
  EXPECT_GT(t.Position().z, 2.5f);
  EXPECT_NEAR(glm::dot(t.Rotation() * glm::vec3(0, 1, 0), glm::vec3(0, 1, 0)), 1.0f, 1e-3f);  // upright

  AimAt(Eye() + glm::vec3(0.0f, 10.0f, -1.0f));  // the sky behind, over the wall's top
  Step();
  EXPECT_FALSE(preview->GetGameObject().ActiveSelf());
  Tap(game::GameConfig::InputShoot);
  EXPECT_FALSE(preview->IsPlaced);
  EXPECT_EQ(Tools().CurrentTool(), ToolType::Lamp);
  EXPECT_EQ(Role().LampCount(), 2);
}

TEST_F(ToolControllerTest, PuttingTheLampAwayLeavesNoLampBehind) {
  Role().SetLampCount(1);
  Stand(0.0f, 0.0f);
  Tap(game::GameConfig::InputLamp);
  engine::Ref<game::LampObj> preview(Tools().LampPreview());
  ASSERT_TRUE(preview);
  Step();
  Tap(game::GameConfig::InputLamp);
  Step();
  EXPECT_FALSE(preview);
  EXPECT_EQ(Tools().CurrentTool(), ToolType::BurrakTool);
  // Holding a preview takes nothing from the count; a lamp is spent when it is placed, so putting
  // it away needs no refund.
  EXPECT_EQ(Role().LampCount(), 1);
}

TEST_F(ToolControllerTest, ShootingAtAPlacedLampRemovesItAndPlacesThePreviewInTheSamePress) {
  Role().SetLampCount(2);
  Stand(0.0f, 0.0f);
  Tap(game::GameConfig::InputLamp);
  AimAt({0.0f, 0.0f, 4.0f});
  Step();
  Tap(game::GameConfig::InputShoot);
  Step();
  // No preview is in hand at this point, so the single lamp found must be the placed one.
  std::vector<game::LampObj*> lamps;
  for (const auto& o : Scene().Objects())
    if (auto* l = o->GetComponent<game::LampObj>()) lamps.push_back(l);
  ASSERT_EQ(lamps.size(), 1u);
  engine::Ref<game::LampObj> placed(lamps[0]);
  Tap(game::GameConfig::InputLamp);
  // A quarter unit above the lamp's origin, so that the aim meets its body and not the ground at
  // its foot.
  AimAt(placed->GetTransform().Position() + glm::vec3(0.0f, 0.25f, 0.0f));
  Step();
  Tap(game::GameConfig::InputShoot);
  Step();
  EXPECT_FALSE(placed);
  EXPECT_EQ(Sounds("DestroyLamp"), 1);
  // The count goes 2, 1, 0 over the two placements. Removing the first lamp gives nothing back, or
  // this would be 1.
  EXPECT_EQ(Role().LampCount(), 0);  // two placed, none given back
  int standing = 0;
  for (const auto& o : Scene().Objects())
    if (auto* l = o->GetComponent<game::LampObj>(); l && l->IsPlaced) ++standing;
  EXPECT_EQ(standing, 1);
}

TEST_F(ToolControllerTest, TheItemButtonsDoNothingWithoutTheItem) {
  Stand(0.0f, 0.0f);
  Tap(game::GameConfig::InputDynamite);
  EXPECT_EQ(Tools().CurrentTool(), ToolType::BurrakTool);
  Tap(game::GameConfig::InputLamp);
  EXPECT_EQ(Tools().CurrentTool(), ToolType::BurrakTool);
  // With both buttons refused, this press goes to the digging tool and must not push an item count
  // below zero.
  Tap(game::GameConfig::InputShoot);
  EXPECT_EQ(Role().DynamiteCount(), 0);
  EXPECT_EQ(Role().LampCount(), 0);
}

TEST_F(ToolControllerTest, AThrowTakesOneChargeAndTheDiggingToolIsBackInTheSameFrame) {
  Role().SetDynamiteCount(1);
  game::HudPanel::Inst().StartContinuousDig();
  AimAtGroundAhead();
  Tap(game::GameConfig::InputDynamite);
  ASSERT_EQ(Tools().CurrentTool(), ToolType::Dynamite);
  EXPECT_TRUE(Tools().m_HandDynamite->ActiveSelf());
  // Pressed and held rather than tapped, so the state is read at the end of the press frame. The
  // throw must come before the digging step in that frame for the tool to be back in time to
  // strike.
  Input().ScriptPress(game::GameConfig::InputShoot);
  Step();
  EXPECT_EQ(Tools().CurrentTool(), ToolType::BurrakTool);
  EXPECT_FALSE(Tools().m_HandDynamite->ActiveSelf());
  EXPECT_EQ(Role().DynamiteCount(), 0);
  EXPECT_EQ(CountEvents("dynamite", "event", "throw"), 1);
  // Held in the same frame, with the perk: the digging tool already struck.
  EXPECT_EQ(Terrain.Requests.size(), 3u);
  Input().ScriptRelease(game::GameConfig::InputShoot);
}

TEST_F(ToolControllerTest, TheShootButtonIsAPointOnlyInThePressFrame) {
  Stand(0.0f, 0.0f);
  // Looks the control up again at each call, so it reads the current size and not one saved before
  // the press.
  auto size = [this] { return Input().FindControl(game::GameConfig::InputShoot)->Area.Size; };
  Step();
  EXPECT_EQ(size(), glm::vec2(game::ShootButtonSize));
  Input().ScriptPress(game::GameConfig::InputShoot);
  Step();
  EXPECT_EQ(size(), glm::vec2(game::ShootButtonPressedSize));
  EXPECT_TRUE(Input().FindControl(game::GameConfig::InputTouchPad)->SwipeIn);
  EXPECT_TRUE(Tools().m_ShootPressMarker->ActiveSelf());
  Step();  // still held
  EXPECT_EQ(size(), glm::vec2(game::ShootButtonSize));
  EXPECT_FALSE(Tools().m_ShootPressMarker->ActiveSelf());
  Input().ScriptRelease(game::GameConfig::InputShoot);
  Step();
  EXPECT_FALSE(Input().FindControl(game::GameConfig::InputTouchPad)->SwipeIn);
}

TEST_F(ToolControllerTest, AStationInReachOffersInteractAndOpensItsPanel) {
  engine::GameObject* desk = Scene().FindObject(game::names::SellDesk);
  const glm::vec3 front = game::StationFront(desk->GetTransform());
  Stand(front.x, front.z);
  AimAt(desk->GetTransform().Position() + glm::vec3(0.0f, 1.2f, 0.0f));
  Step();
  EXPECT_TRUE(Input().FindControl(game::GameConfig::InputInteract)->Visible);
  Tap(game::GameConfig::InputInteract);
  EXPECT_TRUE(game::SellPanel::Inst().IsShown());
  EXPECT_EQ(CountEvents("panel", "name", "SellPanel"), 1);
  // Looking away hides the button again.
  AimAt(front + (front - desk->GetTransform().Position()) * 3.0f + glm::vec3(0.0f, 1.5f, 0.0f));
  Step();
  EXPECT_FALSE(Input().FindControl(game::GameConfig::InputInteract)->Visible);
}

TEST_F(ToolControllerTest, AStationBeyondReachOffersNothing) {
  engine::GameObject* desk = Scene().FindObject(game::names::SellDesk);
  const glm::vec3 front = game::StationFront(desk->GetTransform(), Dig().Reach() + 2.0f);
  Stand(front.x, front.z);
  AimAt(desk->GetTransform().Position() + glm::vec3(0.0f, 1.2f, 0.0f));
  Step();
  EXPECT_FALSE(Input().FindControl(game::GameConfig::InputInteract)->Visible);
  // The button is pressed even though it is hidden, so the panel must stay shut through the reach
  // check and not merely because nothing is shown.
  Tap(game::GameConfig::InputInteract);
  EXPECT_FALSE(game::SellPanel::Inst().IsShown());
}

// The digging tool still exists while a lamp is held, so the upgrade has three things to settle
// within a frame: put the preview away, destroy the level 1 tool and bring the level 2 one into
// the hand, active.
TEST_F(ToolControllerTest, AShovelUpgradeTakesTheDiggingToolInHandAndReplacesTheModel) {
  Role().SetLampCount(1);
  Stand(0.0f, 0.0f);
  Tap(game::GameConfig::InputLamp);
  engine::Ref<game::DigTool> old(Tools().CurrentDigTool());
  Role().UpgradeShovel();
  Step();
  EXPECT_EQ(Tools().CurrentTool(), ToolType::BurrakTool);
  EXPECT_FALSE(old);
  ASSERT_NE(Tools().CurrentDigTool(), nullptr);
  EXPECT_EQ(Tools().CurrentDigTool()->Level(), 2);
  EXPECT_TRUE(Tools().CurrentDigTool()->GetGameObject().ActiveInHierarchy());
  EXPECT_EQ(Tools().LampPreview(), nullptr);
}

}  // namespace
