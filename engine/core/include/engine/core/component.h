#pragma once
// Component: behaviour attached to a game object. Every hook does nothing by default.
//
// Lifecycle, driven by the engine on the main thread:
//   Awake       once, when the component's object is first active in a live scene
//   OnEnable    each time it becomes active and enabled; OnDisable the reverse
//   Start       once, before its first FixedUpdate or Update
//   FixedUpdate each physics step (50 Hz), before the physics world steps
//   Update      each frame; LateUpdate after every Update, timer and tween of the frame
//   OnTriggerEnter/Exit  after the physics step, with the other collider
//   OnDestroy   once, at the end of the frame the object or component was destroyed
//
// A component that does not override FixedUpdate, Update or LateUpdate costs nothing in that
// part of the frame: the base hook tells the engine, which then leaves the component out of that
// list. An override never needs to call the base hook (and should not).

#include "engine/core/object.h"

namespace engine {

class GameObject;
class Transform;
class Collider;  // engine/physics

class Component : public Object {
public:
  Component() = default;
  ~Component() override = default;

  GameObject& GetGameObject() const { return *m_Owner; }
  Transform& GetTransform() const;

  bool Enabled() const { return m_Enabled; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void FixedUpdate() { m_LacksHook |= LacksFixedUpdate; }
  virtual void Update() { m_LacksHook |= LacksUpdate; }
  virtual void LateUpdate() { m_LacksHook |= LacksLateUpdate; }
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnDestroy() {}

private:
  friend class GameObject;
  friend class Engine;

  GameObject* m_Owner = nullptr;
  bool m_Enabled = true;
  bool m_Awoken = false;
  bool m_Started = false;
  bool m_EnableCalled = false;  // OnEnable ran and OnDisable has not yet
  bool m_DestroyPending = false;
  // Set by the base hooks: this component has nothing to do in that part of the frame.
  enum : unsigned char { LacksFixedUpdate = 1, LacksUpdate = 2, LacksLateUpdate = 4 };
  unsigned char m_LacksHook = 0;
  int m_TickIndex[3] = {-1, -1, -1};  // slots in the engine's FixedUpdate, Update and LateUpdate lists
};

}  // namespace engine
