#pragma once
// Transform: position, rotation (a quaternion; Euler angles in degrees, applied z, then x,
// then y) and scale relative to a parent, and the ordered list of children.
// World values are derived from the chain of parents on every call; hierarchies here are shallow.
// Leaving a parent costs the same however many siblings there are: the child's slot is emptied
// and the parent's list closes its holes the next time it is read, keeping the children's order.

#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"

namespace engine {

class GameObject;
class Transform;

// A system that keeps something derived from world poses (the physics world's collider boxes)
// watches the transforms it follows instead of re-reading every one of them: a watched transform
// whose world pose may have changed (its own local values or parent, or an ancestor's) or whose
// object changed layer calls TransformChanged once, until the watcher takes the signal back with
// Transform::ClearChangeSignal. Main thread only.
class TransformWatcher {
public:
  virtual void TransformChanged(Transform& transform) = 0;

protected:
  ~TransformWatcher() = default;
};

class Transform final : public Object {
public:
  // Lives and dies with its object: a reference to it tests empty once the object is destroyed.
  explicit Transform(GameObject& owner);

  GameObject& Owner() const { return *m_Owner; }

  // Relative to the parent.
  glm::vec3 LocalPosition() const { return m_LocalPosition; }
  void SetLocalPosition(glm::vec3 p) {
    m_LocalPosition = p;
    Changed();
  }
  glm::quat LocalRotation() const { return m_LocalRotation; }
  void SetLocalRotation(glm::quat q) {
    m_LocalRotation = Unit(q);
    Changed();
  }
  glm::vec3 LocalScale() const { return m_LocalScale; }
  void SetLocalScale(glm::vec3 s) {
    m_LocalScale = s;
    Changed();
  }
  glm::vec3 LocalEulerAngles() const { return ToEuler(m_LocalRotation); }
  void SetLocalEulerAngles(glm::vec3 degrees) { SetLocalRotation(FromEuler(degrees)); }

  // In world space.
  glm::vec3 Position() const;
  void SetPosition(glm::vec3 world);
  glm::quat Rotation() const;
  void SetRotation(glm::quat world);
  glm::vec3 EulerAngles() const { return ToEuler(Rotation()); }
  void SetEulerAngles(glm::vec3 degrees) { SetRotation(FromEuler(degrees)); }
  glm::vec3 LossyScale() const;

  glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }

  glm::mat4 LocalToWorld() const;
  glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
  glm::vec3 TransformPoint(glm::vec3 local) const;
  glm::vec3 InverseTransformPoint(glm::vec3 world) const;
  glm::vec3 TransformDirection(glm::vec3 local) const { return Rotation() * local; }

  // The hierarchy. With keepWorld the world position, rotation and scale stay as they were.
  Transform* Parent() const { return m_Parent; }
  void SetParent(Transform* parent, bool keepWorld = true);
  int ChildCount() const { return static_cast<int>(m_Children.size()) - m_ChildHoles; }
  Transform* GetChild(int index) const { return Children().at(static_cast<std::size_t>(index)); }
  // In order. The reference stays valid until the hierarchy next changes.
  const std::vector<Transform*>& Children() const {
    if (m_ChildHoles > 0) CloseHoles();
    return m_Children;
  }
  int SiblingIndex() const;
  bool IsChildOf(const Transform& ancestor) const;
  Transform* Find(std::string_view childName) const;  // a direct child by name, or a "A/B" path

  // Watching (see TransformWatcher). One watcher per transform; each Watch is matched by an Unwatch.
  void Watch(TransformWatcher& watcher);
  void Unwatch(TransformWatcher& watcher);
  void ClearChangeSignal() { m_ChangeSignalled = false; }

  // Unity-style Euler conventions: degrees, the quaternion is Ry * Rx * Rz; angles come back in [0, 360).
  static glm::quat FromEuler(glm::vec3 degrees);
  static glm::vec3 ToEuler(glm::quat q);
  // q itself when it is already of unit length (so stored rotations keep their bits), else normalised.
  static glm::quat Unit(glm::quat q) {
    const float len2 = glm::dot(q, q);
    return (len2 > 0.99999f && len2 < 1.00001f) ? q : glm::normalize(q);
  }

private:
  friend class GameObject;
  friend class Scene;
  friend class Engine;
  void DetachFromParent();
  void CloseHoles() const;
  // After any change of the local values or the parent: tells the watchers in this subtree.
  void Changed() {
    if (m_WatchedBelow > 0) SignalSubtree();
  }
  void SignalSubtree();
  void SignalSelf();                // this transform's watcher only (its object changed layer)
  void AddWatchedBelow(int delta);  // on this transform and its ancestors

  GameObject* m_Owner;
  Transform* m_Parent = nullptr;
  // Children in order; a child that left holds null until CloseHoles runs.
  mutable std::vector<Transform*> m_Children;
  mutable int m_ChildHoles = 0;
  mutable int m_SiblingSlot = -1;  // this transform's slot in its parent's list
  TransformWatcher* m_Watcher = nullptr;
  int m_WatchCount = 0;    // Watch calls on this transform not yet undone
  int m_WatchedBelow = 0;  // the same summed over this transform and its descendants
  bool m_ChangeSignalled = false;
  glm::vec3 m_LocalPosition{0.0f};
  glm::quat m_LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 m_LocalScale{1.0f};
};

}  // namespace engine
