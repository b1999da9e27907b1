#include "physics_fixture.h"

namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::ForceMode;
using engine::GeometryCollider;
using engine::Rigidbody;
using engine::SphereCollider;
using physics_test::HeightGrid;
using physics_test::PhysicsFixture;

using RigidbodyTest = PhysicsFixture;

// Bullet integrates velocity first, then position: after n steps of dt under gravity g the body
// has fallen g * dt^2 * n (n + 1) / 2.
float Fallen(int steps, float dt = 0.02f, float g = 9.81f) {
  return g * dt * dt * static_cast<float>(steps * (steps + 1)) * 0.5f;
}

TEST_F(RigidbodyTest, FallsUnderGravityAndTakesAVelocityChange) {
  engine::GameObject* charge = Make("charge", {0, 100, 0});
  charge->AddComponent<BoxCollider>(glm::vec3(0.2f));
  auto* body = charge->AddComponent<Rigidbody>();
  body->Mass = 3.0f;
  body->AddForce({5, 0, 0}, ForceMode::VelocityChange);  // before it is in the world: kept
  Steps(50);
  const glm::vec3 p = charge->GetTransform().Position();
  EXPECT_NEAR(p.y, 100.0f - Fallen(50), 1e-2f);
  EXPECT_NEAR(p.x, 5.0f, 1e-3f);  // 5 units per second for one second, whatever the mass
  EXPECT_NEAR(body->Velocity().y, -9.81f, 1e-3f);

  body->AddForce({0, 20, 0}, ForceMode::VelocityChange);
  EXPECT_NEAR(body->Velocity().y, 10.19f, 1e-3f);
  body->AddForce({0, 3, 0}, ForceMode::Impulse);  // 3 kg: one unit per second
  EXPECT_NEAR(body->Velocity().y, 11.19f, 1e-3f);
}

TEST_F(RigidbodyTest, KinematicAndGravityFreeBodiesStayPut) {
  engine::GameObject* a = Make("a", {0, 10, 0});
  a->AddComponent<SphereCollider>();
  a->AddComponent<Rigidbody>()->SetKinematic(true);
  engine::GameObject* b = Make("b", {5, 10, 0});
  b->AddComponent<SphereCollider>();
  b->AddComponent<Rigidbody>()->UseGravity = false;
  Steps(25);
  EXPECT_EQ(a->GetTransform().Position(), glm::vec3(0, 10, 0));
  EXPECT_EQ(b->GetTransform().Position(), glm::vec3(5, 10, 0));
  a->GetComponent<Rigidbody>()->SetKinematic(false);
  Steps(25);
  EXPECT_NEAR(a->GetTransform().Position().y, 10.0f - Fallen(25), 1e-2f);
}

TEST_F(RigidbodyTest, LandsOnGeometryAndStaysOnItAfterATeleport) {
  HeightGrid grid(16.0f, 0.5f, [](float, float) { return 0.0f; });
  Make("terrain", {0, 0, 0})->AddComponent<GeometryCollider>(&grid);
  engine::GameObject* charge = Make("charge", {1, 3, 1});
  charge->AddComponent<BoxCollider>(glm::vec3(0.4f));
  auto* body = charge->AddComponent<Rigidbody>();
  body->FreezeRotation = true;
  Steps(100);
  EXPECT_NEAR(charge->GetTransform().Position().y, 0.2f, 0.03f);
  EXPECT_NEAR(body->Velocity().y, 0.0f, 0.05f);

  // Set from game code: the body jumps there and keeps falling from the new place.
  charge->GetTransform().SetPosition({-3, 5, 2});
  Steps(1);
  EXPECT_NEAR(charge->GetTransform().Position().x, -3.0f, 1e-3f);
  EXPECT_LT(charge->GetTransform().Position().y, 5.0f);
  Steps(100);
  EXPECT_NEAR(charge->GetTransform().Position().y, 0.2f, 0.03f);
}

