/*
 * Checks the conversion between Euler angles and quaternions, world and local values under a
 * parent, and the order of children as they come and go. The angle case needs only static
 * functions; the others build a small hierarchy in an empty scene of a real engine. Positions are
 * compared with a tolerance because they pass through float rotations, while indices, names and
 * lookups must match exactly. Reparenting shows at once, but a destroyed child is counted out only
 * after a frame has run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, EulerAnglesRoundTripInDegrees) {
  for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(0, 270, 0), glm::vec3(350, 5, 90), glm::vec3(45, 180, 300)}) {
    // The sum is just a label, different for each input: 60, 270, 445 and 525.
    SCOPED_TRACE(e.x + e.y + e.z);
    glm::quat q = engine::Transform::FromEuler(e);
    glm::quat back = engine::Transform::FromEuler(engine::Transform::ToEuler(q));
    // Other angles may describe the same rotation, and q and -q are the same rotation too, so the
    // test compares the absolute dot product with 1 and not the angles.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f);
  }
  // Yaw 90 turns forward (+z) to +x; pitch 90 turns forward down.
  ExpectNear(engine::Transform::FromEuler({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
  ExpectNear(engine::Transform::FromEuler({90, 0, 0}) * glm::vec3(0, 0, 1), {0, -1, 0});
}

TEST(Transform, WorldValuesFollowTheParentsAndChildrenKeepTheirOrder) {
  engine::ManualClock clock;
  engine::Engine eng(clock);
  eng.RegisterScene("S", [](engine::Scene&) {});
  eng.LoadScene("S");
  engine::GameObject* parent = eng.CreateObject("parent");
  parent->GetTransform().SetPosition({10, 0, 0});
  parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
  parent->GetTransform().SetLocalScale(glm::vec3(2.0f));
  engine::GameObject* a = eng.CreateObject("a", &parent->GetTransform());
  engine::GameObject* b = eng.CreateObject("b", &parent->GetTransform());
  a->GetTransform().SetLocalPosition({0, 0, 1});
  // Scale 2 makes the offset (0, 0, 2), yaw 90 turns it to (2, 0, 0), and the parent's position
  // gives x = 12.
  ExpectNear(a->GetTransform().Position(), {12, 0, 0});
  a->GetTransform().SetPosition({10, 5, 0});
  // The world offset (0, 5, 0) lies on the yaw axis, so only the scale changes it: 5 / 2 = 2.5.
  ExpectNear(a->GetTransform().LocalPosition(), {0, 2.5f, 0});
  EXPECT_EQ(parent->GetTransform().GetChild(0), &a->GetTransform());
  EXPECT_EQ(b->GetTransform().SiblingIndex(), 1);
  // Reparenting keeps the world position.
  b->GetTransform().SetLocalPosition({1, 0, 0});
  // Read before detaching: yaw and scale put b at (10, 0, -2), which differs from its local (1, 0,
  // 0).
  glm::vec3 world = b->GetTransform().Position();
  b->GetTransform().SetParent(nullptr);
  ExpectNear(b->GetTransform().Position(), world);
  EXPECT_EQ(parent->GetTransform().ChildCount(), 1);
  EXPECT_EQ(eng.ActiveScene()->FindObject("parent/a"), a);
}

TEST(Transform, ChildrenLeavingFromAnywhereKeepTheOthersInOrder) {
  engine::ManualClock clock;
  engine::Engine eng(clock);
  eng.RegisterScene("S", [](engine::Scene&) {});
  eng.LoadScene("S");
  engine::GameObject* parent = eng.CreateObject("parent");
  engine::GameObject* other = eng.CreateObject("other");
  std::vector<engine::GameObject*> kids;
  for (const char* name : {"k0", "k1", "k2", "k3", "k4", "k5"})
    kids.push_back(eng.CreateObject(name, &parent->GetTransform()));
  engine::Transform& p = parent->GetTransform();
  // The middle ones leave: one destroyed, one moved to another parent; the last one leaves too.
  eng.Destroy(kids[1]);
  clock.Advance(0.02);
  // Destroy takes effect during a frame, so k1 is out of the list only after this.
  eng.Frame();
  kids[3]->GetTransform().SetParent(&other->GetTransform());
  kids[5]->GetTransform().SetParent(nullptr);
  EXPECT_EQ(p.ChildCount(), 3);
  // k4 began at index 4; k1 and k3 left from before it, so it moves to 2.
  EXPECT_EQ(kids[4]->GetTransform().SiblingIndex(), 2);
  std::vector<std::string> names;
  for (engine::Transform* child : p.Children()) names.push_back(child->Owner().Name());
  EXPECT_EQ(names, (std::vector<std::string>{"k0", "k2", "k4"}));
  EXPECT_EQ(p.GetChild(1), &kids[2]->GetTransform());
  EXPECT_EQ(eng.ActiveScene()->FindObject("parent/k4"), kids[4]);
  // Paths follow the current parent: k3 still exists, but under the other object.
  EXPECT_EQ(eng.ActiveScene()->FindObject("parent/k3"), nullptr);
  // A newcomer goes last, and the scene's list keeps creation order with the destroyed one gone.
  engine::GameObject* late = eng.CreateObject("late", &p);
  EXPECT_EQ(late->GetTransform().SiblingIndex(), 3);
  names.clear();
  for (const auto& o : eng.ActiveScene()->Objects()) names.push_back(o->Name());
  // Moving to another parent does not change an object's place here, so k3 and k5 stay where they
  // were created.
  EXPECT_EQ(names, (std::vector<std::string>{"parent", "other", "k0", "k2", "k3", "k4", "k5", "late"}));
  EXPECT_EQ(eng.ActiveScene()->FindObject("k5"), kids[5]);
}

}  // namespace
