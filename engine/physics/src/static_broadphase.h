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

#include <btBulletCollisionCommon.h>

namespace engine::detail {

class StaticSetBroadphase final : public btDbvtBroadphase {
public:
  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
};

}  // namespace engine::detail
