/*
 * Checks that a physics world and its engine can be made and ended in either order, and that a
 * scene going away sends no trigger messages. Each test loads one small scene with a player inside
 * a trigger, runs a frame to get the pair reported, and reads the message total and collider
 * count.
 */
#include <memory>
#include <string>
#include <vector>

#include "physics_fixture.h"

namespace {

using engine::BoxCollider;
using engine::CharacterController;
using engine::Collider;
using engine::Engine;
using engine::ManualClock;
using engine::PhysicsWorld;

// Enters and exits add to one total, so a stray exit shows as a number above 2.
struct Counter : engine::Component {
  int* Messages;
  explicit Counter(int* messages) : Messages(messages) {}
  void OnTriggerEnter(Collider&) override { ++*Messages; }
  void OnTriggerExit(Collider&) override { ++*Messages; }
};

// The trigger reaches 2 units each way from the origin, where the player stands. The counters keep
// the raw pointer, so the int must outlive the scene.
void BuildScene(engine::Scene& s, int* messages) {
  engine::GameObject* box = s.CreateObject("box");
  box->GetTransform().SetPosition({0, 0, 5});
  box->AddComponent<BoxCollider>();
  engine::GameObject* magma = s.CreateObject("magma");
  magma->AddComponent<BoxCollider>(glm::vec3(4.0f))->IsTrigger = true;
  magma->AddComponent<Counter>(messages);
  engine::GameObject* player = s.CreateObject("player");
  player->AddComponent<CharacterController>();
  player->AddComponent<Counter>(messages);
}

TEST(PhysicsWorldLifetime, AWorldMadeAfterTheSceneTakesItsColliders) {
  int messages = 0;
  ManualClock clock;
  Engine eng(clock);
  eng.RegisterScene("S", [&messages](engine::Scene& s) { BuildScene(s, &messages); });
  eng.LoadScene("S");
  PhysicsWorld world(eng);
  EXPECT_EQ(world.ColliderCount(), 3);
  EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, engine::AllLayers));
  clock.Advance(0.02);
  eng.Frame();
  EXPECT_EQ(messages, 2);  // the player starts inside the volume
}

// Held by pointers so that the engine can end first; the locals of the other tests end in reverse
// order, world before engine.
TEST(PhysicsWorldLifetime, EngineAndWorldMayEndInEitherOrder) {
  int messages = 0;
  ManualClock clock;
  auto eng = std::make_unique<Engine>(clock);
  eng->RegisterScene("S", [&messages](engine::Scene& s) { BuildScene(s, &messages); });
  auto world = std::make_unique<PhysicsWorld>(*eng);
  eng->LoadScene("S");
  clock.Advance(0.02);
  eng->Frame();
  ASSERT_EQ(messages, 2);
  eng.reset();  // the scene goes first; its objects get no exits
  EXPECT_EQ(messages, 2);
  EXPECT_EQ(world->ColliderCount(), 0);
  world.reset();
}

TEST(PhysicsWorldLifetime, NoMessagesWhileASceneUnloads) {
  int messages = 0;
  ManualClock clock;
  Engine eng(clock);
  PhysicsWorld world(eng);
  eng.RegisterScene("S", [&messages](engine::Scene& s) { BuildScene(s, &messages); });
  eng.RegisterScene("Other", [](engine::Scene&) {});
  eng.LoadScene("S");
  clock.Advance(0.02);
  eng.Frame();
  ASSERT_EQ(messages, 2);
  // The switch takes several frames, hence the loop; an exit on both sides would make the total 4.
  auto load = eng.LoadSceneAsync("Other");
  while (!load->IsDone()) {
    clock.Advance(0.02);
    eng.Frame();
  }
  EXPECT_EQ(messages, 2);
  EXPECT_EQ(world.ColliderCount(), 0);
}

}  // namespace
