#pragma once
// PhysicsWorld: the scene's physics, on Bullet. The program (or a test fixture) creates one after
// the engine and before loading scenes; it registers itself as the engine's physics system and
// PhysicsWorld::Get() returns it, the way Engine::Get() does.
//   Raycast         nearest hit along a ray, up to a distance (infinity allowed), on a layer mask
//   OverlapSphere   colliders touching a sphere, into a buffer the caller owns
//   PhysicsStep     the engine calls it at the fixed step, after FixedUpdate: colliders follow
//                   their transforms, bodies move, then trigger enter/exit messages go out
//   EndFrame        after the frame's destruction: the still colliders destroyed in it leave the
//                   broadphase's tree together
// Queries see the transforms as they are at the moment of the call. Main thread only.
//
// Trigger messages: while a trigger and another collider overlap, and at least one of the two
// belongs to an object with a Rigidbody or a CharacterController (static things never report
// each other), both objects' components get OnTriggerEnter once with the other collider, and
// OnTriggerExit once when they part, or at once when either collider is disabled or destroyed
// (a destroyed object itself gets none). Of one pair, the collider that joined the world first
// hears first. Objects of a scene being unloaded get none.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"

namespace engine {

namespace detail {
struct WorldImpl;
}

// One bit per layer: bit n set means layer n is included.
using LayerMask = std::uint32_t;
constexpr LayerMask AllLayers = 0xFFFFFFFFu;
constexpr LayerMask LayerBit(int layer) { return (layer >= 0 && layer < 32) ? (LayerMask{1} << layer) : 0u; }

// Whether a query counts trigger colliders.
enum class QueryTriggers { Ignore, Collide };

// What a ray met. The collider is held through a liveness check: a hit kept after its collider
// was destroyed (an ore dug away a frame later) tests empty instead of dangling, so a caller that
// keeps a hit checks `hit.Collider` before Object() or HitTransform().
struct RaycastHit {
  Ref<engine::Collider> Collider;
  glm::vec3 Point{0.0f};
  glm::vec3 Normal{0.0f, 1.0f, 0.0f};  // unit, the outward normal of the surface hit
  float Distance = 0.0f;               // from the origin, world units

  GameObject& Object() const { return Collider->GetGameObject(); }
  Transform& HitTransform() const { return Collider->GetTransform(); }
};

class PhysicsWorld final : public EngineSystem {
public:
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static PhysicsWorld& Get();
  static PhysicsWorld* TryGet();

  glm::vec3 Gravity() const;
  void SetGravity(glm::vec3 gravity);  // (0, -9.81, 0) by default

  // Colliders on layers a and b stop blocking each other (bodies, controllers) and stop
  // reporting triggers to each other. Queries are not affected; they use their masks. A body
  // spawned inside a controller's capsule (a charge thrown from the hand) is pushed out of it
  // unless their layers ignore each other.
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;

  // The nearest collider the ray enters within maxDistance. direction need not be unit length;
  // a zero direction, a negative or NaN distance hit nothing. A collider the origin lies inside
  // is not hit. Triggers count only with QueryTriggers::Collide. Against a GeometryCollider the
  // geometry's own ray walk is used, so an unlimited ray costs only the cells it crosses.
  std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance = Infinity,
                                    LayerMask layerMask = AllLayers, QueryTriggers triggers = QueryTriggers::Ignore);

  // Fills results with the colliders within radius of center (touching counts), at most
  // results.size() of them, and returns how many it wrote. Which ones are kept when there are
  // more is fixed for the same scene: the earliest registered first.
  int OverlapSphere(glm::vec3 center, float radius, std::span<Collider*> results, LayerMask layerMask = AllLayers,
                    QueryTriggers triggers = QueryTriggers::Ignore);

  // Brings every collider up to date with its transform and shape fields. Steps and queries
  // call it themselves; it is public for code that wants the cost at a moment of its choosing.
  void SyncTransforms();

  // Number of colliders in the world (tests, benches).
  int ColliderCount() const;

  // EngineSystem.
  void BeginFrame() override;
  void PhysicsStep(float dt) override;
  void EndFrame() override;  // the colliders destroyed this frame leave the broadphase together
  void SceneUnloading(Scene& scene) override;

private:
  friend class Collider;
  friend class Rigidbody;
  friend class CharacterController;

  Engine* m_Engine;
  std::unique_ptr<detail::WorldImpl> m_Impl;
};

}  // namespace engine
