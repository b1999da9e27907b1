#include "physics_fixture.h"

namespace {

using engine::BoxCollider;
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
  engine::GameObject* charge = Make("charge", {0, 1, 0});
  charge->AddComponent<BoxCollider>(glm::vec3(0.2f));
  auto* body = charge->AddComponent<Rigidbody>();
  body->AddForce({0, -60, 0}, ForceMode::VelocityChange);  // 1.2 units per step, six times its size
  Steps(20);
  EXPECT_GT(charge->GetTransform().Position().y, 0.0f);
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

}  // namespace
