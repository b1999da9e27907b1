#include <array>
#include <limits>

#include "physics_fixture.h"

namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Collider;
using engine::GeometryCollider;
using engine::LayerBit;
using engine::QueryTriggers;
using engine::SphereCollider;
using engine::Transform;
using physics_test::HeightGrid;
using physics_test::PhysicsFixture;

constexpr float Inf = std::numeric_limits<float>::infinity();

using QueryTest = PhysicsFixture;

TEST_F(QueryTest, RayHitsTheNearestShapeWithPointNormalAndDistance) {
  struct Case {
    const char* Name;
    std::function<void(engine::GameObject&)> Add;
    glm::vec3 Position;
    glm::vec3 Origin;
    glm::vec3 Direction;
    float Distance;
    glm::vec3 Normal;
  };
  const Case cases[] = {
      {"box face",
       [](engine::GameObject& o) { o.AddComponent<BoxCollider>(glm::vec3(2.0f)); },
       {0, 0, 10},
       {0, 0, 0},
       {0, 0, 1},
       9.0f,
       {0, 0, -1}},
      {"sphere",
       [](engine::GameObject& o) { o.AddComponent<SphereCollider>(1.5f); },
       {0, 5, 0},
       {0, 0, 0},
       {0, 1, 0},
       3.5f,
       {0, -1, 0}},
      {"capsule side",
       [](engine::GameObject& o) { o.AddComponent<CapsuleCollider>(0.5f, 3.0f); },
       {4, 0, 0},
       {0, 0.9f, 0},
       {1, 0, 0},
       3.5f,
       {-1, 0, 0}},
      {"capsule cap",
       [](engine::GameObject& o) { o.AddComponent<CapsuleCollider>(0.5f, 3.0f); },
       {0, -6, 0},
       {0, 0, 0},
       {0, -1, 0},
       4.5f,
       {0, 1, 0}},  // the top cap's centre at -5, radius 0.5
      {"unnormalised direction",
       [](engine::GameObject& o) { o.AddComponent<BoxCollider>(glm::vec3(2.0f)); },
       {-10, 0, 0},
       {0, 0, 0},
       {-7, 0, 0},
       9.0f,
       {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    engine::GameObject* o = Make(c.Name, c.Position, 0, "Thing");
    c.Add(*o);
    auto hit = World.Raycast(c.Origin, c.Direction);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->Distance, c.Distance, 1e-4f);
    EXPECT_NEAR(glm::length(hit->Normal - c.Normal), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(hit->Point - (c.Origin + glm::normalize(c.Direction) * c.Distance)), 0.0f, 1e-4f);
    EXPECT_EQ(&hit->Object(), o);
    EXPECT_TRUE(hit->Collider->CompareTag("Thing"));
    Eng.Destroy(o);
    Steps(1);
  }
}

// A hit kept past its collider's end (an ore dug away the frame after it was aimed at) must test
// empty, not point at freed memory or at whatever was made in its place.
TEST_F(QueryTest, AHitKeptPastItsCollidersDestructionIsEmpty) {
  engine::GameObject* ore = Make("ore", {0, 0, 5}, 0, "Ore");
  ore->AddComponent<SphereCollider>(0.5f);
  std::optional<engine::RaycastHit> kept = World.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(kept && kept->Collider);
  Eng.Destroy(ore);
  EXPECT_TRUE(kept->Collider);  // destruction waits for the end of the frame
  Steps(1);
  EXPECT_FALSE(kept->Collider);
  EXPECT_EQ(kept->Collider.Get(), nullptr);

  // Another collider made afterwards, perhaps where the old one lived, is not the kept hit's.
  engine::GameObject* next = Make("next", {0, 0, 5}, 0, "Ore");
  next->AddComponent<SphereCollider>(0.5f);
  Steps(1);
  EXPECT_FALSE(kept->Collider);
  std::optional<engine::RaycastHit> fresh = World.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(fresh && fresh->Collider);
  EXPECT_EQ(&fresh->Object(), next);
}

TEST_F(QueryTest, MaskDistanceAndTriggersDecideWhatARayHits) {
  engine::GameObject* near = Make("near", {0, 0, 5}, 3, "Lamp");
  near->AddComponent<BoxCollider>();
  engine::GameObject* far = Make("far", {0, 0, 50}, 1, "Ground");
  far->AddComponent<BoxCollider>();
  engine::GameObject* volume = Make("volume", {0, 0, 2}, 1, "Magma");
  volume->AddComponent<SphereCollider>(0.5f)->IsTrigger = true;

  auto all = World.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(all);
  EXPECT_EQ(&all->Object(), near);  // the trigger in front is passed through
  auto masked = World.Raycast({0, 0, 0}, {0, 0, 1}, Inf, LayerBit(1));
  ASSERT_TRUE(masked);
  EXPECT_EQ(&masked->Object(), far);
  EXPECT_EQ(masked->Collider->Tag(), "Ground");
  EXPECT_FALSE(World.Raycast({0, 0, 0}, {0, 0, 1}, 40.0f, LayerBit(1)));  // too short
  auto withTriggers = World.Raycast({0, 0, 0}, {0, 0, 1}, Inf, engine::AllLayers, QueryTriggers::Collide);
  ASSERT_TRUE(withTriggers);
  EXPECT_EQ(&withTriggers->Object(), volume);
  EXPECT_NEAR(withTriggers->Distance, 1.5f, 1e-4f);

  // Bad rays hit nothing.
  EXPECT_FALSE(World.Raycast({0, 0, 0}, {0, 0, 0}));
  EXPECT_FALSE(World.Raycast({0, 0, 0}, {0, 0, 1}, -1.0f));
  EXPECT_FALSE(World.Raycast({0, 0, 0}, {0, 0, 1}, std::numeric_limits<float>::quiet_NaN()));
}

TEST_F(QueryTest, RayFromInsideAColliderPassesThroughIt) {
  // The player's own capsule does not stop the downward ray cast from its feet.
  engine::GameObject* player = Make("player", {0, 1, 0});
  player->AddComponent<CapsuleCollider>(0.5f, 2.0f);
  engine::GameObject* floor = Make("floor", {0, -0.5f, 0});
  floor->AddComponent<BoxCollider>(glm::vec3(10, 1, 10));
  auto hit = World.Raycast({0, 1, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->Object(), floor);
  EXPECT_NEAR(hit->Distance, 1.0f, 1e-4f);
}

TEST_F(QueryTest, QueriesSeeTransformsAndActivityAtTheMomentOfTheCall) {
  engine::GameObject* box = Make("box", {0, 0, 5});
  box->AddComponent<BoxCollider>();
  ASSERT_TRUE(World.Raycast({0, 0, 0}, {0, 0, 1}));
  box->GetTransform().SetPosition({0, 10, 5});  // moved by game code, no step in between
  EXPECT_FALSE(World.Raycast({0, 0, 0}, {0, 0, 1}));
  auto up = World.Raycast({0, 10, 0}, {0, 0, 1});
  ASSERT_TRUE(up);
  EXPECT_NEAR(up->Distance, 4.5f, 1e-4f);
  box->GetTransform().SetLocalScale({1, 1, 4});  // scale grows the box
  up = World.Raycast({0, 10, 0}, {0, 0, 1});
  ASSERT_TRUE(up);
  EXPECT_NEAR(up->Distance, 3.0f, 1e-4f);

  box->SetActive(false);
  EXPECT_FALSE(World.Raycast({0, 10, 0}, {0, 0, 1}));
  box->SetActive(true);
  EXPECT_TRUE(World.Raycast({0, 10, 0}, {0, 0, 1}));
  box->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_FALSE(World.Raycast({0, 10, 0}, {0, 0, 1}));
  box->GetComponent<BoxCollider>()->SetEnabled(true);
  Eng.Destroy(box);
  Steps(1);
  EXPECT_FALSE(World.Raycast({0, 10, 0}, {0, 0, 1}));
  EXPECT_EQ(World.ColliderCount(), 0);
}

TEST_F(QueryTest, StillCollidersFollowWhatMovesThemAndAnnouncedShapeChanges) {
  // A box at the end of a chain deeper than any cached chain, under a root that moves.
  engine::GameObject* root = Make("root", {0, 0, 0});
  engine::Transform* at = &root->GetTransform();
  for (int i = 0; i < 10; ++i) at = &Scene->CreateObject("link", at)->GetTransform();
  engine::GameObject* box = Scene->CreateObject("box", at);
  box->GetTransform().SetLocalPosition({0, 0, 5});
  auto* collider = box->AddComponent<BoxCollider>();
  engine::GameObject* spare = Make("spare", {0, 20, 0});
  Steps(3);
  ASSERT_TRUE(World.Raycast({0, 0, 0}, {0, 0, 1}));

  root->GetTransform().SetPosition({0, 10, 0});
  EXPECT_FALSE(World.Raycast({0, 0, 0}, {0, 0, 1}));
  ASSERT_TRUE(World.Raycast({0, 10, 0}, {0, 0, 1}));
  at->SetLocalRotation(Transform::FromEuler({0, 90, 0}));  // a link in the middle turns
  EXPECT_FALSE(World.Raycast({0, 10, 0}, {0, 0, 1}));
  ASSERT_TRUE(World.Raycast({0, 10, 0}, {1, 0, 0}));

  box->SetLayer(3);  // the layer alone changes
  EXPECT_FALSE(World.Raycast({0, 10, 0}, {1, 0, 0}, Inf, LayerBit(0)));
  EXPECT_TRUE(World.Raycast({0, 10, 0}, {1, 0, 0}, Inf, LayerBit(3)));

  // Longer along its own z, which the turned link points along world x: announced, it is seen.
  collider->Size = glm::vec3(1.0f, 1.0f, 6.0f);
  collider->ShapeChanged();
  auto hit = World.Raycast({0, 10, 0}, {1, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->Distance, 2.0f, 1e-4f);

  box->GetTransform().SetParent(&spare->GetTransform(), false);  // keeps its local pose, under another parent
  EXPECT_FALSE(World.Raycast({0, 10, 0}, {1, 0, 0}));
  EXPECT_TRUE(World.Raycast({0, 20, 0}, {0, 0, 1}));
  Steps(1);
  EXPECT_TRUE(World.Raycast({0, 20, 0}, {0, 0, 1}));
}

TEST_F(QueryTest, UnlimitedRayIntoGeometryWalksItsCellsOnly) {
  HeightGrid grid(32.0f, 0.5f, [](float, float) { return 0.0f; });
  engine::GameObject* terrain = Make("terrain", {0, 0, 0}, 0, "Ground");
  terrain->AddComponent<GeometryCollider>(&grid);

  auto down = World.Raycast({3, 100, 2}, {0, -1, 0});
  ASSERT_TRUE(down);
  EXPECT_NEAR(down->Distance, 100.0f, 1e-3f);
  EXPECT_NEAR(down->Normal.y, 1.0f, 1e-4f);
  EXPECT_TRUE(down->Collider->CompareTag("Ground"));
  EXPECT_EQ(grid.CollectCalls, 0);  // no triangles asked for
  EXPECT_EQ(grid.RaycastCalls, 1);

  // Moved and turned upside down: the geometry is asked in its own space.
  terrain->GetTransform().SetPosition({0, -5, 0});
  terrain->GetTransform().SetEulerAngles({180, 0, 0});
  EXPECT_FALSE(World.Raycast({3, 100, 2}, {0, -1, 0}));  // its surface faces down now
  auto fromBelow = World.Raycast({3, -100, 2}, {0, 1, 0});
  ASSERT_TRUE(fromBelow);
  EXPECT_NEAR(fromBelow->Point.y, -5.0f, 1e-3f);
  EXPECT_NEAR(fromBelow->Normal.y, -1.0f, 1e-3f);
  // A nearer box shortens the geometry's walk and wins.
  engine::GameObject* block = Make("block", {3, -20, 2});
  block->AddComponent<BoxCollider>();
  auto blocked = World.Raycast({3, -100, 2}, {0, 1, 0});
  ASSERT_TRUE(blocked);
  EXPECT_EQ(&blocked->Object(), block);
}

TEST_F(QueryTest, OverlapSphereFillsTheBufferUpToItsCapacity) {
  for (int i = 0; i < 40; ++i) {
    const glm::vec3 at(static_cast<float>(i % 8) * 0.5f - 2.0f, 0, static_cast<float>(i / 8) * 0.5f - 1.0f);
    engine::GameObject* o = Make("ore", at, 2);
    o->AddComponent<BoxCollider>(glm::vec3(0.2f));
  }
  std::array<Collider*, 32> buffer{};
  EXPECT_EQ(World.OverlapSphere({0, 0, 0}, 5.0f, buffer), 32);
  std::array<Collider*, 32> again{};
  World.OverlapSphere({0, 0, 0}, 5.0f, again);
  EXPECT_EQ(buffer, again);  // the same 32 every time
  std::array<Collider*, 64> big{};
  EXPECT_EQ(World.OverlapSphere({0, 0, 0}, 5.0f, big), 40);
  EXPECT_EQ(World.OverlapSphere({0, 0, 0}, 5.0f, big, LayerBit(0)), 0);
  EXPECT_EQ(World.OverlapSphere({0, 0, 0}, 5.0f, std::span<Collider*>()), 0);
}

TEST_F(QueryTest, OverlapSphereIsExactAtTheEdges) {
  engine::GameObject* box = Make("box", {0, 0, 0});
  box->AddComponent<BoxCollider>(glm::vec3(2.0f));  // corner at (1, 1, 1), 1.732 from the centre
  engine::GameObject* ball = Make("ball", {10, 0, 0});
  ball->AddComponent<SphereCollider>(1.0f);
  engine::GameObject* rod = Make("rod", {0, 0, -10});
  rod->AddComponent<CapsuleCollider>(0.25f, 4.0f)->Direction = 0;  // along x
  HeightGrid grid(8.0f, 1.0f, [](float, float) { return -20.0f; });
  Make("terrain", {0, 0, 0})->AddComponent<GeometryCollider>(&grid);

  std::array<Collider*, 8> out{};
  struct Case {
    glm::vec3 Center;
    float Radius;
    int Count;
  };
  const Case cases[] = {
      {{2, 2, 2}, 1.70f, 0},                                       // the corner is 1.732 away
      {{2, 2, 2}, 1.76f, 1},        {{0, 0, 0}, 0.1f, 1},          // inside the box
      {{12.05f, 0, 0}, 1.0f, 0},                                   // spheres 2.05 apart, radii 2
      {{11.95f, 0, 0}, 1.0f, 1},    {{1.9f, 0.8f, -10}, 0.5f, 0},  // beyond the capsule's end cap (ends at x = 2)
      {{1.9f, 0.7f, -10}, 0.5f, 1}, {{3, -19.2f, 3}, 0.75f, 0},   {{3, -19.3f, 3}, 0.75f, 1},  // the terrain surface
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Center.x << "," << c.Center.y << "," << c.Center.z << " r" << c.Radius);
    EXPECT_EQ(World.OverlapSphere(c.Center, c.Radius, out), c.Count);
  }
}

}  // namespace
