#include "engine/core/scene.h"

#include <algorithm>
#include <cassert>

#include "engine/core/engine.h"

namespace engine {

Scene::~Scene() {
  // Children before parents, so no transform points at a freed parent while it goes.
  for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it) {
    GameObject& o = **it;
    o.m_Transform.DetachFromParent();
    for (Transform* child : o.m_Transform.m_Children) child->m_Parent = nullptr;
    o.m_Transform.m_Children.clear();
  }
  m_Objects.clear();
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* raw = owned.get();
  m_Objects.push_back(std::move(owned));
  if (parent) {
    assert(&parent->Owner().GetScene() == this && "the parent lives in another scene");
    raw->m_Transform.SetParent(parent, false);
  }
  return raw;
}

GameObject* Scene::FindObject(std::string_view path) const {
  std::string_view head = path;
  std::string_view rest;
  if (std::size_t slash = path.find('/'); slash != std::string_view::npos) {
    head = path.substr(0, slash);
    rest = path.substr(slash + 1);
  }
  for (const auto& o : m_Objects) {
    if (o->m_DestroyPending || o->m_Transform.Parent() || o->Name() != head) continue;
    if (rest.empty()) return o.get();
    if (Transform* t = o->m_Transform.Find(rest)) return &t->Owner();
  }
  return nullptr;
}

std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
  auto it = std::find_if(m_Objects.begin(), m_Objects.end(), [object](const auto& o) { return o.get() == object; });
  assert(it != m_Objects.end());
  if (it == m_Objects.end()) return nullptr;
  std::unique_ptr<GameObject> owned = std::move(*it);
  m_Objects.erase(it);
  return owned;
}

void Scene::Adopt(std::unique_ptr<GameObject> object) {
  if (object) m_Objects.push_back(std::move(object));
}

}  // namespace engine
