#pragma once
// The inside of PhysicsWorld: one proxy per collider and per body, the Bullet world that holds
// their collision objects, the layer matrix and the trigger pairs. Private to engine/physics.
//
// Every collider has one Bullet collision object: its own (static, trigger or kinematic), or,
// when it is the shape of a Rigidbody, that body's btRigidBody. Each object's user pointer is
// the collider's proxy (null for a body without a collider). Registration is lazy: enabling a
// collider or a body marks the world, and the next sync builds what changed.
//
// A sync looks only at what may have changed since the last one: the world watches every
// collider's transform, and a collider whose transform (or an ancestor) moved, whose object
// changed layer, whose shape fields were announced changed, or which must be rebuilt waits in
// the dirty list. Geometry colliders are looked at every sync (their box may grow on its own).

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "shape_math.h"
#include "static_broadphase.h"

namespace engine::detail {

struct BodyProxy;

// Everything about a collider's shape that, when it changes, needs a new Bullet shape.
struct ShapeKey {
  ColliderKind Kind = ColliderKind::Box;
  glm::vec3 A{0.0f};  // box: half extents; others: (radius, half segment, 0)
  int Axis = 1;       // capsule axis
  const CollisionGeometry* Geometry = nullptr;
  glm::vec3 Scale{1.0f};  // geometry scaling
  bool operator==(const ShapeKey&) const = default;
};

// The collider in world space, as the exact tests need it.
struct WorldShape {
  glm::vec3 Center{0.0f};  // geometry: the object's origin
  glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 HalfExtents{0.0f};  // box
  float Radius = 0.0f;          // sphere, capsule, controller
  glm::vec3 SegmentA{0.0f};     // capsule, controller: the cap centres
  glm::vec3 SegmentB{0.0f};
  glm::mat4 LocalToWorld{1.0f};  // geometry
  glm::mat4 WorldToLocal{1.0f};
};

// The chain of transforms from a collider's object up to its root, as last seen. While every link
// holds the same local values and parent, the world pose is unchanged and need not be recomputed.
struct TransformChain {
  static constexpr int MaxDepth = 8;  // deeper objects are recomputed every time
  struct Link {
    const Transform* Self;
    const Transform* Parent;
    glm::vec3 Position;
    glm::quat Rotation;
    glm::vec3 Scale;
  };
  Link Links[MaxDepth];
  int Depth = -1;  // -1: unknown or too deep

  bool Unchanged(const Transform& transform) const;
  void Record(const Transform& transform);
};

// The component fields a collider's shape is made from, as last seen.
struct ShapeFields {
  glm::vec3 Center{0.0f};
  glm::vec3 A{0.0f};  // box size; sphere, capsule, controller: (radius, height, 0)
  int Axis = 1;
  const CollisionGeometry* Geometry = nullptr;
  bool Trigger = false;
  int Layer = 0;
  bool operator==(const ShapeFields&) const = default;
};

struct ColliderProxy : Pooled {
  Collider* Owner = nullptr;
  std::uint64_t Serial = 0;
  std::unique_ptr<btCollisionShape> Shape;
  std::unique_ptr<btCollisionObject> OwnObject;  // null while a body carries the shape
  bool BroadphaseOnly = false;  // a still OwnObject, kept in the broadphase and out of the world's step
  BodyProxy* Body = nullptr;    // the body whose shape this collider is
  bool Mover = false;           // its object has a Rigidbody or a CharacterController
  bool NeedsRebuild = true;     // the Bullet side must be made again at the next sync
  std::size_t Slot = 0;         // index in WorldImpl::Colliders
  int DirtySlot = -1;           // index in WorldImpl::Dirty while it waits there
  int AttachSlot = -1;          // index in WorldImpl::AttachQueue while it waits there
  int GeometrySlot = -1;        // index in WorldImpl::Geometries
  int MoverSlot = -1;           // index in WorldImpl::Movers
  // As last synced.
  ShapeKey Key;
  int Layer = 0;
  bool Trigger = false;
  glm::vec3 Position{0.0f};
  glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 Scale{1.0f};
  TransformChain Chain;
  ShapeFields Fields;
  WorldShape World;
  btTransform Pose = btTransform::getIdentity();  // of the Bullet shape
  btVector3 AabbMin{0.0f, 0.0f, 0.0f};
  btVector3 AabbMax{0.0f, 0.0f, 0.0f};

  bool Built() const { return Shape != nullptr && !NeedsRebuild; }
  bool IsGeometry() const { return Key.Kind == ColliderKind::Geometry; }
};

struct BodyProxy : Pooled {
  Rigidbody* Owner = nullptr;
  std::unique_ptr<btRigidBody> Body;
  btEmptyShape Empty;  // the shape of a body without a collider
  ColliderProxy* ShapeOf = nullptr;
  bool NeedsRebuild = true;
  // As last built or written, to tell game code's moves from the body's own.
  float Mass = 0.0f;
  bool Kinematic = false;
  // A sphere (or a shapeless point) is stepped by our own code, the same to the bit on every CPU,
  // and stands in Bullet's world as a kinematic object for Bullet's bodies to meet. Its motion is
  // kept here, not in the Bullet body.
  bool Own = false;
  glm::vec3 Velocity{0.0f};
  glm::vec3 Spin{0.0f};   // radians per second, world space
  glm::vec3 Force{0.0f};  // gathered until the next step
  glm::vec3 WrittenPosition{0.0f};
  glm::quat WrittenRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct TriggerPair {
  Ref<Collider> A;
  Ref<Collider> B;
};

// True when a and b belong to one object or one is under the other: such colliders move together
// and never block or report each other.
bool SameHierarchy(const Collider& a, const Collider& b);

class LayerFilter final : public btOverlapFilterCallback {
public:
  explicit LayerFilter(const std::array<std::uint32_t, 32>& matrix) : m_Matrix(&matrix) {}
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

private:
  const std::array<std::uint32_t, 32>* m_Matrix;
};

struct WorldImpl final : TransformWatcher {
  explicit WorldImpl(PhysicsWorld& owner);
  ~WorldImpl();
  WorldImpl(const WorldImpl&) = delete;
  WorldImpl& operator=(const WorldImpl&) = delete;

