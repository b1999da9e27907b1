#pragma once
// Transform: position, rotation (a quaternion; Euler angles in degrees, applied z, then x,
// then y) and scale relative to a parent, and the ordered list of children.
// World values are derived from the chain of parents on every call; hierarchies here are shallow.

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"

namespace engine {

class GameObject;

class Transform final : public Object {
public:
  explicit Transform(GameObject& owner) : m_Owner(&owner) {}

  GameObject& Owner() const { return *m_Owner; }

  // Relative to the parent.
  glm::vec3 LocalPosition() const { return m_LocalPosition; }
  void SetLocalPosition(glm::vec3 p) { m_LocalPosition = p; }
  glm::quat LocalRotation() const { return m_LocalRotation; }
  void SetLocalRotation(glm::quat q) { m_LocalRotation = Unit(q); }
  glm::vec3 LocalScale() const { return m_LocalScale; }
  void SetLocalScale(glm::vec3 s) { m_LocalScale = s; }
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
  int ChildCount() const { return static_cast<int>(m_Children.size()); }
  Transform* GetChild(int index) const { return m_Children.at(static_cast<std::size_t>(index)); }
  const std::vector<Transform*>& Children() const { return m_Children; }
  int SiblingIndex() const;
  bool IsChildOf(const Transform& ancestor) const;
  Transform* Find(std::string_view childName) const;  // a direct child by name, or a "A/B" path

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

  GameObject* m_Owner;
  Transform* m_Parent = nullptr;
  std::vector<Transform*> m_Children;
  glm::vec3 m_LocalPosition{0.0f};
  glm::quat m_LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 m_LocalScale{1.0f};
};

}  // namespace engine
