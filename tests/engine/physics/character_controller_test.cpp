#include <cmath>
#include <vector>

#include "physics_fixture.h"

namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::CharacterController;
using engine::CollisionFlags;
using engine::GeometryCollider;
using engine::HasFlag;
using engine::SphereCollider;
using physics_test::HeightGrid;
using physics_test::PhysicsFixture;

constexpr float Dt = 0.02f;
constexpr float Skin = 0.02f;  // the controller's default gap

// The player's capsule: 2 high, radius 0.5, origin at its centre; the floor under it is at 0.
struct ControllerTest : PhysicsFixture {
  HeightGrid Flat{24.0f, 0.5f, [](float, float) { return 0.0f; }};
  float FallSpeed = 0.0f;

  CharacterController* Player(glm::vec3 position) {
    engine::GameObject* o = Make("player", position, 8);
    return o->AddComponent<CharacterController>();
  }
  void Ground() { Make("terrain", {0, 0, 0}, 0, "Ground")->AddComponent<GeometryCollider>(&Flat); }

  // One step the way the movement code makes it: gravity only while airborne, stopped on landing.
  CollisionFlags Step(CharacterController& cc, glm::vec3 horizontalVelocity) {
    if (cc.IsGrounded())
      FallSpeed = 0.0f;
    else
      FallSpeed -= 9.81f * Dt;
    return cc.Move(glm::vec3(horizontalVelocity.x, FallSpeed, horizontalVelocity.z) * Dt);
  }
  void Walk(CharacterController& cc, glm::vec3 velocity, int steps) {
    for (int i = 0; i < steps; ++i) Step(cc, velocity);
  }
  static glm::vec3 Pos(const CharacterController& cc) { return cc.GetTransform().Position(); }
};

TEST_F(ControllerTest, LandsOnFlatGeometryAndWalksOnIt) {
  Ground();
  CharacterController* cc = Player({0, 3, 0});
  EXPECT_FALSE(cc->IsGrounded());
  Walk(*cc, {}, 60);
  ASSERT_TRUE(cc->IsGrounded());
  EXPECT_NEAR(Pos(*cc).y, 1.0f + Skin, 2e-3f);
  // Walking at 5 units per second for one second: grounded on every step, at the same height.
  for (int i = 0; i < 50; ++i) {
    const CollisionFlags flags = Step(*cc, {5, 0, 0});
    EXPECT_TRUE(HasFlag(flags, CollisionFlags::Below)) << "step " << i;
    EXPECT_NEAR(Pos(*cc).y, 1.0f + Skin, 2e-3f) << "step " << i;
  }
  EXPECT_NEAR(Pos(*cc).x, 5.0f, 1e-3f);
  // Standing still stays grounded, with no motion at all.
  EXPECT_TRUE(HasFlag(cc->Move({0, 0, 0}), CollisionFlags::Below));
  EXPECT_TRUE(HasFlag(cc->Move({0, 0, 0}), CollisionFlags::Below));
}

TEST_F(ControllerTest, ClimbsStepsUpToTheStepOffset) {
  struct Case {
    float Height;
    bool Climbs;
  };
  const Case cases[] = {{0.1f, true}, {0.25f, true}, {0.29f, true}, {0.35f, false}, {0.6f, false}};
  float z = -18.0f;
  Ground();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.Height);
    // A block from x = 1 to 5 in front of a player standing at x = 0.
    Make("block", {3, c.Height * 0.5f, z})->AddComponent<BoxCollider>(glm::vec3(4, c.Height, 3));
    CharacterController* cc = Player({0, 1.0f + Skin, z});
    FallSpeed = 0.0f;
    Walk(*cc, {}, 5);
    ASSERT_TRUE(cc->IsGrounded());
    Walk(*cc, {5, 0, 0}, 30);  // 3 units
    if (c.Climbs) {
      EXPECT_NEAR(Pos(*cc).x, 3.0f, 1e-2f);
      EXPECT_NEAR(Pos(*cc).y, 1.0f + c.Height + Skin, 5e-3f);
    } else {
      // Held at its face, or at its top edge by the round bottom of the capsule.
      EXPECT_LT(Pos(*cc).x, 0.52f);
      EXPECT_GT(Pos(*cc).x, 0.47f);
      EXPECT_NEAR(Pos(*cc).y, 1.0f + Skin, 5e-3f);
    }
    EXPECT_TRUE(cc->IsGrounded());
    z += 7.0f;
  }
}

