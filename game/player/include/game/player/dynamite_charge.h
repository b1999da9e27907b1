#pragma once
// DynamiteCharge: a thrown charge. It flies under physics, burns its fuse, then blasts a sphere
// out of the terrain where a short probe below it finds ground, and destroys the objects within
// its radius on the destroy mask (at most 32). The blast hurts no one and gives nothing.
//   Throw(dir)   called once by the tool controller right after cloning the charge at the hand
// Life: thrown -> exploded and hidden at m_FuseTime -> destroyed 2 s later. Main thread only.

#include <array>

#include <glm/glm.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/physics_world.h"

namespace engine {
class AudioSource;
class Collider;
class GameObject;
class Rigidbody;
}  // namespace engine

namespace game {

class DynamiteCharge : public engine::Component {
public:
  static constexpr float ExplodeSoundDelay = 0.05f;
  static constexpr float RemoveDelay = 2.0f;
  static constexpr std::size_t MaxBlastHits = 32;

  // Set on the charge template.
  float m_FuseTime = 5.0f;
  float m_BlastRadius = 5.0f;  // the probe's length, the carved sphere's radius, the destruction radius
  float m_ThrowSpeed = 5.0f;
  engine::Ref<engine::Rigidbody> m_Body;
  engine::Ref<engine::GameObject> m_Model;  // the visible part, hidden at the blast
  engine::LayerMask m_GroundMask = 0;
  engine::LayerMask m_DestroyMask = 0;
  engine::Ref<engine::AudioSource> m_AudioSource;
  engine::AudioClipRef m_ThrowClip;
  engine::AudioClipRef m_FuseClip;
  engine::AudioClipRef m_ExplodeClip;

  // dir: a unit world direction (the camera's forward).
  void Throw(glm::vec3 dir);
  // Runs when the fuse has burnt down; public for tests.
  void Explode();

  bool HasExploded() const { return m_Exploded; }
  // The fuse's sparks while it burns.
  void Update() override;

private:
  bool m_Thrown = false;
  std::array<engine::Collider*, MaxBlastHits> m_BlastHits{};
  bool m_Exploded = false;
};

}  // namespace game