TEST_F(RigidbodyTest, FastBodyDoesNotPassThroughTheThinSurface) {
  HeightGrid grid(16.0f, 0.5f, [](float, float) { return 0.0f; });
  Make("terrain", {0, 0, 0})->AddComponent<GeometryCollider>(&grid);
  engine::GameObject* box = Make("box", {0, 1, 0});
  box->AddComponent<BoxCollider>(glm::vec3(0.2f));
  engine::GameObject* ball = Make("ball", {3, 1, 3});
  ball->AddComponent<SphereCollider>(0.1f);
  for (engine::GameObject* charge : {box, ball})  // 1.2 units per step, six times its size
    charge->AddComponent<Rigidbody>()->AddForce({0, -60, 0}, ForceMode::VelocityChange);
  Steps(20);
  EXPECT_GT(box->GetTransform().Position().y, 0.0f);
  EXPECT_NEAR(ball->GetTransform().Position().y, 0.1f, 1e-3f);
}

TEST_F(RigidbodyTest, ShapeFollowsTheFirstSolidColliderAndItsCenter) {
  engine::GameObject* o = Make("o", {0, 2, 0});
  o->AddComponent<SphereCollider>(0.5f)->IsTrigger = true;
  auto* box = o->AddComponent<BoxCollider>(glm::vec3(1.0f));
  box->Center = {0, 1, 0};
  o->AddComponent<Rigidbody>();
  Make("floor", {0, -0.5f, 0})->AddComponent<BoxCollider>(glm::vec3(20, 1, 20));
  Steps(100);
  // The box's bottom rests on the floor at 0: its centre at 0.5, the object's origin 1 lower.
  EXPECT_NEAR(o->GetTransform().Position().y, -0.5f, 0.03f);
}

// A still box moved by game code after it was made is met where it now is, and no longer where it was.
TEST_F(RigidbodyTest, LandsOnAStillBoxWhereverItWasPut) {
  engine::GameObject* floor = Make("floor", {0, -0.5f, 0});
  floor->AddComponent<BoxCollider>(glm::vec3(4, 1, 4));
  Steps(3);
  floor->GetTransform().SetPosition({50, -0.5f, 0});
  engine::GameObject* here = Make("here", {50, 2, 0});
  here->AddComponent<SphereCollider>(0.5f);
  here->AddComponent<Rigidbody>();
  engine::GameObject* there = Make("there", {0, 2, 0});
  there->AddComponent<SphereCollider>(0.5f);
  there->AddComponent<Rigidbody>();
  Steps(100);
  EXPECT_NEAR(here->GetTransform().Position().y, 0.5f, 0.03f);
  EXPECT_LT(there->GetTransform().Position().y, -2.0f);
}

// A sphere body comes to rest on top of whatever kind of collider is under it.
TEST_F(RigidbodyTest, SphereRestsOnEveryKindOfCollider) {
  HeightGrid grid(4.0f, 0.5f, [](float x, float z) { return 0.25f * x + 0.1f * z; });
  struct Case {
    const char* name;
    float top;  // of what is under the ball at x = 0, z = 0
  };
  const Case cases[] = {{"surface", 0.0f}, {"box", 0.5f}, {"turned box", 1.0f}, {"sphere", 1.0f}, {"capsule", 0.5f}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const glm::vec3 at(20.0f * static_cast<float>(i), 0.0f, 0.0f);
    engine::GameObject* under = Make(cases[i].name, at);
    switch (i) {
      case 0:
        under->AddComponent<GeometryCollider>(&grid);
        break;
      case 1:
        under->AddComponent<BoxCollider>(glm::vec3(2, 1, 2));
        break;
      case 2:  // standing on an edge, seen from the ball
        under->AddComponent<BoxCollider>(glm::vec3(std::sqrt(2.0f)));
        under->GetTransform().SetEulerAngles({0, 0, 45});
        break;
      case 3:
        under->AddComponent<SphereCollider>(1.0f);
        break;
      case 4:
        under->AddComponent<CapsuleCollider>(0.5f, 3.0f)->Direction = 0;
        break;
    }
    if (i > 0)
      under->GetTransform().SetPosition(at + glm::vec3(0, cases[i].top - (i == 1 ? 0.5f : i == 4 ? 0.5f : 1.0f), 0));
    engine::GameObject* ball = Make("ball", at + glm::vec3(0, 3, 0));
    ball->AddComponent<SphereCollider>(0.12f);
    ball->AddComponent<Rigidbody>();
    Steps(60);
    const glm::vec3 p = ball->GetTransform().Position();
    // On the slope of the surface: its centre 0.12 from the plane, along the plane's normal.
    const float top =
        i == 0 ? 0.25f * p.x + 0.1f * p.z + 0.12f * std::sqrt(1.0f + 0.0625f + 0.01f) : cases[i].top + 0.12f;
    EXPECT_NEAR(p.y, top, 2e-3f);
    EXPECT_NEAR(p.x, at.x, i == 0 ? 0.5f : 1e-3f);  // the slope of the surface carries it a little
    EXPECT_LT(glm::length(ball->GetComponent<Rigidbody>()->Velocity()), i == 0 ? 1.0f : 1e-3f);
    under->SetActive(false);
    ball->SetActive(false);
  }
}

