#include <string>
#include <vector>

#include "physics_fixture.h"

namespace {

using engine::BoxCollider;
using engine::CharacterController;
using engine::Collider;
using engine::Rigidbody;
using engine::SphereCollider;
using physics_test::PhysicsFixture;

// Writes "<own object> enter <other object>" for every trigger message it gets.
struct Listener : engine::Component {
  std::vector<std::string>* Journal;
  explicit Listener(std::vector<std::string>* journal) : Journal(journal) {}
  void OnTriggerEnter(Collider& other) override {
    Journal->push_back(GetGameObject().Name() + " enter " + other.GetGameObject().Name());
  }
  void OnTriggerExit(Collider& other) override {
    Journal->push_back(GetGameObject().Name() + " exit " + other.GetGameObject().Name());
  }
};

struct TriggerTest : PhysicsFixture {
  std::vector<std::string> Journal;

  engine::GameObject* Volume(const char* name, glm::vec3 position, glm::vec3 size) {
    engine::GameObject* o = Make(name, position, 4, "Magma");
    o->AddComponent<BoxCollider>(size)->IsTrigger = true;
    o->AddComponent<Listener>(&Journal);
    return o;
  }
  engine::GameObject* Walker(glm::vec3 position) {
    engine::GameObject* o = Make("player", position);
    o->AddComponent<CharacterController>();
    o->AddComponent<Listener>(&Journal);
    return o;
  }
};

TEST_F(TriggerTest, EnterAndExitOnceEachOnBothObjects) {
  Volume("magma", {0, 1, 5}, {2, 2, 2});
  engine::GameObject* player = Walker({0, 1, 0});
  auto* cc = player->GetComponent<CharacterController>();
  // Walk through the volume in 0.25 steps, one physics step each.
  for (int i = 0; i < 40; ++i) {
    cc->Move({0, 0, 0.25f});
    Steps(1);
  }
  // Each pair's messages go out in the order its colliders joined the world: the volume first.
  EXPECT_EQ(Journal, (std::vector<std::string>{"magma enter player", "player enter magma", "magma exit player",
                                               "player exit magma"}));
}

TEST_F(TriggerTest, TwoOverlappingVolumesEachReportTheirOwnPair) {
  Volume("a", {0, 1, 0}, {4, 4, 4});
  Volume("b", {1, 1, 0}, {4, 4, 4});
  engine::GameObject* player = Walker({0.5f, 1, 0});
  Steps(1);
  EXPECT_EQ(std::count(Journal.begin(), Journal.end(), "player enter a"), 1);
  EXPECT_EQ(std::count(Journal.begin(), Journal.end(), "player enter b"), 1);
  Journal.clear();
  player->GetComponent<CharacterController>()->Move({3.0f, 0, 0});  // to x = 3.5: out of a, still in b
  Steps(1);
  EXPECT_EQ(Journal, (std::vector<std::string>{"a exit player", "player exit a"}));
}

TEST_F(TriggerTest, DisablingOrDestroyingWhileInsideSendsTheExitAtOnce) {
  engine::GameObject* magma = Volume("magma", {0, 1, 0}, {4, 4, 4});
  engine::GameObject* player = Walker({0, 1, 0});
  Steps(1);
  ASSERT_EQ(Journal.size(), 2u);
  Journal.clear();

  player->SetActive(false);  // both sides hear of it, without a step
  EXPECT_EQ(Journal, (std::vector<std::string>{"magma exit player", "player exit magma"}));
  Journal.clear();
  player->SetActive(true);
  Steps(1);
  EXPECT_EQ(Journal.size(), 2u);  // entered again
  Journal.clear();

  magma->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_EQ(Journal, (std::vector<std::string>{"magma exit player", "player exit magma"}));
  Journal.clear();
  magma->GetComponent<BoxCollider>()->SetEnabled(true);
  Steps(1);
  Journal.clear();

  Eng.Destroy(magma);  // the destroyed side gets nothing; the player hears it left
  Steps(1);
  EXPECT_EQ(Journal, (std::vector<std::string>{"player exit magma"}));
  Journal.clear();
  Steps(5);
  EXPECT_TRUE(Journal.empty());
}

TEST_F(TriggerTest, StaticThingsAndIgnoredLayersReportNothing) {
  Volume("magma", {0, 0, 0}, {4, 4, 4});
  engine::GameObject* rock = Make("rock", {0, 0, 0});
  rock->AddComponent<BoxCollider>();
  rock->AddComponent<Listener>(&Journal);
  engine::GameObject* player = Walker({0, 0, 0});
  player->SetLayer(9);
  World.IgnoreLayerCollision(9, 4);
  Steps(3);
  EXPECT_TRUE(Journal.empty());
  World.IgnoreLayerCollision(9, 4, false);
  Steps(1);
  EXPECT_EQ(Journal.size(), 2u);
}

TEST_F(TriggerTest, BodiesEnterTriggersWithTheirOwnShape) {
  // Spheres 2.05 apart with radii adding to 2 do not touch; 1.95 apart they do.
  engine::GameObject* zone = Make("zone", {0, 0, 0});
  zone->AddComponent<SphereCollider>(1.0f)->IsTrigger = true;
  zone->AddComponent<Listener>(&Journal);
  engine::GameObject* ball = Make("ball", {2.05f, 0, 0});
  ball->AddComponent<SphereCollider>(1.0f);
  ball->AddComponent<Rigidbody>()->UseGravity = false;
  Steps(2);
  EXPECT_TRUE(Journal.empty());
  ball->GetTransform().SetPosition({1.95f, 0, 0});
  Steps(1);
  EXPECT_EQ(Journal, (std::vector<std::string>{"zone enter ball"}));

  // A box body against a box trigger: corners and faces decided by the shapes, not their boxes.
  Journal.clear();
  engine::GameObject* crate = Make("crate", {10, 0, 0});
  crate->AddComponent<BoxCollider>(glm::vec3(1.0f));
  crate->AddComponent<Rigidbody>()->SetKinematic(true);
  // The gate's vertical edge points at the crate's face (at x = 10.5), 0.7071 from its centre.
  engine::GameObject* gate = Make("gate", {10.5f + 0.7071f + 0.03f, 0, 0});
  gate->AddComponent<BoxCollider>(glm::vec3(1.0f))->IsTrigger = true;
  gate->GetTransform().SetEulerAngles({0, 45, 0});
  gate->AddComponent<Listener>(&Journal);
  Steps(1);
  EXPECT_TRUE(Journal.empty());  // 0.03 apart
  gate->GetTransform().SetPosition({10.5f + 0.7071f - 0.03f, 0, 0});
  Steps(1);
  EXPECT_EQ(Journal, (std::vector<std::string>{"gate enter crate"}));  // 0.03 into it
}

}  // namespace
