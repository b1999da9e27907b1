#pragma once
// Scene: the objects of one loaded scene, in creation order. The engine holds the active scene
// and a persistent scene for objects that survive scene loads. A scene under construction is not
// live: its components wake only when the engine activates it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {

class Engine;

class Scene {
public:
  Scene(Engine& engine, std::string name) : m_Engine(&engine), m_Name(std::move(name)) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return m_Name; }
  Engine& GetEngine() const { return *m_Engine; }
  bool IsLive() const { return m_Live; }

  // Creates an active object, at the root or under parent (which must belong to this scene).
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);

  // A later build step, run one per frame while the scene loads asynchronously.
  void AddBuildStep(std::function<void(Scene&)> step) { m_BuildSteps.push_back(std::move(step)); }

  // In creation order. The reference stays valid until an object is next created or destroyed.
  const std::vector<std::unique_ptr<GameObject>>& Objects() const {
    if (m_Holes > 0) CloseHoles();
    return m_Objects;
  }
  GameObject* FindObject(std::string_view name) const;  // first root object by name, or "A/B/C" path

  template <class T>
  T* FindObjectOfType() const {
    for (const auto& o : Objects()) {
      if (o->m_DestroyPending || !o->ActiveInHierarchy()) continue;
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }

private:
  friend class Engine;
  friend class GameObject;

  std::unique_ptr<GameObject> Release(GameObject* object);
  void Adopt(std::unique_ptr<GameObject> object);
  void CloseHoles() const;

  Engine* m_Engine;
  std::string m_Name;
  bool m_Live = false;
  // A released object leaves null in its slot (so releasing costs the same in any scene); the
  // holes close, in order, the next time the list is read.
  mutable std::vector<std::unique_ptr<GameObject>> m_Objects;
  mutable std::size_t m_Holes = 0;
  std::vector<std::function<void(Scene&)>> m_BuildSteps;
};

// A template ("prefab"): cloning it creates an object and lets the factory configure it.
struct ObjectTemplate {
  std::string Name;
  std::function<void(GameObject&)> Build;
};

}  // namespace engine
