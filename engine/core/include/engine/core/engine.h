#pragma once
// Engine: the frame loop, the scenes and the per-process things every component reaches
// (time, the random generator). One engine exists at a time; Engine::Get() returns it.
//
// One frame, in order (see Frame()):
//   1. systems' PollInput                      input kit reads the devices / the script
//   2. systems' BeginFrame                     main-thread dispatcher drains
//   3. pending Start calls
//   4. fixed steps at FixedDeltaTime: FixedUpdate, then systems' PhysicsStep (which delivers triggers)
//   5. Update
//   6. systems' AfterUpdate                    timers, then tweens
//   7. LateUpdate
//   8. deferred destruction
//   9. scene loading progress
//  10. systems' EndFrame                       terrain swap-in, preferences flush
//  11. systems' Render

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {

// A part of the engine that hooks into the frame loop. Every hook does nothing by default.
class EngineSystem {
public:
  virtual ~EngineSystem() = default;
  virtual void PollInput() {}
  virtual void BeginFrame() {}
  virtual void PhysicsStep(float /*dt*/) {}
  virtual void AfterUpdate() {}
  virtual void EndFrame() {}
  virtual void Render() {}
  // Called when the active scene is about to be unloaded, before its objects are destroyed.
  virtual void SceneUnloading(Scene& /*scene*/) {}
};

// Order of systems inside one hook: lower first.
enum class SystemOrder : int {
  Input = 0,
  Dispatcher = 10,
  Physics = 20,
  Timers = 30,
  Tweens = 40,
  Terrain = 50,
  Game = 60,
  Preferences = 90,
  Render = 100,
};

using SceneBuilder = std::function<void(Scene&)>;

class SceneLoad {
public:
  bool IsDone() const { return m_Done; }
  const std::string& SceneName() const { return m_Name; }

private:
  friend class Engine;
  std::string m_Name;
  bool m_Done = false;
};

class Engine {
public:
  explicit Engine(const Clock& clock, std::uint64_t seed = 1);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Get();
  static Engine* TryGet();

  FrameTime& Time() { return m_Time; }
  Random& Rand() { return m_Random; }

  void AddSystem(EngineSystem& system, SystemOrder order);
  void RemoveSystem(EngineSystem& system);

  // Scenes.
  void RegisterScene(std::string name, SceneBuilder builder);
  bool HasScene(std::string_view name) const;
  // Starts building the named scene; the current scene keeps running until the new one is built.
  // Returns null when no scene of that name is registered.
  std::shared_ptr<const SceneLoad> LoadSceneAsync(std::string_view name);
  // Builds and activates at once (tests, tools). Returns false for an unknown name.
  bool LoadScene(std::string_view name);
  Scene* ActiveScene() const { return m_Active.get(); }
  Scene& PersistentScene() { return *m_Persistent; }
  bool IsLoading() const { return m_Loading != nullptr; }

  // Objects.
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Clones a template under parent (or at the root of the active scene). Its components wake
  // after the factory has run.
  GameObject* Instantiate(const ObjectTemplate& objectTemplate, Transform* parent = nullptr);
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  // Moves a root object and its children to the persistent scene.
  void DontDestroyOnLoad(GameObject* object);

  // The first component of type T on an active object, the active scene first, then the persistent one.
  template <class T>
  T* FindObjectOfType() const {
    if (m_Active && m_Active->IsLive())
      if (T* t = m_Active->FindObjectOfType<T>()) return t;
    return m_Persistent->FindObjectOfType<T>();
  }

  // Destroys every scene and object (OnDestroy runs). Programs call it before tearing down the
  // services the components use; the destructor does it too.
  void Shutdown();

  // The loop.
  void Frame();
  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }

private:
  friend class GameObject;
  friend class Scene;
  friend class Component;

  enum Tick : int { TickFixed = 0, TickUpdate = 1, TickLate = 2, TickCount = 3 };

  // A component takes part in the frame once started, while active and enabled, until destroyed.
  static bool Runs(const Component* component);
  void Wake(Component& component);
  void Forget(Component& component);  // leaves the update list and tests as destroyed
  void EnableComponent(Component& component);
  void DisableComponent(Component& component);
  void RunPendingStarts();
  void FlushDestroyed();
  void DestroyNow(GameObject& object);
  void ActivateScene(Scene& scene);
  void AdvanceLoading();
  void UnloadActive();
  std::vector<EngineSystem*> Systems() const;
  bool IsRegistered(const EngineSystem* system) const;
  void RunSystems(void (EngineSystem::*hook)());
  bool DeferWaking() const { return m_DeferWake > 0; }
  // Runs one per-frame hook over its list; components woken meanwhile wait for the next round.
  void RunTick(Tick tick, void (Component::*hook)(), unsigned char lacks);

  const Clock* m_Clock;
  double m_LastNow = 0.0;
  FrameTime m_Time;
  Random m_Random;
  std::multimap<int, EngineSystem*> m_Systems;

  std::map<std::string, SceneBuilder, std::less<>> m_Builders;
  std::unique_ptr<Scene> m_Persistent;
  std::unique_ptr<Scene> m_Active;
  std::unique_ptr<Scene> m_Loading;
  std::shared_ptr<SceneLoad> m_LoadState;
  bool m_LoadBuilt = false;

  // The components each per-frame hook runs on, in wake order: FixedUpdate, Update, LateUpdate.
  // A destroyed component leaves a hole, and one whose base hook ran (it has nothing to do there)
  // leaves that list; holes close at the start of the next frame.
  std::vector<Component*> m_Ticks[TickCount];
  std::vector<Ref<Component>> m_PendingStart;
  std::vector<Ref<GameObject>> m_DestroyObjects;
  std::vector<Ref<Component>> m_DestroyComponents;
  int m_DeferWake = 0;
  bool m_AwakeDirty = false;
};

}  // namespace engine
