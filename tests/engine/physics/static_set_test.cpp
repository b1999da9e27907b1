// Static colliders live in the broadphase's static tree from the start: many alike in one spot
// (a save's ores) are all still found by queries, a static collider put somewhere else is found
// there and not where it was, and moving bodies still land on static ones. Static colliders
// destroyed in one frame leave the tree together, a few one by one, a large share by building the
// tree again from the ones that stay: either way the ones that stay are all found and carry bodies,
// and the ones that left are never found again, not even by a query made while they are leaving.
#include <array>
#include <set>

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

// Destroyed with the others; on its way out it asks what is left where an ore destroyed before it was.
struct Probe : engine::Component {
  glm::vec3 Where{0.0f};
  int* Found = nullptr;
  void OnDestroy() override {
    std::array<Collider*, 8> hits{};
    *Found = PhysicsWorld::Get().OverlapSphere(Where, 0.2f, hits);
  }
};

TEST_F(StaticSetTest, StillCollidersDestroyedInOneFrameLeaveTogether) {
  struct Case {
    int Count;
    int Destroyed;  // every k-th stays when most go
  };
  for (const Case c : {Case{200, 3}, Case{3000, 2900}}) {
    SCOPED_TRACE(c.Count);
    std::vector<engine::Ref<engine::GameObject>> ores;
    for (int i = 0; i < c.Count; ++i) {
      ores.emplace_back(Make("ore", {static_cast<float>(i % 60), 0.0f, static_cast<float>(i / 60)}));
      ores.back()->AddComponent<SphereCollider>(0.3f);
    }
    Steps(1);
    std::set<int> gone;
    for (int i = 0; static_cast<int>(gone.size()) < c.Destroyed; ++i) gone.insert((i * 7919) % c.Count);
    int probeFound = -1;
    auto* probe = Make("probe", {0, 50, 0})->AddComponent<Probe>();
    probe->Where = ores[static_cast<std::size_t>(*gone.begin())]->GetTransform().Position();
    probe->Found = &probeFound;
    for (int i : gone) Eng.Destroy(ores[static_cast<std::size_t>(i)].Get());
    Eng.Destroy(&probe->GetGameObject());  // last, after every ore of the frame
    Steps(1);
    EXPECT_EQ(probeFound, 0);

    std::vector<Collider*> found(static_cast<std::size_t>(c.Count) + 10);
    const int left = c.Count - c.Destroyed;
    EXPECT_EQ(PhysicsWorld::Get().OverlapSphere({30, 0, 30}, 100.0f, found), left);
    int misses = 0;
    for (int i = 0; i < c.Count; ++i) {
      const glm::vec3 at = {static_cast<float>(i % 60), 5.0f, static_cast<float>(i / 60)};
      const bool hit = PhysicsWorld::Get().Raycast(at, {0, -1, 0}, 10.0f).has_value();
      if (hit == (gone.count(i) > 0)) ++misses;
    }
    EXPECT_EQ(misses, 0);

    // One that stays still carries a body, and one made now is found.
    int stays = 0;
    while (gone.count(stays)) ++stays;
    const glm::vec3 top = ores[static_cast<std::size_t>(stays)]->GetTransform().Position();
    engine::GameObject* charge = Make("charge", top + glm::vec3(0, 3, 0));
    charge->AddComponent<BoxCollider>(glm::vec3(0.2f));
    charge->AddComponent<Rigidbody>();
    Steps(100);
    EXPECT_NEAR(charge->GetTransform().Position().y, 0.4f, 0.1f);
    Make("late", {200, 0, 200})->AddComponent<SphereCollider>(0.3f);
    EXPECT_TRUE(PhysicsWorld::Get().Raycast({200, 5, 200}, {0, -1, 0}, 10.0f));

    for (engine::Ref<engine::GameObject>& o : ores)
      if (o) Eng.Destroy(o.Get());
    Eng.Destroy(charge);
    Steps(1);
    EXPECT_EQ(PhysicsWorld::Get().OverlapSphere({30, 0, 30}, 100.0f, found), 0);
    EXPECT_EQ(PhysicsWorld::Get().ColliderCount(), 1);  // the late one
    Eng.Destroy(Scene->FindObject("late"));
    Steps(1);
  }
}

}  // namespace
