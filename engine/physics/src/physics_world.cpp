/*
 * Keeps a Bullet world in step with the engine's colliders and rigidbodies, and answers rays,
 * sphere overlaps and trigger events from it. Registering makes a proxy and queues it; Sync later
 * decides which collider gives a body its shape, rebuilds or moves the Bullet objects, then brings
 * the bodies up to date. Queries call Sync first, while a step adds the simulation, the write-back
 * to transforms and the trigger pass. The broadphase yields candidates, and exact tests run on
 * shape data cached in each proxy. Proxies remember their slots in the shared lists, so list and
 * slot must change together.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "bullet_memory.h"
#include "bullet_util.h"
#include "engine/core/log.h"
#include "geometry_shape.h"
#include "world_impl.h"

namespace engine {
namespace {
PhysicsWorld* g_World = nullptr;
}

namespace detail {
namespace {

constexpr float MinimumSize = 1e-4f;  // shapes never shrink below this, so Bullet stays sane

float MaxAbs(glm::vec3 v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

// Boils a collider and its scale down to the numbers its shape is built from. SyncCollider
// compares the result with the last key to tell whether the shape must be made again.
ShapeKey MakeKey(const Collider& collider, glm::vec3 scale) {
  ShapeKey key;
  key.Kind = collider.Kind();
  const glm::vec3 absScale = glm::abs(scale);
  switch (collider.Kind()) {
    case ColliderKind::Box: {
      const auto& box = static_cast<const BoxCollider&>(collider);
      // Size is the full edge length and Bullet wants half of it; signs are dropped, so size 2 at
      // scale -3 gives a half extent of 3.
      key.A = glm::max(glm::abs(box.Size) * absScale * 0.5f, glm::vec3(MinimumSize));
      break;
    }
    case ColliderKind::Sphere: {
      const auto& sphere = static_cast<const SphereCollider&>(collider);
      // A sphere cannot become an ellipsoid, so the largest axis wins: radius 0.5 under scale (1,
      // -3, 2) gives 1.5.
      key.A.x = std::max(std::abs(sphere.Radius) * MaxAbs(scale), MinimumSize);
      break;
    }
    case ColliderKind::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(collider);
      // The direction indexes vectors below, so a value out of range is pulled to the nearest
      // axis.
      const int axis = std::clamp(capsule.Direction, 0, 2);
      // The two axes across the capsule, wrapping round: for axis 1 they are 2 and 0.
      const float across = std::max(absScale[(axis + 1) % 3], absScale[(axis + 2) % 3]);
      const float radius = std::max(std::abs(capsule.Radius) * across, MinimumSize);
      // Height includes the round caps and counts as at least twice the radius, so the inner
      // segment cannot turn negative. Radius 0.5 and height 2 give a half segment of 0.5; height
      // 0.6 gives 0, which is a sphere.
      const float half = std::max(std::abs(capsule.Height) * absScale[axis] * 0.5f, radius);
      key.A = glm::vec3(radius, half - radius, 0.0f);
      key.Axis = axis;
      break;
    }
    case ColliderKind::Controller: {
      const auto& controller = static_cast<const CharacterController&>(collider);
      // A controller ignores the object's scale, here and for its centre in UpdatePose.
      const float radius = std::max(std::abs(controller.Radius), 1e-3f);
      const float half = std::max(std::abs(controller.Height) * 0.5f, radius);
      key.A = glm::vec3(radius, half - radius, 0.0f);
      break;
    }
    case ColliderKind::Geometry:
      key.Geometry = static_cast<const GeometryCollider&>(collider).Geometry;
      // Geometry keeps the signed scale, since GeometryShape applies it to each triangle and sorts
      // mirrored bounds itself.
      key.Scale = scale;
      break;
  }
  return key;
}

// Gives null for a geometry collider with no geometry set; RebuildCollider then leaves the
// collider without a Bullet object.
std::unique_ptr<btCollisionShape> MakeShape(const ShapeKey& key) {
  switch (key.Kind) {
    case ColliderKind::Box:
      return std::make_unique<btBoxShape>(ToBt(key.A));
    case ColliderKind::Sphere:
      return std::make_unique<btSphereShape>(key.A.x);
    case ColliderKind::Capsule:
      // Bullet's capsule height leaves out the caps and A.y is half the inner segment, so a half
      // segment of 0.5 is passed as 1.
      if (key.Axis == 0) return std::make_unique<btCapsuleShapeX>(key.A.x, 2.0f * key.A.y);
      if (key.Axis == 2) return std::make_unique<btCapsuleShapeZ>(key.A.x, 2.0f * key.A.y);
      return std::make_unique<btCapsuleShape>(key.A.x, 2.0f * key.A.y);
    case ColliderKind::Controller:
      return std::make_unique<btCapsuleShape>(key.A.x, 2.0f * key.A.y);
    case ColliderKind::Geometry:
      if (!key.Geometry) return nullptr;
      return std::make_unique<GeometryShape>(*key.Geometry, ToBt(key.Scale));
  }
  return nullptr;
}

// Collects the proxies of the broadphase leaves a box or a ray touches.
struct ProxyCollector final : btBroadphaseRayCallback {
  std::vector<ColliderProxy*>* Out;
  explicit ProxyCollector(std::vector<ColliderProxy*>& out) : Out(&out) {}
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // The user pointer is null for shapeless bodies and for retired objects whose proxy is gone,
    // so both are passed over.
    if (auto* p = static_cast<ColliderProxy*>(object->getUserPointer())) Out->push_back(p);
    return true;
  }
};

// A world-space box in the local space of a matrix, as an axis-aligned box again.
Aabb WorldBoxToLocal(const glm::mat4& worldToLocal, glm::vec3 lo, glm::vec3 hi) {
  // The box starts inside out, so the first corner sets both ends.
  Aabb out{glm::vec3(std::numeric_limits<float>::max()), glm::vec3(std::numeric_limits<float>::lowest())};
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the corner: i = 5 gives hi.x, lo.y, hi.z. All eight are needed, because
    // after a rotation any of them may be the extreme one.
    const glm::vec3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    const glm::vec3 local(worldToLocal * glm::vec4(corner, 1.0f));
    out.Min = glm::min(out.Min, local);
    out.Max = glm::max(out.Max, local);
  }
  return out;
}

// Appends three world-space points for each triangle, so readers step through the output in
// threes. The matrix is held by pointer and must outlive the sink.
class VectorSink final : public TriangleSink {
public:
  VectorSink(const glm::mat4& toWorld, std::vector<glm::vec3>& out)
      : m_ToWorld(&toWorld), m_Identity(toWorld == glm::mat4(1.0f)), m_Out(&out) {}
  void Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) override {
    if (m_Identity) {  // the usual terrain, at the origin
      m_Out->push_back(a);
      m_Out->push_back(b);
      m_Out->push_back(c);
      return;
    }
    m_Out->push_back(glm::vec3(*m_ToWorld * glm::vec4(a, 1.0f)));
    m_Out->push_back(glm::vec3(*m_ToWorld * glm::vec4(b, 1.0f)));
    m_Out->push_back(glm::vec3(*m_ToWorld * glm::vec4(c, 1.0f)));
  }

private:
  const glm::mat4* m_ToWorld;
  bool m_Identity;
  std::vector<glm::vec3>* m_Out;
};

// True when two convex shapes touch or overlap. GJK runs on the cores (margins left out), so it
// never needs the penetration solver: overlapping cores, or cores closer than the margins, touch.
bool ConvexOverlap(const btConvexShape& a, const btTransform& poseA, const btConvexShape& b, const btTransform& poseB) {
  // GJK needs a direction to start from. Two shapes with the same centre give a zero vector, so
  // the x axis stands in.
  btVector3 guess = poseA.getOrigin() - poseB.getOrigin();
  if (guess.length2() < 1e-12f) guess.setValue(1.0f, 0.0f, 0.0f);
  btGjkEpaSolver2::sResults results;
  // Distance returns false when it cannot hold the cores apart, which counts as touching here.
  if (!btGjkEpaSolver2::Distance(&a, poseA, &b, poseB, guess, results)) return true;
  return results.distance <= a.getMargin() + b.getMargin();
}

bool IsCapsuleLike(ColliderKind kind) { return kind == ColliderKind::Capsule || kind == ColliderKind::Controller; }

}  // namespace

// Tested both ways, since either collider may sit on the upper object. Colliders on two siblings
// are not one hierarchy and can still meet.
bool SameHierarchy(const Collider& a, const Collider& b) {
  const Transform& ta = a.GetTransform();
  const Transform& tb = b.GetTransform();
  return &ta == &tb || ta.IsChildOf(tb) || tb.IsChildOf(ta);
}

// Decides whether Bullet makes a pair at all, so a refused pair reaches no contact code. The
// groups must accept each other both ways, then the hierarchy and the layer matrix have their say.
bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
  if ((proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) == 0 ||
      (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) == 0)
    return false;
  const auto* object0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
  const auto* object1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
  const auto* a = static_cast<const ColliderProxy*>(object0->getUserPointer());
  const auto* b = static_cast<const ColliderProxy*>(object1->getUserPointer());
  // Without a proxy there is no layer or owner to look up, so the group test alone decides.
  if (!a || !b) return true;
  if (SameHierarchy(*a->Owner, *b->Owner)) return false;
  // One row is enough because IgnoreLayerCollision keeps the matrix symmetric: for layers 3 and 5
  // this reads bit 5 of row 3.
  return ((*m_Matrix)[static_cast<std::size_t>(a->Layer)] >> b->Layer & 1u) != 0;
}

WorldImpl::WorldImpl(PhysicsWorld& owner) : Owner(&owner) {
  // With all bits set, every layer meets every other until IgnoreLayerCollision clears a bit.
  LayerMatrix.fill(0xFFFFFFFFu);
  Bullet.setGravity(ToBt(Gravity));
  // Static colliders are moved by hand (SyncCollider); only moving things need a fresh box each step.
  Bullet.setForceUpdateAllAabbs(false);
  Bullet.getPairCache()->setOverlapFilterCallback(&Filter);
}

WorldImpl::~WorldImpl() {
  // Retired objects go first, then the bodies, whose Bullet objects point at shapes owned by the
  // collider proxies, then the colliders. The owners may outlive the world, so their proxy
  // pointers are cleared, and DestroyBodyObject hands each body's motion back to its Rigidbody.
  FlushRetired();
  for (auto& body : Bodies) {
    DestroyBodyObject(*body);
    body->Owner->m_Proxy = nullptr;
  }
  for (auto& proxy : Colliders) {
    RemoveOwnObject(*proxy);
    proxy->Owner->GetTransform().Unwatch(*this);
    proxy->Owner->m_Proxy = nullptr;
    proxy->Owner->LeftWorld();
  }
  Pairs.clear();
  Colliders.clear();
  Bodies.clear();
}

// ---- Registration ----------------------------------------------------------------------------

namespace {

// Removes the entry at slot from an unordered list of proxies, moving the last one into its place.
template <class Slot>
void SwapRemove(std::vector<ColliderProxy*>& list, ColliderProxy& proxy, Slot ColliderProxy::*slot) {
  const auto at = static_cast<std::size_t>(proxy.*slot);
  assert(at < list.size() && list[at] == &proxy);
  list[at] = list.back();
  list[at]->*slot = static_cast<Slot>(at);
  list.pop_back();
  // This comes last: when the proxy is itself the final entry, the move above has just written its
  // old slot back.
  proxy.*slot = -1;
}

}  // namespace

// The signal names a transform and not a collider, so each registered collider on the object is
// queued.
void WorldImpl::TransformChanged(Transform& transform) {
  for (const auto& component : transform.Owner().Components())
    if (auto* collider = dynamic_cast<Collider*>(component.get()); collider && collider->m_Proxy)
      MarkDirty(*collider->m_Proxy);
}

void WorldImpl::MarkDirty(ColliderProxy& proxy) {
  // A slot of 0 or more means the proxy is already queued, so many changes between two syncs cost
  // one update.
  if (proxy.DirtySlot >= 0) return;
  proxy.DirtySlot = static_cast<int>(Dirty.size());
  Dirty.push_back(&proxy);
}

void WorldImpl::QueueAttach(GameObject& object) {
  // Set even when no collider gets queued, because a body on the object may still have to give up
  // or pick a shape.
  AttachDirty = true;
  for (const auto& component : object.Components()) {
    auto* collider = dynamic_cast<Collider*>(component.get());
    if (!collider || !collider->m_Proxy || collider->m_Proxy->AttachSlot >= 0) continue;
    collider->m_Proxy->AttachSlot = static_cast<int>(AttachQueue.size());
    AttachQueue.push_back(collider->m_Proxy);
  }
}

// Keeps the Mover flag and the Movers list in agreement. UpdateTriggers starts its search from
// that list.
void WorldImpl::SetMover(ColliderProxy& proxy, bool mover) {
  if (mover == proxy.Mover) return;
  proxy.Mover = mover;
  if (mover) {
    proxy.MoverSlot = static_cast<int>(Movers.size());
    Movers.push_back(&proxy);
  } else {
    SwapRemove(Movers, proxy, &ColliderProxy::MoverSlot);
  }
}

// The slot doubles as the flag: below zero means the proxy is not in Geometries, so repeated calls
// do nothing.
void WorldImpl::SetGeometry(ColliderProxy& proxy, bool geometry) {
  if (geometry == (proxy.GeometrySlot >= 0)) return;
  if (geometry) {
    proxy.GeometrySlot = static_cast<int>(Geometries.size());
    Geometries.push_back(&proxy);
  } else {
    SwapRemove(Geometries, proxy, &ColliderProxy::GeometrySlot);
  }
}

// Touches nothing in Bullet: the proxy is queued and Sync builds the object later. A second call
// for a registered collider does nothing.
void WorldImpl::Register(Collider& collider) {
  if (collider.m_Proxy) return;
  auto proxy = std::make_unique<ColliderProxy>();
  ColliderProxy& p = *proxy;
  p.Owner = &collider;
  // A serial names one registration and not the collider. Disabling and enabling it gives a new
  // serial, so trigger pairs of the old registration no longer match.
  p.Serial = NextSerial++;
  p.Key.Kind = collider.Kind();
  // The slot lets Unregister take the proxy out without a search.
  p.Slot = Colliders.size();
  collider.m_Proxy = &p;
  Colliders.push_back(std::move(proxy));
  collider.GetTransform().Watch(*this);
  MarkDirty(p);
  SetGeometry(p, collider.Kind() == ColliderKind::Geometry);
  QueueAttach(collider.GetGameObject());
}

// Takes the collider out of Bullet first, then out of the lists, then out of the trigger pairs,
// and sends messages at the very end. The destructor passes false for deliverExits, so no handler
// is called with a collider that is being destroyed.
void WorldImpl::Unregister(Collider& collider, bool deliverExits) {
  ColliderProxy* proxy = collider.m_Proxy;
  if (!proxy) return;
  const std::uint64_t serial = proxy->Serial;
  if (BodyProxy* body = proxy->Body) {
    // The body's Bullet object points at this proxy's shape, so it has to go before the shape
    // does. QueueAttach below lets the body look for another collider.
    DestroyBodyObject(*body);
    body->ShapeOf = nullptr;
    body->NeedsRebuild = true;
    proxy->Body = nullptr;
  }
  ReleaseOwnObject(*proxy);
  collider.m_Proxy = nullptr;
  collider.GetTransform().Unwatch(*this);
  // The entry is nulled and not removed, so the slots of the other queued proxies stay right. Sync
  // and ResolveAttachments skip nulls.
  if (proxy->DirtySlot >= 0) Dirty[static_cast<std::size_t>(proxy->DirtySlot)] = nullptr;
  if (proxy->AttachSlot >= 0) AttachQueue[static_cast<std::size_t>(proxy->AttachSlot)] = nullptr;
  SetGeometry(*proxy, false);
  SetMover(*proxy, false);
  assert(proxy->Slot < Colliders.size() && Colliders[proxy->Slot].get() == proxy);
  std::unique_ptr<ColliderProxy> gone = std::move(Colliders[proxy->Slot]);
  // The last proxy fills the gap and learns its new slot. If this proxy is the last one, the
  // emptied entry is simply popped.
  if (proxy->Slot + 1 != Colliders.size()) {
    Colliders[proxy->Slot] = std::move(Colliders.back());
    Colliders[proxy->Slot]->Slot = proxy->Slot;
  }
  Colliders.pop_back();
  QueueAttach(collider.GetGameObject());  // a controller leaving makes its object's colliders still

  // Leave every trigger pair now, while both colliders still exist.
  std::vector<TriggerPair> exits;
  for (auto pair = Pairs.begin(); pair != Pairs.end();) {
    if (pair->first.first == serial || pair->first.second == serial) {
      // Copied out before the erase, since the exit messages go out only after the proxy is gone.
      exits.push_back(pair->second);
      pair = Pairs.erase(pair);
    } else {
      ++pair;
    }
  }
  gone.reset();
  collider.LeftWorld();
  if (!deliverExits) return;
  // Handlers may disable or destroy more colliders. The pairs have already left the map, and both
  // sides are checked again before each message.
  for (TriggerPair& exit : exits)
    if (exit.A && exit.B) Deliver(*exit.A, *exit.B, false);
}

// Makes only the proxy; SyncBody builds the Bullet body once ResolveAttachments has chosen its
// shape.
void WorldImpl::Register(Rigidbody& body) {
  if (body.m_Proxy) return;
  auto proxy = std::make_unique<BodyProxy>();
  proxy->Owner = &body;
  body.m_Proxy = proxy.get();
  Bodies.push_back(std::move(proxy));
  QueueAttach(body.GetGameObject());
}

void WorldImpl::Unregister(Rigidbody& body) {
  BodyProxy* proxy = body.m_Proxy;
  if (!proxy) return;
  DestroyBodyObject(*proxy);
  // The collider that lent its shape stands alone again, so it is rebuilt with a Bullet object of
  // its own.
  if (proxy->ShapeOf) {
    proxy->ShapeOf->Body = nullptr;
    MarkRebuild(*proxy->ShapeOf);
  }
  body.m_Proxy = nullptr;
  std::erase_if(Bodies, [proxy](const auto& p) { return p.get() == proxy; });
  QueueAttach(body.GetGameObject());
}

// ---- Sync ------------------------------------------------------------------------------------

void WorldImpl::Sync() {
  // Objects retired since the last sync leave the broadphase before new ones are made.
  FlushRetired();
  // Two passes at most: a collider that turned into (or out of) a trigger changes which collider
  // gives its body the shape.
  for (int pass = 0; pass < 2; ++pass) {
    // If a body's collider becomes a trigger, pass one finds out in SyncCollider and sets
    // AttachDirty. Pass two then takes it off the body, picks another collider and syncs what that
    // marked dirty.
    if (AttachDirty) ResolveAttachments();
    // Geometry colliders are looked at on every sync, because their geometry can change without a
    // transform signal or a call to ShapeChanged.
    for (ColliderProxy* proxy : Geometries) SyncCollider(*proxy);
    Batch.clear();
    // Swapping lets proxies marked during the loop land in the fresh Dirty list and not in the one
    // being walked.
    Batch.swap(Dirty);
    for (ColliderProxy* proxy : Batch) {
      if (!proxy) continue;
      // Reset before the sync, so the proxy can be queued again while it is being handled.
      proxy->DirtySlot = -1;
      proxy->Owner->GetTransform().ClearChangeSignal();
      SyncCollider(*proxy);
    }
    if (!AttachDirty) break;
  }
  // Bodies come last because they take the shape and pose of their collider, which the passes
  // above have just updated.
  for (auto& body : Bodies) SyncBody(*body);
}

// Works in two parts: each body picks the collider that gives it a shape, then the queued
// colliders learn whether they share an object with something that moves.
void WorldImpl::ResolveAttachments() {
  AttachDirty = false;
  for (auto& body : Bodies) {
    // The first fitting collider in component order wins. Triggers, geometry and controllers do
    // not fit, and if none is left the body stays shapeless.
    ColliderProxy* want = nullptr;
    for (const auto& component : body->Owner->GetGameObject().Components()) {
      auto* collider = dynamic_cast<Collider*>(component.get());
      if (!collider || !collider->m_Proxy || collider->IsTrigger) continue;
      const ColliderKind kind = collider->Kind();
      if (kind == ColliderKind::Geometry || kind == ColliderKind::Controller) continue;
      if (collider->m_Proxy->Body && collider->m_Proxy->Body != body.get()) continue;  // a second body on the object
      want = collider->m_Proxy;
      break;
    }
    if (want == body->ShapeOf) continue;
    // The old link is undone before the new one is made. Both colliders need a rebuild: the old
    // one gains an object of its own, the new one gives its own up to the body.
    DestroyBodyObject(*body);
    if (body->ShapeOf) {
      body->ShapeOf->Body = nullptr;
      MarkRebuild(*body->ShapeOf);
    }
    if (want) {
      want->Body = body.get();
      MarkRebuild(*want);
    }
    body->ShapeOf = want;
    body->NeedsRebuild = true;
  }
  // Only colliders on objects whose bodies or controllers came or went can have changed.
  for (ColliderProxy* proxy : AttachQueue) {
    if (!proxy) continue;
    proxy->AttachSlot = -1;
    // A collider moves when its object carries a registered Rigidbody or controller. Unregister
    // clears the component's proxy before it queues the object, so one that just left does not
    // count.
    bool mover = false;
    for (const auto& component : proxy->Owner->GetGameObject().Components()) {
      if (auto* body = dynamic_cast<Rigidbody*>(component.get()); body && body->m_Proxy) mover = true;
      if (auto* cc = dynamic_cast<CharacterController*>(component.get()); cc && cc->Proxy()) mover = true;
      if (mover) break;
    }
    if (mover != proxy->Mover) {
      // The Bullet object was made as static or kinematic for the old state, so a change means
      // making it again.
      SetMover(*proxy, mover);
      MarkRebuild(*proxy);
    }
  }
  AttachQueue.clear();
}

// Walks from the transform to the root and compares local values exactly, which spares working out
// a world pose for colliders that stayed put. Any moved, turned, scaled or reparented ancestor
// breaks the match.
bool TransformChain::Unchanged(const Transform& transform) const {
  // Depth is negative when the hierarchy was too deep to record; such a collider always counts as
  // changed.
  if (Depth < 0) return false;
  const Transform* t = &transform;
  for (int i = 0; i < Depth; ++i) {
    const Link& link = Links[i];
    if (t != link.Self) return false;
    const Transform* parent = t->Parent();
    if (parent != link.Parent || t->LocalPosition() != link.Position || t->LocalRotation() != link.Rotation ||
        t->LocalScale() != link.Scale)
      return false;
    t = parent;
  }
  // The walk must also have reached the root, or the chain has grown.
  return t == nullptr;
}

void TransformChain::Record(const Transform& transform) {
  Depth = 0;
  for (const Transform* t = &transform; t; t = t->Parent()) {
    // With no room for the whole chain, a partial one would miss changes higher up, so the record
    // is marked unusable.
    if (Depth == MaxDepth) {
      Depth = -1;
      return;
    }
    Links[Depth++] = Link{t, t->Parent(), t->LocalPosition(), t->LocalRotation(), t->LocalScale()};
  }
}

namespace {

// Takes the raw, unscaled settings. Comparing them with the last copy catches edits cheaply; scale
// is covered by the transform chain.
ShapeFields ReadFields(const Collider& collider) {
  ShapeFields fields;
  fields.Center = collider.Center;
  fields.Layer = collider.GetGameObject().Layer();
  // A controller is never treated as a trigger, even with IsTrigger set.
  fields.Trigger = collider.IsTrigger && collider.Kind() != ColliderKind::Controller;
  switch (collider.Kind()) {
    case ColliderKind::Box:
      fields.A = static_cast<const BoxCollider&>(collider).Size;
      break;
    case ColliderKind::Sphere:
      fields.A.x = static_cast<const SphereCollider&>(collider).Radius;
      break;
    case ColliderKind::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(collider);
      fields.A = glm::vec3(capsule.Radius, capsule.Height, 0.0f);
      fields.Axis = capsule.Direction;
      break;
    }
    case ColliderKind::Controller: {
      const auto& controller = static_cast<const CharacterController&>(collider);
      fields.A = glm::vec3(controller.Radius, controller.Height, 0.0f);
      break;
    }
    case ColliderKind::Geometry:
      fields.Geometry = static_cast<const GeometryCollider&>(collider).Geometry;
      break;
  }
  return fields;
}

}  // namespace

// Brings one collider's cached data and Bullet object up to date, in order of cost: nothing
// changed, only the pose changed, or the object must be made again.
void WorldImpl::SyncCollider(ColliderProxy& proxy) {
  Collider& collider = *proxy.Owner;
  const GameObject& object = collider.GetGameObject();
  const Transform& transform = object.GetTransform();
  const ShapeFields fields = ReadFields(collider);
  if (!proxy.NeedsRebuild && fields == proxy.Fields && proxy.Chain.Unchanged(transform)) {
    if (proxy.IsGeometry() && proxy.OwnObject) {
      // The geometry may grow or shrink on its own; its box is cheap to ask for.
      btVector3 lo;
      btVector3 hi;
      // Nothing moved, so the last pose still holds and just the box can differ.
      proxy.Shape->getAabb(proxy.Pose, lo, hi);
      if (lo != proxy.AabbMin || hi != proxy.AabbMax) {
        proxy.AabbMin = lo;
        proxy.AabbMax = hi;
        UpdateOwnAabb(proxy);
      }
    }
    return;
  }
  proxy.Fields = fields;
  proxy.Chain.Record(transform);
  const glm::vec3 position = transform.Position();
  const glm::quat rotation = transform.Rotation();
  const glm::vec3 scale = transform.LossyScale();
  const ShapeKey key = MakeKey(collider, scale);
  // Triggers cannot give a body its shape, so a flip means the attachments must be settled again
  // in the next pass of Sync.
  if (fields.Trigger != proxy.Trigger) AttachDirty = true;
  // Shape, layer and trigger state are fixed when the Bullet object is made, so a change in any of
  // them needs a new one. A plain move does not.
  const bool structural =
      proxy.NeedsRebuild || !(key == proxy.Key) || fields.Layer != proxy.Layer || fields.Trigger != proxy.Trigger;
  proxy.Key = key;
  proxy.Layer = fields.Layer;
  proxy.Trigger = fields.Trigger;
  proxy.Position = position;
  proxy.Rotation = rotation;
  proxy.Scale = scale;
  // Must follow the fields set above, which it reads, and come before the rebuild, which places
  // the new object at the pose.
  UpdatePose(proxy);
  if (structural) {
    RebuildCollider(proxy);
  } else if (proxy.OwnObject) {
    proxy.OwnObject->setWorldTransform(proxy.Pose);
    UpdateOwnAabb(proxy);
  }
  // Done for colliders carried by a body too. They have no object of their own, yet UpdateTriggers
  // searches with this box.
  if (proxy.Shape) proxy.Shape->getAabb(proxy.Pose, proxy.AabbMin, proxy.AabbMax);
}

// Derives the world-space shape used by our own tests and the pose given to Bullet from the key,
// position, rotation and scale just stored in the proxy.
void WorldImpl::UpdatePose(ColliderProxy& proxy) {
  const Collider& collider = *proxy.Owner;
  WorldShape& world = proxy.World;
  const glm::vec3 position = proxy.Position;
  const glm::quat rotation = proxy.Rotation;
  switch (proxy.Key.Kind) {
    case ColliderKind::Box:
    case ColliderKind::Sphere:
    case ColliderKind::Capsule: {
      // The centre is in the object's space, so it is scaled and then turned: centre (0, 1, 0) at
      // scale 2 with no rotation lies 2 above the position.
      world.Center = position + rotation * (proxy.Scale * collider.Center);
      world.Rotation = rotation;
      // A holds half extents for a box but radius and half segment for a capsule. All the values
      // are filled in regardless, and each test reads the ones that suit the kind.
      world.HalfExtents = proxy.Key.A;
      world.Radius = proxy.Key.A.x;
      glm::vec3 axis(0.0f);
      axis[proxy.Key.Axis] = 1.0f;
      axis = rotation * axis;
      // With the centre at y = 1, axis 1 and a half segment of 0.5, the ends lie at y = 0.5 and y
      // = 1.5.
      world.SegmentA = world.Center - axis * proxy.Key.A.y;
      world.SegmentB = world.Center + axis * proxy.Key.A.y;
      proxy.Pose = ToBt(world.Center, rotation);
      break;
    }
    case ColliderKind::Controller:
      // Upright whatever the object's rotation; the centre turns with the object.
      world.Center = position + rotation * collider.Center;
      world.Rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
      world.Radius = proxy.Key.A.x;
      world.SegmentA = world.Center - glm::vec3(0.0f, proxy.Key.A.y, 0.0f);
      world.SegmentB = world.Center + glm::vec3(0.0f, proxy.Key.A.y, 0.0f);
      proxy.Pose = ToBt(world.Center, world.Rotation);
      break;
    case ColliderKind::Geometry: {
      world.Center = position;
      world.Rotation = rotation;
      // Read from the right: scale, then rotation, then translation. The Bullet pose below leaves
      // the scale out because GeometryShape already carries it, and applying it twice would
      // stretch the triangles.
      world.LocalToWorld = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation) *
                           glm::scale(glm::mat4(1.0f), proxy.Scale);
      world.WorldToLocal = glm::inverse(world.LocalToWorld);
      proxy.Pose = ToBt(position, rotation);
      break;
    }
  }
}

// Anything in Bullet that points at the old shape must go before the shape is replaced, hence the
// body object and the collider's own object first.
void WorldImpl::RebuildCollider(ColliderProxy& proxy) {
  if (proxy.Body) {
    DestroyBodyObject(*proxy.Body);  // it holds the shape about to be replaced
    proxy.Body->NeedsRebuild = true;
  }
  RemoveOwnObject(proxy);
  proxy.Shape = MakeShape(proxy.Key);
  proxy.NeedsRebuild = false;
  // A collider attached to a body gets no object of its own; SyncBody builds one for the pair
  // later in the same sync.
  if (!proxy.Shape || proxy.Body) return;

  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(proxy.Shape.get());
  object->setUserPointer(&proxy);
  object->setWorldTransform(proxy.Pose);
  int flags = 0;
  int group = 0;
  int mask = 0;
  bool moving = false;
  if (proxy.Trigger) {
    // Triggers never touch Bullet's pair cache (mask 0); UpdateTriggers finds their overlaps.
    flags = btCollisionObject::CF_NO_CONTACT_RESPONSE |
            (proxy.Mover ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
    group = btBroadphaseProxy::SensorTrigger;
    moving = proxy.Mover;
  } else if (proxy.Key.Kind == ColliderKind::Controller || proxy.Mover) {
    flags = btCollisionObject::CF_KINEMATIC_OBJECT;
    group = btBroadphaseProxy::KinematicFilter;
    // Still and kinematic objects ask only for the default group, which is that of simulated
    // bodies, so they make no pairs among themselves.
    mask = btBroadphaseProxy::DefaultFilter;
    moving = true;
  } else {
    flags = btCollisionObject::CF_STATIC_OBJECT;
    group = btBroadphaseProxy::StaticFilter;
    mask = btBroadphaseProxy::DefaultFilter;
  }
  object->setCollisionFlags(flags);
  // With forced box updates off, Bullet refreshes the boxes of active objects alone, so moving
  // ones are kept from falling asleep.
  object->forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  proxy.BroadphaseOnly = !moving;
  if (proxy.BroadphaseOnly) {
    // Still things need no part in the world's step (which visits every object it holds each
    // step); in the broadphase alone they still meet bodies, sweeps and queries.
    btVector3 lo;
    btVector3 hi;
    object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
    // The world did not add this object, so the handle that addCollisionObject would have set is
    // set by hand.
    object->setBroadphaseHandle(Broadphase.createProxy(lo, hi, object->getCollisionShape()->getShapeType(),
                                                       object.get(), group, mask, &Dispatcher));
  } else {
    Bullet.addCollisionObject(object.get(), group, mask);
  }
  proxy.OwnObject = std::move(object);
}

// Undoes whichever way RebuildCollider added the object. Sending a broadphase-only object through
// the world's removal would be wrong, since the world never held it.
void WorldImpl::RemoveOwnObject(ColliderProxy& proxy) {
  btCollisionObject* object = proxy.OwnObject.get();
  if (!object) return;
  if (proxy.BroadphaseOnly) {
    if (btBroadphaseProxy* handle = object->getBroadphaseHandle()) {
      // The same order Bullet's world keeps: clear the pairs that name the proxy, then destroy it,
      // so the cache holds no dead pointer.
      Broadphase.getOverlappingPairCache()->cleanProxyFromPairs(handle, &Dispatcher);
      Broadphase.destroyProxy(handle, &Dispatcher);
      object->setBroadphaseHandle(nullptr);
    }
  } else {
    Bullet.removeCollisionObject(object);
  }
  proxy.OwnObject.reset();
  proxy.BroadphaseOnly = false;
}

// Used when a collider leaves for good. A still object's broadphase entry is only retired, and the
// object and its shape are kept in Retired until FlushRetired. Moving objects, and any the
// broadphase refuses to retire, are removed at once.
void WorldImpl::ReleaseOwnObject(ColliderProxy& proxy) {
  btCollisionObject* object = proxy.OwnObject.get();
  btBroadphaseProxy* handle = object && proxy.BroadphaseOnly ? object->getBroadphaseHandle() : nullptr;
  if (!handle) {
    RemoveOwnObject(proxy);
    return;
  }
  Broadphase.getOverlappingPairCache()->cleanProxyFromPairs(handle, &Dispatcher);
  if (!Broadphase.Retire(handle, &Dispatcher)) {
    RemoveOwnObject(proxy);
    return;
  }
  // The collider proxy is about to be deleted, so a query that still meets this object must not
  // follow the pointer.
  object->setUserPointer(nullptr);
  Retired.push_back({std::move(proxy.OwnObject), std::move(proxy.Shape)});
  proxy.BroadphaseOnly = false;
}

void WorldImpl::FlushRetired() {
  if (Retired.empty() && !Broadphase.HasRetired()) return;
  // The broadphase lets go of its entries first; only then may the objects and shapes they refer
  // to be freed.
  Broadphase.RemoveRetired();
  for (RetiredObject& retired : Retired) retired.Object->setBroadphaseHandle(nullptr);
  Retired.clear();
}

void WorldImpl::UpdateOwnAabb(ColliderProxy& proxy) {
  btCollisionObject* object = proxy.OwnObject.get();
  // The world can update objects it holds. The others need their box set by hand below.
  if (!proxy.BroadphaseOnly) {
    Bullet.updateSingleAabb(object);
    return;
  }
  // As the world does it for a still object: its box widened by the contact threshold.
  btVector3 lo;
  btVector3 hi;
  object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  Broadphase.setAabb(object->getBroadphaseHandle(), lo - threshold, hi + threshold, &Dispatcher);
}

// A collider has its own object or shares its body's, and null means it has not been built.
btCollisionObject* WorldImpl::BulletObject(const ColliderProxy& proxy) const {
  if (proxy.OwnObject) return proxy.OwnObject.get();
  if (proxy.Body) return proxy.Body->Body.get();
  return nullptr;
}

// Saves the motion in the Rigidbody before the Bullet object goes, so that BuildBody can carry on
// from it. A kinematic body has no motion to save.
void WorldImpl::DestroyBodyObject(BodyProxy& body) {
  if (!body.Body) return;
  if (body.Own) {
    body.Owner->m_Velocity = body.Velocity;
    body.Owner->m_AngularVelocity = body.Spin;
    // Added, not assigned, so a force already waiting on the Rigidbody is kept.
    body.Owner->m_PendingForce += body.Force;
  } else if (!body.Kinematic) {
    body.Owner->m_Velocity = ToGlm(body.Body->getLinearVelocity());
    body.Owner->m_AngularVelocity = ToGlm(body.Body->getAngularVelocity());
  }
  Bullet.removeRigidBody(body.Body.get());
  body.Body.reset();
}

// Makes the Bullet body anew from the Rigidbody and the chosen collider. An existing one is
// destroyed first, which stores its velocity where the code below picks it up.
void WorldImpl::BuildBody(BodyProxy& body) {
  DestroyBodyObject(body);
  body.NeedsRebuild = false;
  Rigidbody& rb = *body.Owner;
  // A collider whose shape could not be made counts as no collider, and the empty shape takes its
  // place.
  ColliderProxy* shapeOf = body.ShapeOf && body.ShapeOf->Shape ? body.ShapeOf : nullptr;
  btCollisionShape* shape = shapeOf ? shapeOf->Shape.get() : &body.Empty;
  // Bullet as each platform packages it may fuse multiplies and adds (arm64's does), so spheres
  // and shapeless points, the bodies a game's results hang on, are stepped by our own code
  // (sphere_body.cpp); in Bullet's world they stand as kinematic objects for its bodies to meet.
  const bool own = !rb.m_Kinematic && (!shapeOf || shapeOf->Key.Kind == ColliderKind::Sphere);
  body.Own = own;
  const bool kinematic = rb.m_Kinematic || own;
  // Mass 0 tells Bullet the body is not simulated, so a simulated one with no mass set still gets
  // a tiny value.
  const float mass = kinematic ? 0.0f : std::max(rb.Mass, 1e-4f);
  btVector3 inertia(0.0f, 0.0f, 0.0f);
  if (!kinematic && shapeOf) shape->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  auto rigid = std::make_unique<btRigidBody>(info);
  rigid->setUserPointer(shapeOf);
  const Transform& transform = rb.GetTransform();
  const btTransform pose = shapeOf ? shapeOf->Pose : ToBt(transform.Position(), transform.Rotation());
  rigid->setWorldTransform(pose);
  rigid->setInterpolationWorldTransform(pose);
  // Otherwise Bullet would give the body the world's gravity when it is added; SyncBody sets
  // gravity for each body to honour UseGravity.
  rigid->setFlags(rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  int group = btBroadphaseProxy::DefaultFilter;
  int mask = btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::StaticFilter | btBroadphaseProxy::KinematicFilter;
  if (own) {
    body.Velocity = rb.m_Velocity;
    body.Spin = rb.m_AngularVelocity;
    body.Force = rb.m_PendingForce;
  }
  if (kinematic) {
    rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    group = btBroadphaseProxy::KinematicFilter;
    mask = btBroadphaseProxy::DefaultFilter;
  } else {
    rigid->setLinearVelocity(ToBt(rb.m_Velocity));
    rigid->setAngularVelocity(ToBt(rb.m_AngularVelocity));
    if (rb.m_PendingForce != glm::vec3(0.0f)) rigid->applyCentralForce(ToBt(rb.m_PendingForce));
  }
  // The force now lives in the proxy or in the Bullet body, so it is cleared to keep it from
  // acting twice.
  rb.m_PendingForce = glm::vec3(0.0f);
  if (!shapeOf) {
    rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // With an empty mask a shapeless body makes no pairs.
    mask = 0;
  } else if (!own) {
    // Small fast things (a thrown charge down a shaft) would pass through the terrain's thin
    // shell in one step; continuous detection sweeps a sphere inside the shape instead.
    btVector3 lo;
    btVector3 hi;
    shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 size = hi - lo;
    // Half the thinnest side. A box of 0.2 by 1 by 1 gives 0.1, so sweeping starts at 0.05 of
    // motion in a step, with a sphere of radius 0.08.
    const float inner = 0.5f * std::min({size.x(), size.y(), size.z()});
    rigid->setCcdMotionThreshold(inner * 0.5f);
    rigid->setCcdSweptSphereRadius(inner * 0.8f);
  }
  rigid->forceActivationState(DISABLE_DEACTIVATION);
  Bullet.addRigidBody(rigid.get(), group, mask);
  body.Body = std::move(rigid);
  body.Mass = rb.Mass;
  body.Kinematic = rb.m_Kinematic;
  // Remembered so that SyncBody can tell a move by game code from the pose the physics wrote
  // itself.
  body.WrittenPosition = transform.Position();
  body.WrittenRotation = transform.Rotation();
}

void WorldImpl::SyncBody(BodyProxy& body) {
  Rigidbody& rb = *body.Owner;
  // Compared on each sync, so a changed mass or kinematic flag is noticed without a signal.
  if (rb.m_Kinematic != body.Kinematic || rb.Mass != body.Mass) body.NeedsRebuild = true;
  if (body.NeedsRebuild) BuildBody(body);
  btRigidBody* rigid = body.Body.get();
  if (!rigid) return;
  // Set afresh on each sync, so edits to drag, rotation freezing and gravity take effect without a
  // rebuild.
  rigid->setDamping(std::clamp(rb.Drag, 0.0f, 1.0f), std::clamp(rb.AngularDrag, 0.0f, 1.0f));
  rigid->setAngularFactor(rb.FreezeRotation ? 0.0f : 1.0f);
  rigid->setGravity(rb.UseGravity && !body.Kinematic ? ToBt(Gravity) : btVector3(0.0f, 0.0f, 0.0f));
  const Transform& transform = rb.GetTransform();
  const glm::vec3 position = transform.Position();
  const glm::quat rotation = transform.Rotation();
  // Exact comparison works because the Written values were read back from the transform after it
  // was set.
  if (!body.Kinematic && position == body.WrittenPosition && rotation == body.WrittenRotation) return;
  // Kinematic: follow the transform. Dynamic: game code moved the object, so the body jumps there.
  const btTransform pose = body.ShapeOf ? body.ShapeOf->Pose : ToBt(position, rotation);
  if (body.Kinematic && pose == rigid->getWorldTransform()) return;
  rigid->setWorldTransform(pose);
  // Bullet works out a kinematic body's velocity from the gap between its two transforms, so that
  // gap is kept for those. For a body that jumps it is closed, or the jump would count as motion.
  if (!body.Kinematic) rigid->setInterpolationWorldTransform(pose);
  Bullet.updateSingleAabb(rigid);
  body.WrittenPosition = position;
  body.WrittenRotation = rotation;
}

// ---- Step ------------------------------------------------------------------------------------

void WorldImpl::Step(float dt) {
  Sync();
  // These bodies move before Bullet's step, so Bullet's bodies meet them at their new places.
  for (auto& body : Bodies)
    if (body->Own && body->Body) StepOwnBody(*body, dt);
  Bullet.stepSimulation(dt, 0);   // exactly one step of dt
  if (WriteBackBodies()) Sync();  // the moved bodies' colliders, and anything under their objects
  UpdateTriggers();
}

// Copies the simulated poses to the transforms and returns whether any body was written. Kinematic
// bodies are skipped because they follow the transform instead.
bool WorldImpl::WriteBackBodies() {
  bool any = false;
  for (auto& body : Bodies) {
    if (!body->Body || body->Kinematic) continue;
    any = true;
    Rigidbody& rb = *body->Owner;
    Transform& transform = rb.GetTransform();
    const btTransform& pose = body->Body->getWorldTransform();
    const glm::quat rotation = ToGlm(pose.getRotation());
    glm::vec3 offset(0.0f);
    // Bullet's pose sits at the shape's centre, so the offset UpdatePose added is taken off again:
    // centre (0, 1, 0), scale 1, no rotation and a pose at y = 3 put the transform at y = 2.
    if (body->ShapeOf) offset = rotation * (transform.LossyScale() * body->ShapeOf->Owner->Center);
    transform.SetRotation(rotation);
    transform.SetPosition(ToGlm(pose.getOrigin()) - offset);
    // Read back and not copied from the values above, since setting a world position through a
    // parent may round it and SyncBody would then see a move.
    body->WrittenPosition = transform.Position();
    body->WrittenRotation = transform.Rotation();
  }
  return any;
}

// Finds the trigger pairs that overlap now and compares them with Pairs, which holds those of the
// last pass, then sends the exits and after them the enters. The search is finished before the
// first message, since handlers may change the lists it walks.
void WorldImpl::UpdateTriggers() {
  using Key = std::pair<std::uint64_t, std::uint64_t>;
  struct Found {
    Key K;
    Collider* A;  // the lower serial
    Collider* B;
  };
  std::vector<Found> found;
  std::vector<ColliderProxy*> nearby;
  // At least one side must be a mover, so two still colliders never make a pair, even if one is a
  // trigger.
  for (ColliderProxy* mover : Movers) {
    ColliderProxy& p = *mover;
    if (!p.Built()) continue;
    nearby.clear();
    Nearby(p.AabbMin, p.AabbMax, nearby);
    for (ColliderProxy* q : nearby) {
      if (q == &p || !q->Built() || (!p.Trigger && !q->Trigger)) continue;
      if (q->Mover && q->Serial < p.Serial) continue;  // that pair is looked at from q's side
      if (SameHierarchy(*q->Owner, *p.Owner)) continue;
      if (!LayersCollide(p.Layer, q->Layer)) continue;
      if (!Overlap(p, *q)) continue;
      // The lower serial goes first, so a pair has one key however it was found: serials 9 and 4
      // give (4, 9).
      ColliderProxy* lo = p.Serial < q->Serial ? &p : q;
      ColliderProxy* hi = p.Serial < q->Serial ? q : &p;
      found.push_back(Found{Key{lo->Serial, hi->Serial}, lo->Owner, hi->Owner});
    }
  }
  // Sorting serves both the removal of duplicates and the binary search, and it makes enter
  // messages go out in order of registration.
  std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.K < y.K; });
  found.erase(std::unique(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.K == y.K; }),
              found.end());

  std::vector<Key> exits;
  for (const auto& [key, pair] : Pairs) {
    const bool still = std::binary_search(found.begin(), found.end(), Found{key, nullptr, nullptr},
                                          [](const Found& x, const Found& y) { return x.K < y.K; });
    // Keys are kept and not iterators, because a handler may erase pairs before their turn comes.
    if (!still) exits.push_back(key);
  }
  // Refs replace the raw pointers of Found from here on, since an earlier handler may destroy a
  // collider that waits for its message.
  struct Enter {
    Key K;
    Ref<Collider> A;
    Ref<Collider> B;
  };
  std::vector<Enter> enters;
  for (const Found& f : found)
    if (Pairs.find(f.K) == Pairs.end()) enters.push_back(Enter{f.K, f.A, f.B});

  // Handlers may disable or enable colliders; each message checks that its pair still stands.
  for (const Key& key : exits) {
    auto it = Pairs.find(key);
    if (it == Pairs.end()) continue;
    // Copied before the erase, and erased before the message, so the handler sees the pair as
    // ended.
    TriggerPair pair = it->second;
    Pairs.erase(it);
    if (pair.A && pair.B) Deliver(*pair.A, *pair.B, false);
  }
  // A collider that was disabled and enabled again by a handler is registered under a new serial,
  // so the overlap found earlier no longer speaks for it.
  auto registeredAs = [](const Ref<Collider>& c, std::uint64_t serial) {
    return c && c->m_Proxy && c->m_Proxy->Serial == serial;
  };
  for (Enter& enter : enters) {
    if (!registeredAs(enter.A, enter.K.first) || !registeredAs(enter.B, enter.K.second)) continue;
    if (Pairs.find(enter.K) != Pairs.end()) continue;
    // Recorded before the message: if the handler disables one of the two, Unregister finds the
    // pair and sends the matching exit.
    Pairs.emplace(enter.K, TriggerPair{enter.A, enter.B});
    Deliver(*enter.A, *enter.B, true);
  }
}

void WorldImpl::Deliver(Collider& a, Collider& b, bool enter) {
  // No messages go out for objects of a scene that is being unloaded.
  if (Unloading && (&a.GetGameObject().GetScene() == Unloading || &b.GetGameObject().GetScene() == Unloading)) return;
  Ref<Collider> refA(&a);
  Ref<Collider> refB(&b);
  SendTo(a.GetGameObject(), b, enter);
  // The first object's handlers may have destroyed either collider, in which case the second
  // object hears nothing.
  if (!refA || !refB) return;
  SendTo(b.GetGameObject(), a, enter);
}

void WorldImpl::SendTo(GameObject& object, Collider& other, bool enter) {
  if (object.IsDestroyPending()) return;
  Ref<GameObject> self(&object);
  Ref<Collider> otherRef(&other);
  std::vector<Ref<Component>> components;
  components.reserve(object.Components().size());
  // Handlers may add or remove components, so the list is copied as Refs. Components added
  // meanwhile get no message, and destroyed ones are skipped.
  for (const auto& component : object.Components()) components.emplace_back(component.get());
  for (Ref<Component>& ref : components) {
    // Checked before each call, because the handlers receive the other collider by reference.
    if (!self || !otherRef) return;
    Component* component = ref.Get();
    if (!component) continue;
    if (enter)
      component->OnTriggerEnter(other);
    else
      component->OnTriggerExit(other);
  }
}

// ---- Shared tests ----------------------------------------------------------------------------

void WorldImpl::Nearby(const btVector3& aabbMin, const btVector3& aabbMax, std::vector<ColliderProxy*>& out) {
  // The hits are candidates only: broadphase boxes can be wider than the shapes in them.
  ProxyCollector collector(out);
  Broadphase.aabbTest(aabbMin, aabbMax, collector);
}

// Appends world-space corners, three to a triangle, without clearing the output. The local box
// encloses the turned world box and is often larger, so callers must still test each triangle.
void WorldImpl::GeometryTriangles(const ColliderProxy& proxy, glm::vec3 lo, glm::vec3 hi,
                                  std::vector<glm::vec3>& out) const {
  if (!proxy.Key.Geometry) return;
  const Aabb local = WorldBoxToLocal(proxy.World.WorldToLocal, lo, hi);
  VectorSink sink(proxy.World.LocalToWorld, out);
  proxy.Key.Geometry->CollectTriangles(local, sink);
}

// Compares squared distances, which avoids roots, and counts bare contact as overlap: radii 1 and
// 2 with centres 3 apart give 9 <= 9.
bool WorldImpl::SphereOverlap(const ColliderProxy& proxy, glm::vec3 center, float radius) const {
  const WorldShape& w = proxy.World;
  switch (proxy.Key.Kind) {
    case ColliderKind::Sphere: {
      const float reach = radius + w.Radius;
      const glm::vec3 d = center - w.Center;
      return glm::dot(d, d) <= reach * reach;
    }
    case ColliderKind::Box: {
      const glm::vec3 d = center - ClosestPointInBox(center, w.Center, w.Rotation, w.HalfExtents);
      return glm::dot(d, d) <= radius * radius;
    }
    case ColliderKind::Capsule:
    case ColliderKind::Controller: {
      const float reach = radius + w.Radius;
      const glm::vec3 d = center - ClosestPointOnSegment(center, w.SegmentA, w.SegmentB);
      return glm::dot(d, d) <= reach * reach;
    }
    case ColliderKind::Geometry: {
      // Geometry is treated as a surface, so a sphere wholly behind it that reaches no triangle
      // does not overlap.
      std::vector<glm::vec3> triangles;
      GeometryTriangles(proxy, center - glm::vec3(radius), center + glm::vec3(radius), triangles);
      for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const glm::vec3 d = center - ClosestPointOnTriangle(center, triangles[i], triangles[i + 1], triangles[i + 2]);
        if (glm::dot(d, d) <= radius * radius) return true;
      }
      return false;
    }
  }
  return false;
}

bool WorldImpl::Overlap(const ColliderProxy& a, const ColliderProxy& b) const {
  // Spheres are handled against every kind at once, so below these two lines neither side is one.
  // Both proxies must be built, since their shapes are used without a check.
  if (a.Key.Kind == ColliderKind::Sphere) return SphereOverlap(b, a.World.Center, a.World.Radius);
  if (b.Key.Kind == ColliderKind::Sphere) return SphereOverlap(a, b.World.Center, b.World.Radius);
  if (IsCapsuleLike(a.Key.Kind) && IsCapsuleLike(b.Key.Kind)) {
    const float reach = a.World.Radius + b.World.Radius;
    // A capsule is a segment with a thickness, so two of them touch when their segments are no
    // farther apart than both radii together.
    return SegmentSegmentDistanceSq(a.World.SegmentA, a.World.SegmentB, b.World.SegmentA, b.World.SegmentB) <=
           reach * reach;
  }
  if (a.IsGeometry() && b.IsGeometry()) return false;  // two surfaces: never a trigger pair
  if (a.IsGeometry() || b.IsGeometry()) {
    const ColliderProxy& geometry = a.IsGeometry() ? a : b;
    const ColliderProxy& convex = a.IsGeometry() ? b : a;
    std::vector<glm::vec3> triangles;
    GeometryTriangles(geometry, ToGlm(convex.AabbMin), ToGlm(convex.AabbMax), triangles);
    // Spheres and geometry pairs are dealt with above, so what remains is a box or a capsule and
    // the cast to a convex shape holds.
    const auto& shape = static_cast<const btConvexShape&>(*convex.Shape);
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
      btTriangleShape triangle(ToBt(triangles[i]), ToBt(triangles[i + 1]), ToBt(triangles[i + 2]));
      // Bullet would give the triangle a margin and make it thicker than the surface. Its corners
      // are already in world space, hence the identity pose below.
      triangle.setMargin(0.0f);
      if (ConvexOverlap(shape, convex.Pose, triangle, btTransform::getIdentity())) return true;
    }
    return false;
  }
  return ConvexOverlap(static_cast<const btConvexShape&>(*a.Shape), a.Pose, static_cast<const btConvexShape&>(*b.Shape),
                       b.Pose);
}

// The direction must have unit length, as Raycast ensures, for the distances to come out in world
// units.
std::optional<RayShapeHit> WorldImpl::RayTest(const ColliderProxy& proxy, glm::vec3 origin, glm::vec3 direction,
                                              float maxDistance) const {
  const WorldShape& w = proxy.World;
  switch (proxy.Key.Kind) {
    case ColliderKind::Sphere:
      return RaySphere(origin, direction, maxDistance, w.Center, w.Radius);
    case ColliderKind::Box:
      return RayBox(origin, direction, maxDistance, w.Center, w.Rotation, w.HalfExtents);
    case ColliderKind::Capsule:
    case ColliderKind::Controller:
      return RayCapsule(origin, direction, maxDistance, w.SegmentA, w.SegmentB, w.Radius);
    case ColliderKind::Geometry: {
      if (!proxy.Key.Geometry) return std::nullopt;
      const glm::vec3 localOrigin(w.WorldToLocal * glm::vec4(origin, 1.0f));
      // The 3x3 part leaves the translation out, which must not affect a direction.
      glm::vec3 localDirection = glm::mat3(w.WorldToLocal) * direction;
      // At scale 2 the stretch is 0.5: a limit of 10 becomes 5 in local units, and a local hit at
      // 3 is 6 in the world.
      const float stretch = glm::length(localDirection);  // local units per world unit along the ray
      // Written as a negation so that NaN is turned away along with zero.
      if (!(stretch > 0.0f)) return std::nullopt;
      localDirection /= stretch;
      const float localMax = std::isinf(maxDistance) ? maxDistance : maxDistance * stretch;
      const std::optional<GeometryRayHit> hit = proxy.Key.Geometry->Raycast(localOrigin, localDirection, localMax);
      if (!hit) return std::nullopt;
      const float distance = hit->Distance / stretch;
      // Checked again in world units, as the conversion may round past the limit.
      if (distance < 0.0f || distance > maxDistance) return std::nullopt;
      // Normals go through the inverse transpose, which keeps them at right angles to the surface
      // under uneven scale; the length is restored below.
      glm::vec3 normal = glm::transpose(glm::mat3(w.WorldToLocal)) * hit->Normal;
      const float length = glm::length(normal);
      // A normal of zero length cannot be scaled to 1, so the hit is taken to face the ray.
      normal = length > 0.0f ? normal / length : -direction;
      return RayShapeHit{distance, normal};
    }
  }
  return std::nullopt;
}

}  // namespace detail

// ---- PhysicsWorld ----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine)
    : m_Engine(&engine), m_Impl((detail::UsePooledBulletMemory(), std::make_unique<detail::WorldImpl>(*this))) {
  assert(!g_World && "one physics world at a time");
  g_World = this;
  engine.AddSystem(*this, SystemOrder::Physics);
  // Colliders and bodies already awake (a world made after a scene loaded) join now.
  for (Scene* scene : {engine.ActiveScene(), &engine.PersistentScene()}) {
    if (!scene) continue;
    for (const auto& object : scene->Objects()) {
      for (const auto& component : object->Components()) {
        // Components that are not active yet are left out; they register when they are enabled.
        if (!component->IsActiveAndEnabled()) continue;
        if (auto* collider = dynamic_cast<Collider*>(component.get())) m_Impl->Register(*collider);
        if (auto* body = dynamic_cast<Rigidbody*>(component.get())) m_Impl->Register(*body);
      }
    }
  }
}

PhysicsWorld::~PhysicsWorld() {
  // The engine may already be gone or be another one, so the system is removed only from the
  // engine it was added to.
  if (Engine::TryGet() == m_Engine) m_Engine->RemoveSystem(*this);
  m_Impl.reset();
  if (g_World == this) g_World = nullptr;
}

PhysicsWorld& PhysicsWorld::Get() {
  // A world must exist; callers that cannot be sure use TryGet and check for null.
  assert(g_World && "no physics world");
  return *g_World;
}

PhysicsWorld* PhysicsWorld::TryGet() { return g_World; }

glm::vec3 PhysicsWorld::Gravity() const { return m_Impl->Gravity; }

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
  // Bodies have Bullet's world gravity switched off, so they get this value from SyncBody at the
  // next sync.
  m_Impl->Gravity = gravity;
  m_Impl->Bullet.setGravity(detail::ToBt(gravity));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  assert(a >= 0 && a < 32 && b >= 0 && b < 32 && "layers are 0 to 31");
  // Where asserts are compiled out, a bad layer is ignored before it can index past the matrix or
  // shift too far.
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  auto& matrix = m_Impl->LayerMatrix;
  const auto ia = static_cast<std::size_t>(a);
  const auto ib = static_cast<std::size_t>(b);
  if (ignore) {
    // Both rows change, since LayerFilter reads just one of them: for layers 2 and 5, bit 5 of row
    // 2 and bit 2 of row 5.
    matrix[ia] &= ~(1u << b);
    matrix[ib] &= ~(1u << a);
  } else {
    matrix[ia] |= 1u << b;
    matrix[ib] |= 1u << a;
  }
  // Bullet keeps pairs it already made; making the objects again drops them.
  for (auto& proxy : m_Impl->Colliders) m_Impl->MarkRebuild(*proxy);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  // Layers out of range are reported as not ignored.
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return !m_Impl->LayersCollide(a, b);
}

void PhysicsWorld::SyncTransforms() { m_Impl->Sync(); }

int PhysicsWorld::ColliderCount() const { return static_cast<int>(m_Impl->Colliders.size()); }

// Ends the silence that SceneUnloading began.
void PhysicsWorld::BeginFrame() { m_Impl->Unloading = nullptr; }

void PhysicsWorld::PhysicsStep(float dt) { m_Impl->Step(dt); }

// Frees what was retired during the frame even if no sync follows.
void PhysicsWorld::EndFrame() { m_Impl->FlushRetired(); }

void PhysicsWorld::SceneUnloading(Scene& scene) { m_Impl->Unloading = &scene; }

// Returns the nearest hit. The broadphase narrows the colliders down to candidates, and each exact
// test looks no farther than the best hit so far.
std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                LayerMask layerMask, QueryTriggers triggers) {
  detail::WorldImpl& impl = *m_Impl;
  impl.Sync();
  const float length = glm::length(direction);
  // The negated comparisons also turn away NaN. A zero or infinite direction cannot be normalised
  // and gives no hit.
  if (!(maxDistance >= 0.0f) || !(length > 0.0f) || !std::isfinite(length) || impl.Colliders.empty())
    return std::nullopt;
  direction /= length;
  // Nothing lies beyond the broadphase's bounds, so even an unlimited ray has an end.
  btVector3 boundsMin;
  btVector3 boundsMax;
  impl.Broadphase.getBroadphaseAabb(boundsMin, boundsMax);
  boundsMin -= btVector3(1.0f, 1.0f, 1.0f);  // so a ray ending on a flat box's face still reaches it
  boundsMax += btVector3(1.0f, 1.0f, 1.0f);
  float tEnter = 0.0f;
  float tExit = 0.0f;
  if (!detail::RayAabb(origin, direction, detail::ToGlm(boundsMin), detail::ToGlm(boundsMax), tEnter, tExit) ||
      tExit < 0.0f)
    return std::nullopt;
  // With an unlimited distance and bounds left after 80 units, the ray ends at 80, which gives the
  // broadphase a finite end point.
  const float end = std::min(maxDistance, tExit);

  std::vector<detail::ColliderProxy*> candidates;
  detail::ProxyCollector collector(candidates);
  for (int i = 0; i < 3; ++i) {
    // Bullet's box test multiplies by the inverse direction; an axis the ray does not move along
    // gets a huge value in place of a division by zero.
    collector.m_rayDirectionInverse[i] = direction[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[i];
    collector.m_signs[i] = collector.m_rayDirectionInverse[i] < 0.0f ? 1u : 0u;
  }
  collector.m_lambda_max = end;
  impl.Broadphase.rayTest(detail::ToBt(origin), detail::ToBt(origin + direction * end), collector);

  std::optional<RaycastHit> best;
  float bestDistance = maxDistance;
  auto consider = [&](detail::ColliderProxy& proxy) {
    if (!proxy.Built() || (layerMask & LayerBit(proxy.Layer)) == 0) return;
    if (proxy.Trigger && triggers == QueryTriggers::Ignore) return;
    const std::optional<detail::RayShapeHit> hit = impl.RayTest(proxy, origin, direction, bestDistance);
    // On a tie the earlier hit stays. With no hit yet, one at exactly the maximum distance is
    // still taken.
    if (!hit || (best && hit->Distance >= bestDistance)) return;
    bestDistance = hit->Distance;
    best = RaycastHit{proxy.Owner, origin + direction * hit->Distance, hit->Normal, hit->Distance};
  };
  // Primitives first: a near hit shortens the geometry's walk.
  for (detail::ColliderProxy* proxy : candidates)
    if (!proxy->IsGeometry()) consider(*proxy);
  for (detail::ColliderProxy* proxy : candidates)
    if (proxy->IsGeometry()) consider(*proxy);
  return best;
}

// Fills the span with at most as many colliders as fit and returns how many were written. If there
// are more, those registered first are kept.
int PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, std::span<Collider*> results, LayerMask layerMask,
                                QueryTriggers triggers) {
  detail::WorldImpl& impl = *m_Impl;
  impl.Sync();
  // A NaN radius fails this test too. Radius 0 is allowed and asks what contains or touches the
  // point.
  if (!(radius >= 0.0f) || results.empty()) return 0;
  std::vector<detail::ColliderProxy*> candidates;
  impl.Nearby(detail::ToBt(center - glm::vec3(radius)), detail::ToBt(center + glm::vec3(radius)), candidates);
  // Order in the broadphase depends on its inner state. Sorting by serial gives repeatable results
  // and puts duplicates side by side for the removal below.
  std::sort(candidates.begin(), candidates.end(),
            [](const detail::ColliderProxy* a, const detail::ColliderProxy* b) { return a->Serial < b->Serial; });
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::size_t count = 0;
  for (detail::ColliderProxy* proxy : candidates) {
    if (!proxy->Built() || (layerMask & LayerBit(proxy->Layer)) == 0) continue;
    if (proxy->Trigger && triggers == QueryTriggers::Ignore) continue;
    if (!impl.SphereOverlap(*proxy, center, radius)) continue;
    results[count++] = proxy->Owner;
    if (count == results.size()) break;
  }
  return static_cast<int>(count);
}

}  // namespace engine
