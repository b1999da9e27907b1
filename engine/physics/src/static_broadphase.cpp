#include "static_broadphase.h"

#include <new>
#include <utility>

namespace engine::detail {
namespace {

// Adds a pair for every moving proxy whose box touches the new one (the pair cache's filter
// still has the last word), as Bullet's own insertion does.
struct PairWithNew final : btDbvt::ICollide {
  btDbvtBroadphase* Owner = nullptr;
  btDbvtProxy* Proxy = nullptr;
  void Process(const btDbvtNode* leaf) override {
    auto* other = static_cast<btDbvtProxy*>(leaf->data);
    if (other == Proxy) return;
    btDbvtProxy* a = Proxy;
    btDbvtProxy* b = other;
    if (a > b) std::swap(a, b);
    Owner->m_paircache->addOverlappingPair(a, b);
    ++Owner->m_newpairs;
  }
};

}  // namespace

btBroadphaseProxy* StaticSetBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                    void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                    btDispatcher* dispatcher) {
  if (collisionFilterGroup != btBroadphaseProxy::StaticFilter)
    return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                         collisionFilterMask, dispatcher);
  auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16))
      btDbvtProxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
  const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
  // The static stage: Bullet's own bookkeeping for proxies in the static tree (its stage lists
  // are linked through links[0] / links[1], newest first).
  proxy->stage = STAGECOUNT;
  proxy->m_uniqueId = ++m_gid;
  proxy->leaf = m_sets[1].insert(box, proxy);
  proxy->links[0] = nullptr;
  proxy->links[1] = m_stageRoots[STAGECOUNT];
  if (m_stageRoots[STAGECOUNT]) m_stageRoots[STAGECOUNT]->links[0] = proxy;
  m_stageRoots[STAGECOUNT] = proxy;
  if (!m_deferedcollide) {
    PairWithNew collide;
    collide.Owner = this;
    collide.Proxy = proxy;
    m_sets[0].collideTV(m_sets[0].m_root, box, collide);
  }
  return proxy;
}

}  // namespace engine::detail