TEST_F(ControllerTest, WalksUpGentleSlopesButNotSteepOnes) {
  // Ground rising from x = 1 at the given angle, flat at 0 before it.
  struct Case {
    float Degrees;
    bool Climbs;
  };
  for (const Case c : {Case{30.0f, true}, Case{50.0f, false}, Case{60.0f, false}}) {
    SCOPED_TRACE(testing::Message() << c.Degrees << " degrees");
    const float rise = std::tan(glm::radians(c.Degrees));
    HeightGrid hill(12.0f, 0.25f, [rise](float x, float) { return std::max(0.0f, x - 1.0f) * rise; });
    engine::GameObject* terrain = Make("hill", {0, 0, 0});
    terrain->AddComponent<GeometryCollider>(&hill);
    CharacterController* cc = Player({0, 1.0f + Skin, 0});
    FallSpeed = 0.0f;
    Walk(*cc, {}, 5);
    Walk(*cc, {5, 0, 0}, 60);  // 6 units of trying
    if (c.Climbs) {
      EXPECT_GT(Pos(*cc).x, 4.0f);
      // Standing on the slope: the bottom of the capsule rests on it (the sphere touches uphill of x).
      EXPECT_GT(Pos(*cc).y, 1.0f + (Pos(*cc).x - 1.0f) * rise - 0.1f);
      EXPECT_TRUE(cc->IsGrounded());
      // And back down without leaving the ground: no hop at each step.
      for (int i = 0; i < 40; ++i) {
        Step(*cc, {-5, 0, 0});
        EXPECT_TRUE(cc->IsGrounded()) << "down step " << i;
      }
    } else {
      EXPECT_LT(Pos(*cc).x, 1.5f);
      EXPECT_LT(Pos(*cc).y, 1.0f + 0.35f);  // at most the step offset up the foot of it
    }
    Eng.Destroy(terrain);
    Eng.Destroy(&cc->GetGameObject());
    Steps(1);
  }
}

TEST_F(ControllerTest, StepsDownLowLedgesAndFallsOffHighOnes) {
  Ground();
  struct Case {
    float Height;
    bool StaysGrounded;
  };
  float z = -10.0f;
  for (const Case c : {Case{0.2f, true}, Case{1.0f, false}}) {
    SCOPED_TRACE(testing::Message() << "ledge " << c.Height);
    // A platform ending at x = 1; the player walks off its edge.
    Make("platform", {-2, c.Height * 0.5f, z})->AddComponent<BoxCollider>(glm::vec3(6, c.Height, 3));
    CharacterController* cc = Player({0, 1.0f + c.Height + Skin, z});
    FallSpeed = 0.0f;
    Walk(*cc, {}, 3);
    ASSERT_TRUE(cc->IsGrounded());
    bool left = false;
    for (int i = 0; i < 30; ++i) left = left || !HasFlag(Step(*cc, {5, 0, 0}), CollisionFlags::Below);
    EXPECT_EQ(left, !c.StaysGrounded);
    Walk(*cc, {}, 50);
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_NEAR(Pos(*cc).y, 1.0f + Skin, 5e-3f);  // on the floor in the end
    z += 6.0f;
  }
}

TEST_F(ControllerTest, SlidesDownGroundTooSteepToStandOn) {
  const float rise = std::tan(glm::radians(60.0f));
  HeightGrid hill(12.0f, 0.25f, [rise](float x, float) { return std::max(0.0f, x - 1.0f) * rise; });
  Make("hill", {0, 0, 0})->AddComponent<GeometryCollider>(&hill);
  CharacterController* cc = Player({4, 8, 0});  // above the slope
  float lowest = 1e9f;
  int groundedSteps = 0;
  for (int i = 0; i < 150; ++i) {
    Step(*cc, {});
    groundedSteps += cc->IsGrounded() ? 1 : 0;
    lowest = std::min(lowest, Pos(*cc).y);
  }
  EXPECT_LT(Pos(*cc).x, 1.5f);  // slid down to the flat part
  EXPECT_NEAR(Pos(*cc).y, 1.0f + Skin, 0.05f);
  EXPECT_TRUE(cc->IsGrounded());
  EXPECT_LT(groundedSteps, 150);
}

