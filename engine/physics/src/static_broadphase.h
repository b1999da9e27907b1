#pragma once
// StaticSetBroadphase: Bullet's dynamic-tree broadphase, except that a static collider goes
// straight into the tree of things that do not move.
//
// Bullet puts every new proxy in the tree of moving things and tests it there against every box
// it touches, then against the static tree as well. A save that puts thousands of ores in one
// spot made each new ore visit every other one (each pair refused by the filter, but each one
// looked at): quadratic, minutes for 100 000. Static colliders never pair with each other, so a
// new one is tested against the moving tree only, and one that is put somewhere else (a static
// collider placed after it was made) stays in the static tree and is tested against the moving
// tree only. Moving things find static ones from their side, as before.
//
// A static collider that leaves is retired at once (out of every pair, and with no group and no
// mask, passed over by every test and pair search) and taken out of the tree with the others that
// left at the next RemoveRetired: one by one when they are few, or, when a large share of the
// static tree goes in one frame (a new game clearing thirty thousand ores), by building the tree
// again from the ones that stay, which costs one visit per node instead of a walk up the tree
// per leaf.

#include <vector>

#include <btBulletCollisionCommon.h>

namespace engine::detail {

class StaticSetBroadphase final : public btDbvtBroadphase {
public:
  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;

  // Retires a proxy of the static tree (false, and nothing done, for any other): its pairs go now,
  // the proxy itself at the next RemoveRetired. Its collision object must outlive that call, since
  // a test passing over the proxy still looks at the object.
  bool Retire(btBroadphaseProxy* proxy, btDispatcher* dispatcher);
  void RemoveRetired();
  bool HasRetired() const { return !m_Retired.empty(); }

private:
  std::vector<btDbvtProxy*> m_Retired;
};

}  // namespace engine::detail
