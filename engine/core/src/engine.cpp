/*
 * Drives the game frame by frame and carries scenes, objects and components through their lives.
 * Frame updates the times, then runs the systems' hooks and the component hook lists in a fixed
 * order, with queued destruction and one step of scene loading between the last tick and
 * rendering. A component goes through Wake, EnableComponent and RunPendingStarts before a tick
 * calls it. Destroy only marks and queues; DestroyNow does the teardown. The hook lists hold raw
 * pointers, so a leaving component has its slots set to null, and Frame closes the holes while no
 * list is being walked.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"

namespace engine {
namespace {
Engine* g_Current = nullptr;
}

// Accepts null, so RunTick can pass it the holes in a hook list. A component queued for
// destruction, or whose object is, stops getting ticks at once, although it is torn down later in
// the frame.
bool Engine::Runs(const Component* c) {
  return c && c->m_Started && c->m_EnableCalled && !c->m_DestroyPending && !c->GetGameObject().IsDestroyPending();
}

Engine::Engine(const Clock& clock, std::uint64_t seed) : m_Clock(&clock), m_Random(seed) {
  assert(!g_Current && "one engine at a time");
  g_Current = this;
  m_LastNow = clock.Now();
  m_Persistent = std::make_unique<Scene>(*this, "DontDestroyOnLoad");
  m_Persistent->m_Live = true;
}

Engine::~Engine() {
  Shutdown();
  // Freed while g_Current is still set, so code that runs during this destruction can reach the
  // engine through Get.
  m_Persistent.reset();
  if (g_Current == this) g_Current = nullptr;
  // What the scenes' objects kept for reuse goes back to the heap with them.
  detail::PoolRelease();
}

// Only the roots are collected, because DestroyNow takes their children with them. They are held
// as Refs since an OnDestroy may destroy another root before its turn. The persistent scene itself
// stays, empty of these objects, until the destructor.
void Engine::Shutdown() {
  UnloadActive();
  m_Loading.reset();
  m_LoadState.reset();
  std::vector<Ref<GameObject>> roots;
  for (const auto& o : m_Persistent->Objects())
    if (!o->GetTransform().Parent()) roots.emplace_back(o.get());
  for (Ref<GameObject>& o : roots)
    if (o) DestroyNow(*o);
}

Engine& Engine::Get() {
  assert(g_Current && "no engine");
  return *g_Current;
}

Engine* Engine::TryGet() { return g_Current; }

void Engine::AddSystem(EngineSystem& system, SystemOrder order) { m_Systems.emplace(static_cast<int>(order), &system); }

void Engine::RemoveSystem(EngineSystem& system) {
  for (auto it = m_Systems.begin(); it != m_Systems.end();) {
    if (it->second == &system)
      it = m_Systems.erase(it);
    else
      ++it;
  }
}

bool Engine::IsRegistered(const EngineSystem* system) const {
  for (const auto& [order, s] : m_Systems)
    if (s == system) return true;
  return false;
}

void Engine::RunSystems(void (EngineSystem::*hook)()) {
  // A hook may add or remove systems; a removed one is not called again, an added one waits for the next hook.
  for (EngineSystem* s : Systems())
    if (IsRegistered(s)) (s->*hook)();
}

// A copy, so a hook can add or remove systems while the caller walks the result. The pointers may
// be out of date by the time they are reached, hence the IsRegistered test before each call.
std::vector<EngineSystem*> Engine::Systems() const {
  std::vector<EngineSystem*> out;
  out.reserve(m_Systems.size());
  for (const auto& [order, system] : m_Systems) out.push_back(system);
  return out;
}

void Engine::RegisterScene(std::string name, SceneBuilder builder) { m_Builders[std::move(name)] = std::move(builder); }

bool Engine::HasScene(std::string_view name) const { return m_Builders.find(name) != m_Builders.end(); }

// Replaces a load already under way: the half-built scene is dropped and AdvanceLoading no longer
// marks its SceneLoad as done. An unknown name returns null and leaves the current load alone.
std::shared_ptr<const SceneLoad> Engine::LoadSceneAsync(std::string_view name) {
  if (!HasScene(name)) {
    Log::Line("Scene '", name, "' is not registered");
    return nullptr;
  }
  m_Loading = std::make_unique<Scene>(*this, std::string(name));
  m_LoadBuilt = false;
  m_LoadState = std::make_shared<SceneLoad>();
  m_LoadState->m_Name = std::string(name);
  return m_LoadState;
}

// Runs the whole load within the call. The old scene's objects, perhaps the caller's own, are
// destroyed by the time it returns.
bool Engine::LoadScene(std::string_view name) {
  if (!LoadSceneAsync(name)) return false;
  while (m_Loading) AdvanceLoading();
  return true;
}

// Does one piece of work per call: the builder, then one build step at a time, then the switch of
// scenes. A builder that adds 3 steps takes 1 + 3 + 1 = 5 calls, so five frames when loaded
// asynchronously.
void Engine::AdvanceLoading() {
  if (!m_Loading) return;
  if (!m_LoadBuilt) {
    m_LoadBuilt = true;
    auto it = m_Builders.find(m_Loading->Name());
    it->second(*m_Loading);
    return;
  }
  if (!m_Loading->m_BuildSteps.empty()) {
    // Taken out of the list before it runs, so a step can add further steps without moving the
    // function being called.
    auto step = std::move(m_Loading->m_BuildSteps.front());
    m_Loading->m_BuildSteps.erase(m_Loading->m_BuildSteps.begin());
    step(*m_Loading);
    return;
  }
  UnloadActive();
  m_Active = std::move(m_Loading);
  // Held locally because an Awake during activation may start another load, which replaces
  // m_LoadState; the handle marked done must be the one for this scene.
  std::shared_ptr<SceneLoad> state = std::move(m_LoadState);
  ActivateScene(*m_Active);
  if (state) state->m_Done = true;
}

void Engine::UnloadActive() {
  if (!m_Active) return;
  // Systems hear of the unloading first, while the scene's objects still exist.
  for (EngineSystem* s : Systems())
    if (IsRegistered(s)) s->SceneUnloading(*m_Active);
  std::vector<Ref<GameObject>> roots;
  for (const auto& o : m_Active->Objects())
    if (!o->GetTransform().Parent()) roots.emplace_back(o.get());
  for (Ref<GameObject>& o : roots)
    if (o) DestroyNow(*o);
  m_Active.reset();
  detail::HierarchyChanged();
}

void Engine::ActivateScene(Scene& scene) {
  // Must come before the refresh below: RefreshActivation and Attach do nothing in a scene that is
  // not live.
  scene.m_Live = true;
  detail::HierarchyChanged();
  // Index loop: Awake may create objects, which then wake at once.
  scene.Objects();  // closes holes
  const std::size_t n = scene.m_Objects.size();
  std::vector<Ref<GameObject>> roots;
  for (std::size_t i = 0; i < n; ++i)
    if (!scene.m_Objects[i]->GetTransform().Parent()) roots.emplace_back(scene.m_Objects[i].get());
  for (Ref<GameObject>& root : roots)
    if (root) root->RefreshActivation();
}

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
  Scene* scene = parent ? &parent->Owner().GetScene() : (m_Active ? m_Active.get() : m_Persistent.get());
  return scene->CreateObject(std::move(name), parent);
}

// While m_DeferWake is above zero nothing wakes, so the components see a fully configured object
// in Awake. An Instantiate inside Build takes the counter from 1 to 2 and back to 1 and skips its
// own refresh; an object it made under the outer one wakes with that one.
GameObject* Engine::Instantiate(const ObjectTemplate& objectTemplate, Transform* parent) {
  Scene* scene = parent ? &parent->Owner().GetScene() : (m_Active ? m_Active.get() : m_Persistent.get());
  ++m_DeferWake;
  GameObject* object = scene->CreateObject(objectTemplate.Name, parent);
  if (objectTemplate.Build) objectTemplate.Build(*object);
  --m_DeferWake;
  Ref<GameObject> ref(object);
  if (m_DeferWake == 0 && ref) object->RefreshActivation();
  return object;
}

// Marks the whole subtree now, which stops its ticks, and leaves the teardown to FlushDestroyed.
// Only the top object is queued, as DestroyNow descends by itself. A second call on a marked
// object does nothing.
void Engine::Destroy(GameObject* object) {
  if (!object || object->m_DestroyPending) return;
  detail::HierarchyChanged();
  std::vector<GameObject*> stack{object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->m_DestroyPending = true;
    for (Transform* child : o->GetTransform().Children()) stack.push_back(&child->Owner());
  }
  m_DestroyObjects.emplace_back(object);
}

void Engine::Destroy(Component* component) {
  if (!component || component->m_DestroyPending) return;
  component->m_DestroyPending = true;
  detail::HierarchyChanged();
  m_DestroyComponents.emplace_back(component);
}

void Engine::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  // The parent stays behind in the old scene, so the object must become a root before it moves.
  if (object->GetTransform().Parent()) object->GetTransform().SetParent(nullptr, true);
  if (&object->GetScene() == m_Persistent.get()) return;
  std::vector<GameObject*> subtree;
  std::vector<GameObject*> stack{object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    subtree.push_back(o);
    for (Transform* child : o->GetTransform().Children()) stack.push_back(&child->Owner());
  }
  for (GameObject* o : subtree) {
    m_Persistent->Adopt(o->m_Scene->Release(o));
    o->m_Scene = m_Persistent.get();
  }
  // An object taken from a scene still under construction wakes here, since the persistent scene
  // is live.
  object->RefreshActivation();
}

void Engine::Forget(Component& c) {
  for (int tick = 0; tick < TickCount; ++tick) {
    if (c.m_TickIndex[tick] < 0) continue;
    // Emptied rather than erased, so a RunTick in progress keeps its place. An index of -1 means
    // the component is not in that list.
    m_Ticks[tick][static_cast<std::size_t>(c.m_TickIndex[tick])] = nullptr;
    c.m_TickIndex[tick] = -1;
    m_AwakeDirty = true;
  }
  c.MarkDead();
}

void Engine::Wake(Component& c) {
  // Set before Awake runs, so a refresh caused by Awake does not wake the component again. It
  // joins every hook list here, and RunTick later drops it from those it has no use for.
  c.m_Awoken = true;
  for (int tick = 0; tick < TickCount; ++tick) {
    c.m_TickIndex[tick] = static_cast<int>(m_Ticks[tick].size());
    m_Ticks[tick].push_back(&c);
  }
  m_PendingStart.emplace_back(&c);
  c.Awake();
}

void Engine::EnableComponent(Component& c) {
  // Set before the hook, so an OnEnable that disables its own component is seen as enabled and
  // gets its OnDisable.
  c.m_EnableCalled = true;
  detail::HierarchyChanged();
  c.OnEnable();
}

void Engine::DisableComponent(Component& c) {
  c.m_EnableCalled = false;
  detail::HierarchyChanged();
  c.OnDisable();
}

void Engine::RunPendingStarts() {
  if (m_PendingStart.empty()) return;
  std::vector<Ref<Component>> pending;
  // Swapped out so that components woken by a Start collect in the emptied list and start next
  // frame.
  pending.swap(m_PendingStart);
  std::vector<Ref<Component>> waiting;
  for (Ref<Component>& ref : pending) {
    Component* c = ref.Get();
    if (!c || c->m_Started) continue;
    if (!c->m_EnableCalled || c->m_DestroyPending || c->m_Owner->m_DestroyPending) {
      waiting.push_back(ref);  // starts when it is first enabled
      continue;
    }
    c->m_Started = true;
    c->Start();
  }
  m_PendingStart.insert(m_PendingStart.end(), waiting.begin(), waiting.end());
}

// Works from the leaves up, so a child's OnDestroy still finds its parent. For each component
// OnDisable comes before OnDestroy, and one that never woke gets no OnDestroy.
void Engine::DestroyNow(GameObject& object) {
  Ref<GameObject> self(&object);
  std::vector<Ref<GameObject>> children;
  for (Transform* child : object.GetTransform().Children()) children.emplace_back(&child->Owner());
  for (Ref<GameObject>& child : children)
    if (child) DestroyNow(*child);
  if (!self) return;
  object.m_DestroyPending = true;
  detail::HierarchyChanged();
  for (std::size_t i = 0; i < object.m_Components.size(); ++i) {
    Component& c = *object.m_Components[i];
    if (c.m_EnableCalled) DisableComponent(c);
    if (c.m_Awoken) c.OnDestroy();
  }
  if (!self) return;
  // Refs are emptied only after the hooks have run and before the memory goes. Detaching keeps the
  // parent's child list from pointing at a freed transform.
  for (auto& c : object.m_Components) Forget(*c);
  object.MarkDead();
  object.m_Transform.MarkDead();
  object.m_Transform.DetachFromParent();
  std::unique_ptr<GameObject> owned = object.m_Scene->Release(&object);
  owned.reset();
}

void Engine::FlushDestroyed() {
  // OnDestroy may destroy more; loop until nothing is left.
  while (!m_DestroyObjects.empty() || !m_DestroyComponents.empty()) {
    std::vector<Ref<Component>> components;
    components.swap(m_DestroyComponents);
    for (Ref<Component>& ref : components) {
      Component* c = ref.Get();
      if (!c) continue;
      if (c->m_EnableCalled) DisableComponent(*c);
      if (c->m_Awoken) c->OnDestroy();
      // OnDestroy may already have removed this component, so c is usable only while the Ref
      // holds.
      if (!ref) continue;
      GameObject* owner = c->m_Owner;
      Forget(*c);
      detail::HierarchyChanged();
      std::erase_if(owner->m_Components, [c](const auto& owned) { return owned.get() == c; });
    }
    std::vector<Ref<GameObject>> objects;
    objects.swap(m_DestroyObjects);
    for (Ref<GameObject>& ref : objects)
      if (ref) DestroyNow(*ref);
  }
}

void Engine::RunTick(Tick tick, void (Component::*hook)(), unsigned char lacks) {
  std::vector<Component*>& list = m_Ticks[tick];
  // The count is fixed up front: components woken by a hook are appended beyond n and wait for the
  // next run of this tick.
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!Runs(c)) continue;
    (c->*hook)();
    // A hook may destroy its own component at once (a scene load): the slot then holds null.
    if (list[i] == c && (c->m_LacksHook & lacks) != 0) {
      // Leaves this list only; the component's slots in the other lists stay.
      list[i] = nullptr;
      c->m_TickIndex[tick] = -1;
      m_AwakeDirty = true;
    }
  }
}

void Engine::Frame() {
  const double now = m_Clock->Now();
  float unscaled = static_cast<float>(now - m_LastNow);
  m_LastNow = now;
  // With a fixed step of 0.02 and a time scale of 1, a stall of 2 s counts as 0.333 s and gives 16
  // or 17 physics steps rather than 100. The time cut off is not made up later.
  unscaled = std::clamp(unscaled, 0.0f, FrameTime::MaximumDeltaTime);
  m_Time.m_UnscaledDeltaTime = unscaled;
  m_Time.m_DeltaTime = unscaled * m_Time.m_TimeScale;
  m_Time.m_Time += m_Time.m_DeltaTime;
  m_Time.m_UnscaledTime += unscaled;
  ++m_Time.m_FrameCount;

  RunSystems(&EngineSystem::PollInput);
  RunSystems(&EngineSystem::BeginFrame);

  if (m_AwakeDirty) {
    // Destroyed or idle components left holes in the hook lists; close them.
    m_AwakeDirty = false;
    for (int tick = 0; tick < TickCount; ++tick) {
      std::vector<Component*>& list = m_Ticks[tick];
      std::erase(list, nullptr);
      // Each index must match its slot again, or Forget would empty another component's place.
      for (std::size_t i = 0; i < list.size(); ++i) list[i]->m_TickIndex[tick] = static_cast<int>(i);
    }
  }

  RunPendingStarts();

  // Fixed steps. A tiny epsilon keeps 0.02 + 0.02 from missing a step to rounding.
  const double fixed = m_Time.m_FixedDeltaTime;
  // Steps until fixed time has caught up with game time. From zero, 0.05 s of game time runs two
  // steps of 0.02, and the remaining 0.01 carries over to the next frame. At time scale 0 game
  // time stands still and no step runs.
  while (m_Time.m_FixedTime + fixed <= m_Time.m_Time + 1e-9) {
    m_Time.m_FixedTime += fixed;
    m_Time.m_InFixedStep = true;
    RunTick(TickFixed, &Component::FixedUpdate, Component::LacksFixedUpdate);
    for (EngineSystem* s : Systems())
      if (IsRegistered(s)) s->PhysicsStep(static_cast<float>(fixed));
    m_Time.m_InFixedStep = false;
  }

  RunTick(TickUpdate, &Component::Update, Component::LacksUpdate);
  RunSystems(&EngineSystem::AfterUpdate);
  RunTick(TickLate, &Component::LateUpdate, Component::LacksLateUpdate);

  FlushDestroyed();
  // A scene that becomes active here gets Awake and OnEnable now, then EndFrame and Render, and
  // its first Start in the next frame.
  AdvanceLoading();
  RunSystems(&EngineSystem::EndFrame);
  RunSystems(&EngineSystem::Render);
}

}  // namespace engine
