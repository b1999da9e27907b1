#include "static_broadphase.h"

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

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

// The box a static proxy has in the tree: its own, grown by up to a millimetre on each axis by an
// amount that differs from proxy to proxy. Bullet's tree picks the nearer child for a new leaf
// and the second on a tie, so boxes that are all alike (many ores in one spot) would grow it
// into a chain that every insertion walks to the end; told apart, they make a shallow tree. A
// box a little larger than the shape only adds candidates that the exact tests then refuse.
btDbvtVolume TreeBox(const btVector3& aabbMin, const btVector3& aabbMax, int id) {
  std::uint32_t h = static_cast<std::uint32_t>(id) * 2654435761u;
  btVector3 grow;
  for (int axis = 0; axis < 3; ++axis) {
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    grow[axis] = static_cast<btScalar>(h & 0xFFFFu) * static_cast<btScalar>(1e-3 / 65536.0);
  }
  return btDbvtVolume::FromMM(aabbMin, aabbMax + grow);
}

bool IsRetired(const btDbvtProxy* proxy) {
  return proxy->m_collisionFilterGroup == 0 && proxy->m_collisionFilterMask == 0;
}

// Bullet's stage lists: newest first, linked through links[0] (towards the head) and links[1].
void Unlink(btDbvtProxy* proxy, btDbvtProxy*& head) {
  if (proxy->links[0])
    proxy->links[0]->links[1] = proxy->links[1];
  else
    head = proxy->links[1];
  if (proxy->links[1]) proxy->links[1]->links[0] = proxy->links[0];
  proxy->links[0] = proxy->links[1] = nullptr;
}

void FreeProxy(btDbvtProxy* proxy) {
  proxy->~btDbvtProxy();
  btAlignedFree(proxy);
}

}  // namespace

bool StaticSetBroadphase::Retire(btBroadphaseProxy* absproxy, btDispatcher* dispatcher) {
  auto* proxy = static_cast<btDbvtProxy*>(absproxy);
  if (proxy->stage != STAGECOUNT || IsRetired(proxy)) return false;
  m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
  proxy->m_collisionFilterGroup = 0;
  proxy->m_collisionFilterMask = 0;
  m_Retired.push_back(proxy);
  return true;
}

void StaticSetBroadphase::RemoveRetired() {
  if (m_Retired.empty()) return;
  btDbvt& tree = m_sets[1];
  const bool rebuild = m_Retired.size() >= 64 && m_Retired.size() * 2 >= static_cast<std::size_t>(tree.m_leaves);
  if (rebuild) {
    std::vector<btDbvtProxy*> keep;
    for (btDbvtProxy* p = m_stageRoots[STAGECOUNT]; p; p = p->links[1])
      if (!IsRetired(p)) keep.push_back(p);
    tree.clear();
    tree.m_leaves = 0;
    m_stageRoots[STAGECOUNT] = nullptr;
    // Oldest first, so the list comes out newest first as before.
    for (auto it = keep.rbegin(); it != keep.rend(); ++it) {
      btDbvtProxy* p = *it;
      p->leaf = tree.insert(TreeBox(p->m_aabbMin, p->m_aabbMax, p->m_uniqueId), p);
      p->links[0] = nullptr;
      p->links[1] = m_stageRoots[STAGECOUNT];
      if (m_stageRoots[STAGECOUNT]) m_stageRoots[STAGECOUNT]->links[0] = p;
      m_stageRoots[STAGECOUNT] = p;
    }
    for (btDbvtProxy* p : m_Retired) FreeProxy(p);
  } else {
    for (btDbvtProxy* p : m_Retired) {
      tree.remove(p->leaf);
      Unlink(p, m_stageRoots[STAGECOUNT]);
      FreeProxy(p);
    }
  }
  m_Retired.clear();
  m_needcleanup = true;
}

btBroadphaseProxy* StaticSetBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                    void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                    btDispatcher* dispatcher) {
  if (collisionFilterGroup != btBroadphaseProxy::StaticFilter)
    return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                         collisionFilterMask, dispatcher);
  auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16))
      btDbvtProxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
  const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);  // for finding pairs
  // The static stage: Bullet's own bookkeeping for proxies in the static tree (its stage lists
  // are linked through links[0] / links[1], newest first).
  proxy->stage = STAGECOUNT;
  proxy->m_uniqueId = ++m_gid;
  proxy->leaf = m_sets[1].insert(TreeBox(aabbMin, aabbMax, proxy->m_uniqueId), proxy);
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

void StaticSetBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                  btDispatcher* dispatcher) {
  auto* proxy = static_cast<btDbvtProxy*>(absproxy);
  if (proxy->stage != STAGECOUNT || proxy->m_collisionFilterGroup != btBroadphaseProxy::StaticFilter) {
    btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
    return;
  }
  btDbvtVolume box = TreeBox(aabbMin, aabbMax, proxy->m_uniqueId);
  m_sets[1].update(proxy->leaf, box);
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
  m_needcleanup = true;  // pairs it left behind are dropped at the next collide
  if (!m_deferedcollide) {
    PairWithNew collide;
    collide.Owner = this;
    collide.Proxy = proxy;
    m_sets[0].collideTV(m_sets[0].m_root, box, collide);
  }
}

}  // namespace engine::detail
