#pragma once
// What the physics tests share: an engine on a manual clock with a physics world and a scene to
// put objects in.

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "height_grid.h"

namespace physics_test {

struct PhysicsFixture : ::testing::Test {
  engine::ManualClock Clock;
  engine::Engine Eng{Clock};
  engine::PhysicsWorld World{Eng};
  engine::Scene* Scene = nullptr;

  PhysicsFixture() {
    Eng.RegisterScene("Test", [](engine::Scene&) {});
    Eng.LoadScene("Test");
    Scene = Eng.ActiveScene();
  }

  engine::GameObject* Make(const char* name, glm::vec3 position, int layer = 0, const char* tag = "Untagged") {
    engine::GameObject* o = Scene->CreateObject(name);
    o->GetTransform().SetPosition(position);
    o->SetLayer(layer);
    o->SetTag(tag);
    return o;
  }

  // Runs physics steps (one frame of 0.02 s each).
  void Steps(int count) {
    for (int i = 0; i < count; ++i) {
      Clock.Advance(0.02);
      Eng.Frame();
    }
  }
};

}  // namespace physics_test
