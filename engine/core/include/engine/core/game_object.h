#pragma once
// GameObject: a named thing in a scene, with a tag, a layer (0-31), an active flag, a transform
// in the hierarchy and the components it owns. Created by Scene::CreateObject or by cloning an
// ObjectTemplate; destroyed by Engine::Destroy at the end of the frame.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;

// A count that moves whenever what decides which objects and components take part, and where they
// hang, may have changed: objects made, destroyed or moved between scenes, parents, active flags,
// components added, destroyed, enabled or disabled, scenes activated or unloaded. A cache of a
// walk over the hierarchy (the interface's open panels) keeps it and is good while it is the same.
// Main thread only.
std::uint64_t HierarchyVersion();
namespace detail {
void HierarchyChanged();
}

class GameObject final : public Object {
public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  const std::string& Name() const { return m_Name; }
  void SetName(std::string name) { m_Name = std::move(name); }
  const std::string& Tag() const { return m_Tag; }
  void SetTag(std::string tag) { m_Tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return m_Tag == tag; }
  int Layer() const { return m_Layer; }
  void SetLayer(int layer);

  bool ActiveSelf() const { return m_ActiveSelf; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  Transform& GetTransform() { return m_Transform; }
  const Transform& GetTransform() const { return m_Transform; }
  Scene& GetScene() const { return *m_Scene; }
  // This object's place in its scene's creation order (lower was made earlier).
  std::size_t SceneOrder() const;
  bool IsDestroyPending() const { return m_DestroyPending; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : m_Components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_DestroyPending) return t;
    return nullptr;
  }

  // Depth first, this object first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (Transform* child : m_Transform.Children())
      if (T* found = child->Owner().GetComponentInChildren<T>(includeInactive)) return found;
    return nullptr;
  }

  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (const auto& c : m_Components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_DestroyPending) out.push_back(t);
    for (Transform* child : m_Transform.Children()) child->Owner().GetComponentsInChildren<T>(out, includeInactive);
  }

  const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

private:
  friend class Transform;
  friend class Scene;
  friend class Engine;

  void Attach(std::unique_ptr<Component> component);
  void OnParentChanged();
  // Brings Awake/OnEnable/OnDisable up to date with the active state, for this object and its subtree.
  void RefreshActivation();

  Scene* m_Scene;
  std::size_t m_SceneSlot = 0;  // index in the scene's object list
  std::string m_Name;
  std::string m_Tag = "Untagged";
  int m_Layer = 0;
  bool m_ActiveSelf = true;
  bool m_DestroyPending = false;
  Transform m_Transform;
  std::vector<std::unique_ptr<Component>> m_Components;
};

}  // namespace engine