TEST_F(ControllerTest, SlidesAlongAWall) {
  Ground();
  // A wall whose face is at x = 2, long in z.
  Make("wall", {2.5f, 2, 0})->AddComponent<BoxCollider>(glm::vec3(1, 4, 20));
  CharacterController* cc = Player({0, 1.0f + Skin, 0});
  Walk(*cc, {}, 2);
  CollisionFlags seen = CollisionFlags::None;
  for (int i = 0; i < 50; ++i) seen = seen | Step(*cc, {4, 0, 4});  // 4 units diagonally
  EXPECT_TRUE(HasFlag(seen, CollisionFlags::Sides));
  EXPECT_NEAR(Pos(*cc).x, 2.0f - 0.5f - Skin, 5e-3f);
  EXPECT_NEAR(Pos(*cc).z, 4.0f, 1e-2f);  // the motion along the wall is kept
  EXPECT_TRUE(cc->IsGrounded());

  // Into a corner: it stops there.
  Make("wall2", {0, 2, 6.5f})->AddComponent<BoxCollider>(glm::vec3(10, 4, 1));
  Walk(*cc, {4, 0, 4}, 50);
  EXPECT_NEAR(Pos(*cc).x, 2.0f - 0.5f - Skin, 5e-3f);
  EXPECT_NEAR(Pos(*cc).z, 6.0f - 0.5f - Skin, 5e-3f);
}

TEST_F(ControllerTest, StopsUnderACeiling) {
  Ground();
  Make("ceiling", {0, 3.5f, 0})->AddComponent<BoxCollider>(glm::vec3(10, 1, 10));  // bottom at 3
  CharacterController* cc = Player({0, 1.0f + Skin, 0});
  Walk(*cc, {}, 2);
  const CollisionFlags flags = cc->Move({0, 1.5f, 0});
  EXPECT_TRUE(HasFlag(flags, CollisionFlags::Above));
  EXPECT_FALSE(HasFlag(flags, CollisionFlags::Below));
  EXPECT_NEAR(Pos(*cc).y, 3.0f - 1.0f - Skin, 5e-3f);
  // A step up is not taken under a ceiling it does not fit under, and walking still works.
  Walk(*cc, {3, 0, 0}, 40);
  EXPECT_TRUE(cc->IsGrounded());
  EXPECT_NEAR(Pos(*cc).x, 2.4f, 0.05f);
}

// Walking down a dug ramp into its tunnel: where the tunnel's roof begins, a step up would lift the
// head into the roof's edge, while walking on without the step fits under it. The walk goes on
// down, and back up and out again.
TEST_F(ControllerTest, WalksDownARampUnderTheLipOfItsTunnelAndBackUp) {
  const float slope = std::tan(glm::radians(30.0f));
  HeightGrid ramp(12.0f, 0.5f, [slope](float x, float) { return x < 0.0f ? 0.0f : -slope * x; });
  Make("ramp", {0, 0, 0}, 0, "Ground")->AddComponent<GeometryCollider>(&ramp);
  // The roof from x = 2 on, at 1.2: the capsule walking down the slope passes its edge 0.15 clear,
  // less than the step offset of 0.3.
  HeightGrid sheet(4.0f, 0.5f, [](float, float) { return 0.0f; });
  Make("roof", {6, 1.2f, 0}, 0, "Ground")->AddComponent<GeometryCollider>(&sheet);
  CharacterController* cc = Player({-2, 1.0f + Skin, 0});
  Walk(*cc, {}, 2);
  ASSERT_TRUE(cc->IsGrounded());
  Walk(*cc, {3, 0, 0}, 100);  // 6 units down and in
  EXPECT_NEAR(Pos(*cc).x, 4.0f, 0.1f);
  EXPECT_TRUE(cc->IsGrounded());
  EXPECT_LT(Pos(*cc).y + 1.0f, 1.2f);  // under the roof, not through it
  Walk(*cc, {-3, 0, 0}, 100);          // and back out
  EXPECT_NEAR(Pos(*cc).x, -2.0f, 0.1f);
  EXPECT_NEAR(Pos(*cc).y, 1.0f + Skin, 5e-3f);
}