// Thrown along the ground it slides to a stop, rolling as it goes; down a steep slope it slides on,
// keeping to the surface.
TEST_F(RigidbodyTest, ThrownSphereSlidesToAStopOrDownASteepSlope) {
  HeightGrid flat(8.0f, 0.5f, [](float, float) { return 0.0f; });
  Make("flat", {0, 0, 0})->AddComponent<GeometryCollider>(&flat);
  engine::GameObject* ball = Make("ball", {-4, 0.13f, 0});
  ball->AddComponent<SphereCollider>(0.12f);
  auto* body = ball->AddComponent<Rigidbody>();
  body->AddForce({3, 0, 0}, ForceMode::VelocityChange);
  Steps(10);
  EXPECT_NE(ball->GetTransform().Rotation(), glm::quat(1, 0, 0, 0));
  Steps(140);
  // 3 units per second slowed by a friction of 0.25 g stops in 3^2 / (2 * 0.25 * 9.81) = 1.83.
  EXPECT_NEAR(ball->GetTransform().Position().x, -4.0f + 1.83f, 0.1f);
  EXPECT_NEAR(ball->GetTransform().Position().y, 0.12f, 2e-3f);
  EXPECT_LT(glm::length(body->Velocity()), 1e-3f);

  HeightGrid steep(8.0f, 0.5f, [](float x, float) { return x; });  // 45 degrees, down towards -x
  Make("steep", {40, 0, 0})->AddComponent<GeometryCollider>(&steep);
  engine::GameObject* slider = Make("slider", {40, 0.01f + 0.12f * std::sqrt(2.0f), 0});
  slider->AddComponent<SphereCollider>(0.12f);
  slider->AddComponent<Rigidbody>();
  float last = slider->GetTransform().Position().x;
  for (int i = 0; i < 4; ++i) {
    Steps(10);
    const glm::vec3 p = slider->GetTransform().Position();
    EXPECT_LT(p.x, last - 0.01f);
    EXPECT_NEAR(p.y - (p.x - 40.0f), 0.12f * std::sqrt(2.0f), 5e-3f);  // on the slope, not above or in it
    last = p.x;
  }
}

// A box put where a resting sphere body is pushes it out, and the sphere does not sink into it.
TEST_F(RigidbodyTest, SphereIsPushedOutOfABoxMovedIntoIt) {
  Make("floor", {0, -0.5f, 0})->AddComponent<BoxCollider>(glm::vec3(20, 1, 20));
  engine::GameObject* ball = Make("ball", {0, 0.5f, 0});
  ball->AddComponent<SphereCollider>(0.5f);
  ball->AddComponent<Rigidbody>();
  Steps(5);
  engine::GameObject* wall = Make("wall", {-0.8f, 1, 0});
  wall->AddComponent<BoxCollider>(glm::vec3(1, 2, 2));  // its face at x = -0.3, 0.5 into the sphere's side
  Steps(2);
  EXPECT_NEAR(ball->GetTransform().Position().x, 0.2f, 1e-3f);
  EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 1e-3f);
}

}  // namespace
