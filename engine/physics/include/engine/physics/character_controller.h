#pragma once
// CharacterController: an upright capsule that game code moves with Move(motion). It collides with
// every solid collider (triggers excepted, and the layers the world ignores for its layer),
// slides along what it hits, climbs steps up to StepOffset, does not walk up slopes steeper than
// SlopeLimit (it slides down them under gravity), and follows walkable ground down steps and
// slopes while it stays grounded. It is itself a collider: rays hit it, and it enters triggers.
//
// Move is the only thing that moves it; physics steps do not push it. Same inputs, same result.
// To teleport: disable the component, set the transform, enable it again (setting the transform
// of an enabled controller works too: the next Move starts from wherever the transform is).
// While disabled, Move does nothing and the capsule collides with nothing. Main thread only.

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/physics/collider.h"

namespace engine {

// What the last Move touched (bit flags).
enum class CollisionFlags : std::uint32_t {
  None = 0,
  Sides = 1,  // a wall, or ground too steep to stand on
  Above = 2,  // a ceiling
  Below = 4,  // ground it can stand on
};
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags flag) { return (flags & flag) != CollisionFlags::None; }

class CharacterController final : public Collider {
public:
  CharacterController() : Collider(ColliderKind::Controller) {}

  // The capsule: Height end to end (caps included), Radius, and Center relative to the object's
  // origin (rotated with the object; the capsule itself always stands upright and is not scaled).
  float Height = 2.0f;
  float Radius = 0.5f;
  float StepOffset = 0.3f;   // highest step climbed while grounded, units
  float SlopeLimit = 45.0f;  // steepest ground it stands on and walks up, degrees from level
  float SkinWidth = 0.02f;   // gap kept between the capsule and what it touches, units

  // Moves by motion (world units, usually velocity * step time). Returns what it touched.
  CollisionFlags Move(glm::vec3 motion);
  // Standing on walkable ground after the last Move.
  bool IsGrounded() const { return HasFlag(m_Flags, CollisionFlags::Below); }
  CollisionFlags Flags() const { return m_Flags; }
  // The displacement the last Move achieved, world units.
  glm::vec3 LastMotion() const { return m_LastMotion; }

protected:
  void LeftWorld() override;

private:
  CollisionFlags m_Flags = CollisionFlags::None;
  glm::vec3 m_LastMotion{0.0f};
};

}  // namespace engine