// A dug stair's risers are not upright: the surface between two treads leans at 50-70 degrees,
// steeper than the slope limit. Each step is lower than the step offset, so the stair is climbed.
TEST_F(ControllerTest, ClimbsAStairWhoseRisersLeanSteeperThanTheSlopeLimit) {
  for (float run : {0.1f, 0.15f, 0.2f}) {  // each riser's depth: 68, 59 and 51 degrees
    SCOPED_TRACE(run);
    HeightGrid stair(4.0f, 0.05f, [run](float x, float) {
      if (x < -2.0f) return 0.0f;
      const float u = (x + 2.0f) / 0.7f;  // a tread and a riser every 0.7
      const float k = std::floor(u);
      return 0.25f * k + 0.25f * std::clamp(((u - k) * 0.7f - 0.3f) / run, 0.0f, 1.0f);
    });
    engine::GameObject* ground = Make("stair", {0, 0, 0}, 0, "Ground");
    ground->AddComponent<GeometryCollider>(&stair);
    CharacterController* cc = Player({-3, 1.0f + Skin, 0});
    Walk(*cc, {}, 2);
    Walk(*cc, {3, 0, 0}, 60);  // up to x = 0.6, on the fourth tread
    EXPECT_NEAR(Pos(*cc).x, 0.6f, 0.05f);
    EXPECT_NEAR(Pos(*cc).y, 1.0f + 4 * 0.25f + Skin, 5e-3f);
    EXPECT_TRUE(cc->IsGrounded());
    ground->SetActive(false);
    cc->GetGameObject().SetActive(false);
  }
}

// Walked into a ball, a lying capsule or a box turned corner first, the capsule stops at its side
// and never goes into it; on top of each it stands.
TEST_F(ControllerTest, StopsAtAndStandsOnBallsCapsulesAndTurnedBoxes) {
  Ground();
  struct Case {
    const char* name;
    float side;  // nearest x of the thing, facing the walk
  };
  const Case cases[] = {{"ball", 2.5f}, {"capsule", 2.5f}, {"turned box", 3.0f - std::sqrt(0.5f)}};
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(cases[kind].name);
    engine::GameObject* thing = Make("thing", {3, 0.5f, 0});
    if (kind == 0) {
      thing->AddComponent<SphereCollider>(0.5f);
    } else if (kind == 1) {
      thing->AddComponent<CapsuleCollider>(0.5f, 3.0f)->Direction = 2;  // lying along z
    } else {
      thing->AddComponent<BoxCollider>(glm::vec3(1.0f));
      thing->GetTransform().SetEulerAngles({0, 45, 0});
    }
    CharacterController* cc = Player({0, 1.0f + Skin, 0});
    Walk(*cc, {}, 2);
    const float stop = cases[kind].side - 0.5f - Skin;
    for (int i = 0; i < 50; ++i) {
      Step(*cc, {3, 0, 0});
      EXPECT_LE(Pos(*cc).x, stop + 2e-3f) << "step " << i;
    }
    EXPECT_NEAR(Pos(*cc).x, stop, 0.01f);
    EXPECT_TRUE(cc->IsGrounded());
    // Put on top of it, it stands there.
    cc->GetTransform().SetPosition({3, 2.2f, 0});
    Walk(*cc, {}, 30);
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_NEAR(Pos(*cc).y, 2.0f + Skin, 5e-3f);
    thing->SetActive(false);
    cc->GetGameObject().SetActive(false);
  }
}