  // Registration (from the components' OnEnable/OnDisable).
  void Register(Collider& collider);
  void Unregister(Collider& collider, bool deliverExits);
  void Register(Rigidbody& body);
  void Unregister(Rigidbody& body);

  // The dirty list and the other side lists. Each entry carries its slot, so leaving is constant time.
  void TransformChanged(Transform& transform) override;
  void MarkDirty(ColliderProxy& proxy);
  void MarkRebuild(ColliderProxy& proxy) {
    proxy.NeedsRebuild = true;
    MarkDirty(proxy);
  }
  void QueueAttach(GameObject& object);  // its colliders' mover flags are looked at again
  void SetMover(ColliderProxy& proxy, bool mover);
  void SetGeometry(ColliderProxy& proxy, bool geometry);

  // Sync.
  void Sync();
  void ResolveAttachments();
  void SyncCollider(ColliderProxy& proxy);
  void SyncBody(BodyProxy& body);
  void RebuildCollider(ColliderProxy& proxy);
  void BuildBody(BodyProxy& body);
  void DestroyBodyObject(BodyProxy& body);
  void UpdatePose(ColliderProxy& proxy);
  btCollisionObject* BulletObject(const ColliderProxy& proxy) const;
  void RemoveOwnObject(ColliderProxy& proxy);  // from the world or the broadphase
  // A collider that leaves for good: a still one's Bullet object is retired in the broadphase
  // (see StaticSetBroadphase) and freed with the others at the next FlushRetired; any other goes now.
  void ReleaseOwnObject(ColliderProxy& proxy);
  void FlushRetired();
  void UpdateOwnAabb(ColliderProxy& proxy);  // after its pose changed

  // Step.
  void Step(float dt);
  void StepOwnBody(BodyProxy& body, float dt);  // sphere_body.cpp
  bool WriteBackBodies();                       // true when any body moved its object
  void UpdateTriggers();
  void Deliver(Collider& a, Collider& b, bool enter);
  void SendTo(GameObject& object, Collider& other, bool enter);

  // Tests shared by queries, triggers and the controller.
  bool LayersCollide(int a, int b) const { return ((LayerMatrix[static_cast<std::size_t>(a)] >> b) & 1u) != 0; }
  bool Overlap(const ColliderProxy& a, const ColliderProxy& b) const;
  bool SphereOverlap(const ColliderProxy& proxy, glm::vec3 center, float radius) const;
  std::optional<RayShapeHit> RayTest(const ColliderProxy& proxy, glm::vec3 origin, glm::vec3 direction,
                                     float maxDistance) const;
  // The proxies whose broadphase boxes overlap [aabbMin, aabbMax].
  void Nearby(const btVector3& aabbMin, const btVector3& aabbMax, std::vector<ColliderProxy*>& out);
  // World-space triangles of a geometry collider that may touch the world box [lo, hi].
  void GeometryTriangles(const ColliderProxy& proxy, glm::vec3 lo, glm::vec3 hi, std::vector<glm::vec3>& out) const;

  PhysicsWorld* Owner;
  btDefaultCollisionConfiguration Config;
  btCollisionDispatcher Dispatcher{&Config};
  StaticSetBroadphase Broadphase;  // static colliders go straight to the static tree
  btSequentialImpulseConstraintSolver Solver;
  btDiscreteDynamicsWorld Bullet{&Dispatcher, &Broadphase, &Solver, &Config};
  std::array<std::uint32_t, 32> LayerMatrix;  // bit b of entry a: layers a and b collide
  LayerFilter Filter{LayerMatrix};
  glm::vec3 Gravity{0.0f, -9.81f, 0.0f};

  std::vector<std::unique_ptr<ColliderProxy>> Colliders;  // unordered
  std::vector<ColliderProxy*> Dirty;                      // waiting for the next sync; null where one left
  std::vector<ColliderProxy*> AttachQueue;                // mover flags to look at again; null where one left
  std::vector<ColliderProxy*> Geometries;                 // synced every time, unordered
  std::vector<ColliderProxy*> Movers;                     // colliders on moving objects, unordered
  std::vector<ColliderProxy*> Batch;                      // the dirty list being synced
  std::vector<std::unique_ptr<BodyProxy>> Bodies;
  // Bullet objects of colliders that left, kept (with their shapes) until their proxies leave the tree.
  struct RetiredObject {
    std::unique_ptr<btCollisionObject> Object;
    std::unique_ptr<btCollisionShape> Shape;
  };
  std::vector<RetiredObject> Retired;
  std::uint64_t NextSerial = 1;
  bool AttachDirty = false;
  std::map<std::pair<std::uint64_t, std::uint64_t>, TriggerPair> Pairs;  // by the two serials, lower first
  const Scene* Unloading = nullptr;
};

}  // namespace engine::detail
