/*
 * Places a scene object relative to an optional parent: position, rotation and scale are stored
 * locally, and world values are worked out on request by walking up the parent chain. Setters
 * convert world values to the parent's space, store them and then report the change. Parents keep
 * children in a slot list where a detached child may leave a null hole, so sibling order survives
 * and other slots stay valid until the holes are closed. Watch counts are summed up the chain,
 * which lets a change signal skip branches nobody watches.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/det_math.h"
#include "engine/core/game_object.h"

namespace engine {

Transform::Transform(GameObject& owner) : Object(ShareLifeWith{owner}), m_Owner(&owner) {}

glm::vec3 Transform::Position() const {
  if (!m_Parent) return m_LocalPosition;
  return m_Parent->TransformPoint(m_LocalPosition);
}

void Transform::SetPosition(glm::vec3 world) {
  m_LocalPosition = m_Parent ? m_Parent->InverseTransformPoint(world) : world;
  Changed();
}

glm::quat Transform::Rotation() const {
  if (!m_Parent) return m_LocalRotation;
  return m_Parent->Rotation() * m_LocalRotation;
}

void Transform::SetRotation(glm::quat world) {
  world = Unit(world);
  // Takes the parent's turn off the left: with a parent yawed 90 degrees and a wanted world yaw of
  // 120, the stored local yaw is 30.
  m_LocalRotation = m_Parent ? Unit(glm::inverse(m_Parent->Rotation()) * world) : world;
  Changed();
}

// A per-axis product that ignores rotation, so the skew a rotated child gets under an unevenly
// scaled parent shows in LocalToWorld but not here.
glm::vec3 Transform::LossyScale() const { return m_Parent ? m_Parent->LossyScale() * m_LocalScale : m_LocalScale; }

glm::mat4 Transform::LocalToWorld() const {
  glm::mat4 local = glm::translate(glm::mat4(1.0f), m_LocalPosition) * glm::mat4_cast(m_LocalRotation) *
                    glm::scale(glm::mat4(1.0f), m_LocalScale);
  return m_Parent ? m_Parent->LocalToWorld() * local : local;
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
  glm::vec3 p = m_LocalRotation * (m_LocalScale * local) + m_LocalPosition;
  return m_Parent ? m_Parent->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse order, outermost parent first. At position 10 and scale 2
// without rotation, local 3 maps to 16, and (16 - 10) / 2 gives 3 again. An axis with scale 0
// cannot be inverted and yields 0.
glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
  glm::vec3 p = m_Parent ? m_Parent->InverseTransformPoint(world) : world;
  p = glm::inverse(m_LocalRotation) * (p - m_LocalPosition);
  auto safeDiv = [](float v, float s) { return s != 0.0f ? v / s : 0.0f; };
  return {safeDiv(p.x, m_LocalScale.x), safeDiv(p.y, m_LocalScale.y), safeDiv(p.z, m_LocalScale.z)};
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == m_Parent) return;
  assert(parent != this && (!parent || !parent->IsChildOf(*this)) && "a transform cannot parent its ancestor");
  // Repeats the assertion's test for builds that compile asserts out: a cycle would make every
  // walk up the parents endless.
  if (parent && (parent == this || parent->IsChildOf(*this))) return;
  // Read before detaching, while the old parent chain still defines them.
  glm::vec3 worldPos = Position();
  glm::quat worldRot = Rotation();
  glm::vec3 worldScale = LossyScale();
  DetachFromParent();
  m_Parent = parent;
  detail::HierarchyChanged();
  if (parent) {
    m_SiblingSlot = static_cast<int>(parent->m_Children.size());
    parent->m_Children.push_back(this);
    // The new ancestors take on the watches of the whole moved subtree, as DetachFromParent took
    // them off the old ones.
    if (m_WatchedBelow > 0) parent->AddWatchedBelow(m_WatchedBelow);
  }
  Changed();
  if (keepWorld) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
    // World scale 6 under a parent scale of 2 becomes local 3; under a parent axis of 0 the world
    // value itself is kept.
    auto safeDiv = [](float v, float s) { return s != 0.0f ? v / s : v; };
    m_LocalScale = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                    safeDiv(worldScale.z, parentScale.z)};
    Changed();
  }
  m_Owner->OnParentChanged();
}

void Transform::DetachFromParent() {
  if (!m_Parent) return;
  detail::HierarchyChanged();
  Transform& parent = *m_Parent;
  auto& siblings = parent.m_Children;
  const auto slot = static_cast<std::size_t>(m_SiblingSlot);
  assert(slot < siblings.size() && siblings[slot] == this);
  // The last child can be popped without moving anyone: detaching C from [A, null, C] leaves [A].
  // From the middle, a hole is left so later siblings keep their slots.
  if (slot + 1 == siblings.size()) {
    siblings.pop_back();
    // Holes left before it at the end go too.
    while (!siblings.empty() && siblings.back() == nullptr) {
      siblings.pop_back();
      --parent.m_ChildHoles;
    }
  } else {
    siblings[slot] = nullptr;
    ++parent.m_ChildHoles;
  }
  if (m_WatchedBelow > 0) parent.AddWatchedBelow(-m_WatchedBelow);
  m_Parent = nullptr;
  m_SiblingSlot = -1;
}

void Transform::Watch(TransformWatcher& watcher) {
  assert((!m_Watcher || m_Watcher == &watcher) && "one watcher per transform");
  m_Watcher = &watcher;
  ++m_WatchCount;
  AddWatchedBelow(1);
}

void Transform::Unwatch(TransformWatcher& watcher) {
  assert(m_Watcher == &watcher && m_WatchCount > 0);
  if (m_Watcher != &watcher || m_WatchCount <= 0) return;
  AddWatchedBelow(-1);
  if (--m_WatchCount == 0) {
    m_Watcher = nullptr;
    m_ChangeSignalled = false;
  }
}

// Starts at this transform, so m_WatchedBelow includes its own watches as well as those of its
// descendants.
void Transform::AddWatchedBelow(int delta) {
  for (Transform* t = this; t; t = t->m_Parent) t->m_WatchedBelow += delta;
}

void Transform::SignalSelf() {
  if (m_WatchCount == 0 || m_ChangeSignalled) return;
  // Raised before the callback, so further changes stay silent while the flag is up.
  m_ChangeSignalled = true;
  m_Watcher->TransformChanged(*this);
}

void Transform::SignalSubtree() {
  SignalSelf();
  if (m_WatchedBelow == m_WatchCount) return;  // nothing watched further down
  for (Transform* child : m_Children)
    if (child && child->m_WatchedBelow > 0) child->SignalSubtree();
}

// Keeps the order and renumbers: in [A, null, C], C moves from slot 2 to slot 1.
void Transform::CloseHoles() const {
  std::erase(m_Children, nullptr);
  m_ChildHoles = 0;
  for (std::size_t i = 0; i < m_Children.size(); ++i) m_Children[i]->m_SiblingSlot = static_cast<int>(i);
}

int Transform::SiblingIndex() const {
  if (!m_Parent) return 0;
  // Called for its effect on the list, since a slot number counts the holes before it.
  m_Parent->Children();
  return m_SiblingSlot;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = m_Parent; t; t = t->m_Parent)
    if (t == &ancestor) return true;
  return false;
}

// Matches one path segment per level, among direct children only. Names may repeat: if the first
// "a" has no "b", "a/b" goes on to the next "a". A trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const {
  std::string_view head = path;
  std::string_view rest;
  if (std::size_t slash = path.find('/'); slash != std::string_view::npos) {
    head = path.substr(0, slash);
    rest = path.substr(slash + 1);
  }
  for (Transform* child : Children()) {
    if (child->Owner().Name() != head) continue;
    if (rest.empty()) return child;
    if (Transform* found = child->Find(rest)) return found;
  }
  return nullptr;
}

glm::quat Transform::FromEuler(glm::vec3 degrees) {
  glm::vec3 r = glm::radians(degrees);
  glm::quat qx = DetMath::AngleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat qy = DetMath::AngleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat qz = DetMath::AngleAxis(r.z, glm::vec3(0, 0, 1));
  // Applied to a vector, this rolls about z first, then pitches about x, then yaws about y;
  // ToEuler relies on the same order.
  return glm::normalize(qy * qx * qz);
}

glm::vec3 Transform::ToEuler(glm::quat q) {
  // Inverse of Ry * Rx * Rz: read the angles off the rotation matrix.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]; with R = Ry Rx Rz: R[2][1] (row 1, col 2) = -sin(x)
  float sx = -m[2][1];
  // Rounding can push the sine slightly past 1, outside the arcsine's domain.
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = DetMath::Asin(sx);
  float y;
  float z;
  // Beyond roughly 89.2 degrees of pitch, both arguments of each arctangent here shrink towards
  // zero and the angles turn to noise.
  if (std::abs(sx) < 0.9999f) {
    y = DetMath::Atan2(m[2][0], m[2][2]);
    z = DetMath::Atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    y = DetMath::Atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  auto wrap = [](float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0.0f) w += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0 to stay in [0,
    // 360).
    if (w >= 360.0f) w -= 360.0f;
    return w;
  };
  return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

}  // namespace engine