TEST_F(ControllerTest, DisabledDoesNothingCollidesWithNothingAndCanBeTeleported) {
  Ground();
  CharacterController* cc = Player({0, 1.0f + Skin, 0});
  Walk(*cc, {}, 2);
  ASSERT_TRUE(World.Raycast({-5, 1, 0}, {1, 0, 0}));  // rays hit the capsule

  const glm::vec3 before = Pos(*cc);
  cc->SetEnabled(false);
  EXPECT_EQ(cc->Move({1, 0, 0}), CollisionFlags::None);
  EXPECT_EQ(Pos(*cc), before);
  EXPECT_FALSE(cc->IsGrounded());
  EXPECT_FALSE(World.Raycast({-5, 1, 0}, {1, 0, 0}));
  // Another controller walks through where it stands.
  CharacterController* other = Player({-3, 1.0f + Skin, 0});
  other->GetGameObject().SetName("other");
  for (int i = 0; i < 30; ++i) other->Move({0.2f, 0, 0});
  EXPECT_NEAR(Pos(*other).x, 3.0f, 1e-3f);

  // Teleport while disabled, then carry on from there.
  cc->GetTransform().SetPosition({10, 5, 10});
  cc->SetEnabled(true);
  FallSpeed = 0.0f;
  Walk(*cc, {}, 80);
  EXPECT_TRUE(cc->IsGrounded());
  EXPECT_NEAR(Pos(*cc).x, 10.0f, 1e-4f);
  EXPECT_NEAR(Pos(*cc).y, 1.0f + Skin, 2e-3f);
}

TEST_F(ControllerTest, IgnoresCollidersItCarries) {
  Ground();
  CharacterController* cc = Player({0, 1.0f + Skin, 0});
  // A tool held in front of the camera, with its own collider, overlapping the capsule.
  engine::GameObject* tool = Scene->CreateObject("tool", &cc->GetTransform());
  tool->GetTransform().SetLocalPosition({0.3f, 0.6f, 0.4f});
  tool->AddComponent<BoxCollider>(glm::vec3(0.2f, 0.2f, 0.6f));
  Walk(*cc, {}, 2);
  Walk(*cc, {0, 0, 5}, 50);
  EXPECT_NEAR(Pos(*cc).z, 5.0f, 1e-3f);
  EXPECT_NEAR(Pos(*cc).x, 0.0f, 1e-4f);
  EXPECT_TRUE(cc->IsGrounded());
}

TEST_F(ControllerTest, PushedOutOfWhatMovedIntoIt) {
  Ground();
  CharacterController* cc = Player({0, 1.0f + Skin, 0});
  Walk(*cc, {}, 2);
  // A crate dropped so that it overlaps the capsule's side by 0.2.
  Make("crate", {0.8f, 0.5f, 0})->AddComponent<BoxCollider>(glm::vec3(1.0f));
  cc->Move({0, 0, 0});
  EXPECT_NEAR(Pos(*cc).x, 0.3f - 0.5f - Skin, 5e-3f);
  EXPECT_TRUE(cc->IsGrounded());
}

TEST_F(ControllerTest, SameInputsGiveTheSameResult) {
  auto run = [this]() {
    HeightGrid hills(16.0f, 0.5f, [](float x, float z) { return 0.6f * std::sin(x * 0.7f) * std::cos(z * 0.5f); });
    engine::GameObject* terrain = Make("hills", {0, 0, 0});
    terrain->AddComponent<GeometryCollider>(&hills);
    engine::GameObject* rock = Make("rock", {3, 0.5f, 2});
    rock->AddComponent<BoxCollider>(glm::vec3(1.0f, 2.0f, 1.0f));
    CharacterController* cc = Player({-4, 3, -3});
    FallSpeed = 0.0f;
    std::vector<glm::vec3> path;
    for (int i = 0; i < 300; ++i) {
      const float a = static_cast<float>(i) * 0.03f;
      Step(*cc, {5.0f * std::cos(a), 0, 5.0f * std::sin(a * 0.7f)});
      path.push_back(Pos(*cc));
    }
    Eng.Destroy(terrain);
    Eng.Destroy(rock);
    Eng.Destroy(&cc->GetGameObject());
    Steps(1);
    return path;
  };
  const std::vector<glm::vec3> first = run();
  const std::vector<glm::vec3> second = run();
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "step " << i;
}

}  // namespace
