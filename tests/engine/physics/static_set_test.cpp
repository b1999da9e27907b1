// Static colliders live in the broadphase's static tree from the start: many alike in one spot
// (a save's ores) are all still found by queries, a static collider put somewhere else is found
// there and not where it was, and moving bodies still land on static ones.
#include <array>

#include "physics_fixture.h"

namespace {

using engine::BoxCollider;
using engine::Collider;
using engine::PhysicsWorld;
using engine::Rigidbody;
using engine::SphereCollider;
using physics_test::PhysicsFixture;

using StaticSetTest = PhysicsFixture;

TEST_F(StaticSetTest, ManyStaticCollidersInOneSpotAreAllFoundAndABodyStillLandsOnThem) {
  constexpr int Count = 3000;
  for (int i = 0; i < Count; ++i) Make("ore", {0.0f, 0.0f, 0.0f})->AddComponent<SphereCollider>(0.3f);
  std::vector<Collider*> found(Count + 10);
  EXPECT_EQ(PhysicsWorld::Get().OverlapSphere({0, 0, 0}, 0.1f, found), Count);
  EXPECT_TRUE(PhysicsWorld::Get().Raycast({0, 5, 0}, {0, -1, 0}, 10.0f));
  engine::GameObject* charge = Make("charge", {0, 3, 0});
  charge->AddComponent<BoxCollider>(glm::vec3(0.2f));
  charge->AddComponent<Rigidbody>();
  Steps(100);
  EXPECT_NEAR(charge->GetTransform().Position().y, 0.4f, 0.1f);  // resting on the spheres' tops
}

TEST_F(StaticSetTest, AStaticColliderPutSomewhereElseIsFoundThereOnly) {
  engine::GameObject* box = Make("box", {0, 0, 0});
  box->AddComponent<BoxCollider>(glm::vec3(1.0f));
  EXPECT_TRUE(PhysicsWorld::Get().Raycast({0, 5, 0}, {0, -1, 0}, 10.0f));
  box->GetTransform().SetPosition({20, 0, 0});
  EXPECT_FALSE(PhysicsWorld::Get().Raycast({0, 5, 0}, {0, -1, 0}, 10.0f));
  EXPECT_TRUE(PhysicsWorld::Get().Raycast({20, 5, 0}, {0, -1, 0}, 10.0f));
  engine::GameObject* charge = Make("charge", {20, 3, 0});
  charge->AddComponent<BoxCollider>(glm::vec3(0.2f));
  charge->AddComponent<Rigidbody>();
  Steps(100);
  EXPECT_NEAR(charge->GetTransform().Position().y, 0.6f, 0.1f);  // on the box where it went
}

}  // namespace
