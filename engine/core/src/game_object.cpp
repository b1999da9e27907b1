/*
 * Turns changes of an object's active flag, parent or components into the Awake, OnEnable and
 * OnDisable calls they imply. SetActive and OnParentChanged go through RefreshActivation, which
 * walks the subtree, while Attach and SetEnabled settle a single component. Nothing wakes while
 * the scene is not live or the engine defers waking; the flags are merely recorded, and a later
 * refresh acts on them.
 */
#include "engine/core/game_object.h"

#include <cassert>

#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace engine {
namespace {
std::uint64_t g_HierarchyVersion = 0;  // main thread only
}

std::uint64_t HierarchyVersion() { return g_HierarchyVersion; }
void detail::HierarchyChanged() { ++g_HierarchyVersion; }

Transform& Component::GetTransform() const { return m_Owner->GetTransform(); }

// m_Enabled is what was asked for, m_EnableCalled whether OnEnable is in force. The two differ
// while the object is inactive or waking is deferred.
void Component::SetEnabled(bool enabled) {
  if (m_Enabled == enabled) return;
  m_Enabled = enabled;
  detail::HierarchyChanged();
  if (!m_Owner) return;
  Scene& scene = m_Owner->GetScene();
  Engine& engine = scene.GetEngine();
  if (!scene.IsLive() || engine.DeferWaking()) return;
  if (enabled && m_Owner->ActiveInHierarchy() && !m_DestroyPending) {
    if (!m_Awoken) engine.Wake(*this);
    if (!m_EnableCalled) engine.EnableComponent(*this);
  } else if (!enabled && m_EnableCalled) {
    engine.DisableComponent(*this);
  }
}

bool Component::IsActiveAndEnabled() const { return m_EnableCalled && !m_DestroyPending; }

GameObject::GameObject(Scene& scene, std::string name) : m_Scene(&scene), m_Name(std::move(name)), m_Transform(*this) {}

GameObject::~GameObject() {
  // Components go first, while the object they belong to still exists.
  m_Components.clear();
}

std::size_t GameObject::SceneOrder() const {
  m_Scene->Objects();  // closes the holes, so the slot is the place
  return m_SceneSlot;
}

void GameObject::SetLayer(int layer) {
  assert(layer >= 0 && layer < 32 && "layers are 0 to 31");
  // Where asserts are compiled out, 40 becomes 31 and -3 becomes 0. Children keep their own
  // layers.
  m_Layer = layer < 0 ? 0 : (layer > 31 ? 31 : layer);
  m_Transform.SignalSelf();
}

bool GameObject::ActiveInHierarchy() const {
  for (const Transform* t = &m_Transform; t; t = t->Parent())
    if (!t->Owner().m_ActiveSelf) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (m_ActiveSelf == active) return;
  m_ActiveSelf = active;
  detail::HierarchyChanged();
  RefreshActivation();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.m_Owner = this;
  m_Components.push_back(std::move(component));
  detail::HierarchyChanged();
  Engine& engine = m_Scene->GetEngine();
  if (!m_Scene->IsLive() || engine.DeferWaking() || !ActiveInHierarchy() || m_DestroyPending) return;
  engine.Wake(c);
  // Read after Wake, because Awake may have disabled the component or already had it enabled.
  if (c.m_Enabled && c.IsAlive() && !c.m_EnableCalled) engine.EnableComponent(c);
}

// Compares the flags with the wanted state and calls only the hooks still due, so repeating it
// does no harm. An object's own components come before its children.
void GameObject::RefreshActivation() {
  Engine& engine = m_Scene->GetEngine();
  if (!m_Scene->IsLive() || engine.DeferWaking()) return;
  const bool active = ActiveInHierarchy() && !m_DestroyPending;
  Ref<GameObject> self(this);
  // Index loops: a hook may add components or children while we walk them.
  for (std::size_t i = 0; i < m_Components.size() && self; ++i) {
    Component& c = *m_Components[i];
    if (c.m_DestroyPending) continue;
    if (active) {
      if (!c.m_Awoken) engine.Wake(c);
      // Asked again because an Awake just run may have deactivated the object or an ancestor.
      if (c.m_Enabled && !c.m_EnableCalled && ActiveInHierarchy()) engine.EnableComponent(c);
    } else if (c.m_EnableCalled) {
      engine.DisableComponent(c);
    }
  }
  if (!self) return;
  // Copied as Refs, since a child's hooks may destroy or reparent its siblings.
  std::vector<Ref<GameObject>> children;
  children.reserve(m_Transform.Children().size());
  for (Transform* child : m_Transform.Children()) children.emplace_back(&child->Owner());
  for (Ref<GameObject>& child : children)
    if (child) child->RefreshActivation();
}

// An object that becomes a root stays in its present scene; only its activation is refreshed.
void GameObject::OnParentChanged() {
  Transform* parent = m_Transform.Parent();
  if (parent && &parent->Owner().GetScene() != m_Scene) {
    // Follow the parent into its scene, with the whole subtree.
    Scene& target = parent->Owner().GetScene();
    std::vector<GameObject*> subtree;
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      subtree.push_back(o);
      for (Transform* child : o->m_Transform.Children()) stack.push_back(&child->Owner());
    }
    for (GameObject* o : subtree) {
      target.Adopt(o->m_Scene->Release(o));
      o->m_Scene = &target;
    }
  }
  RefreshActivation();
}

}  // namespace engine
