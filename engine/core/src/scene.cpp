/*
 * Owns the scene's objects in one list, where each object remembers its own slot so that it can be
 * taken out without a search. Taking one out of the middle leaves a null hole, which keeps the
 * other slots valid until CloseHoles packs the list and renumbers them.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <cassert>

#include "engine/core/engine.h"

namespace engine {

Scene::~Scene() {
  detail::HierarchyChanged();
  // Children before parents, so no transform points at a freed parent while it goes.
  for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it) {
    if (!*it) continue;
    GameObject& o = **it;
    o.m_Transform.DetachFromParent();
    // Children in later slots have already detached themselves, so those still here sit in earlier
    // slots, as can happen after reparenting.
    for (Transform* child : o.m_Transform.m_Children)
      if (child) child->m_Parent = nullptr;
    o.m_Transform.m_Children.clear();
    o.m_Transform.m_ChildHoles = 0;
  }
  m_Objects.clear();
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  detail::HierarchyChanged();
  GameObject* raw = owned.get();
  raw->m_SceneSlot = m_Objects.size();
  m_Objects.push_back(std::move(owned));
  if (parent) {
    assert(&parent->Owner().GetScene() == this && "the parent lives in another scene");
    raw->m_Transform.SetParent(parent, false);
  }
  return raw;
}

// The first path part is matched against root objects only and the rest below them. When the rest
// isn't found under one root, the search goes on to the next root of that name.
GameObject* Scene::FindObject(std::string_view path) const {
  std::string_view head = path;
  std::string_view rest;
  if (std::size_t slash = path.find('/'); slash != std::string_view::npos) {
    head = path.substr(0, slash);
    rest = path.substr(slash + 1);
  }
  for (const auto& o : Objects()) {
    if (o->m_DestroyPending || o->m_Transform.Parent() || o->Name() != head) continue;
    if (rest.empty()) return o.get();
    if (Transform* t = o->m_Transform.Find(rest)) return &t->Owner();
  }
  return nullptr;
}

std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
  const std::size_t slot = object ? object->m_SceneSlot : m_Objects.size();
  assert(slot < m_Objects.size() && m_Objects[slot].get() == object);
  if (slot >= m_Objects.size() || m_Objects[slot].get() != object) return nullptr;
  detail::HierarchyChanged();
  std::unique_ptr<GameObject> owned = std::move(m_Objects[slot]);
  // With A, B and C in the list, releasing B leaves a hole and m_Holes at 1; releasing C then pops
  // both C's slot and that hole, and m_Holes is 0 again.
  if (slot + 1 == m_Objects.size()) {
    m_Objects.pop_back();
    while (!m_Objects.empty() && !m_Objects.back()) {
      m_Objects.pop_back();
      --m_Holes;
    }
  } else {
    ++m_Holes;
  }
  return owned;
}

void Scene::Adopt(std::unique_ptr<GameObject> object) {
  if (!object) return;
  detail::HierarchyChanged();
  object->m_SceneSlot = m_Objects.size();
  m_Objects.push_back(std::move(object));
}

void Scene::CloseHoles() const {
  std::erase(m_Objects, nullptr);
  m_Holes = 0;
  // Slots after a removed hole have shifted down, and Release would refuse an object whose slot is
  // out of date.
  for (std::size_t i = 0; i < m_Objects.size(); ++i) m_Objects[i]->m_SceneSlot = i;
}

}  // namespace engine
