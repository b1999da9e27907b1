#pragma once
// MoveController: first-person movement, on the player object beside its CharacterController.
//   Update        input, look, landing (and the fall damage of a landing)
//   FixedUpdate   speed ramp, sprint, jump push, jetpack, gravity, the move, footsteps
//   LateUpdate    the start of a fall at its apex, ground memory, the depth report to the HUD
//                 (m_Hud, as are the sprint and flying indicators)
//   Death()       stops the jetpack (role state)
//   Respawn(pos)  puts the player at the spawn point, at rest (role state)
// Battery, hit points, the jetpack and the death flag belong to the role state, which drives it
// as its RoleMovement. Main thread only.

#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/role_links.h"
#include "game/player/player_hud.h"

namespace engine {
class AudioSource;
class Camera;
class CharacterController;
class Transform;
}  // namespace engine

namespace game {

class RoleManager;

class MoveController final : public engine::Component, public RoleMovement {
public:
  // Fixed in code.
  static constexpr float JetpackDelay = 0.2f;       // jump held this long before the jetpack lifts
  static constexpr float StepInterval = 10.0f;      // footstep progress between two steps
  static constexpr float SprintStepFactor = 0.5f;   // weight of the speed term while sprinting
  static constexpr float JumpPushTime = 0.15f;      // seconds of upward push of a jump
  static constexpr float JumpRearmDelay = 0.1f;     // after a landing, before the next jump
  static constexpr float FallDamageHeight = 10.0f;  // falls up to this height cost nothing
  static constexpr float FallDamageFactor = 0.5f;   // hit points per unit of a longer fall
  static constexpr float ApexSpeed = -0.02f;        // vertical speed below which a fall begins
  static constexpr float StepSpeedCap = 26.0f;
  static constexpr int DepthDivisor = 4;  // world units per metre of depth
  static constexpr float PitchLimit = 90.0f;

  // Set in the scene.
  RoleManager* m_Role = nullptr;
  float m_WalkSpeed = 5.0f;
  float m_SprintSpeed = 10.0f;
  float m_LookSpeed = 20.0f;  // degrees per second per unit of look input
  engine::Ref<engine::Transform> m_CameraPivot;
  engine::Ref<engine::CharacterController> m_Controller;
  float m_JumpSpeed = 5.0f;
  float m_GravityScale = 2.0f;
  engine::Ref<engine::AudioSource> m_AudioSource;  // footsteps (one-shots) and the jetpack (its clip)
  std::vector<engine::AudioClipRef> m_OtherStepClips;
  std::vector<engine::AudioClipRef> m_GroundStepClips;
  engine::Ref<engine::Camera> m_Camera;  // takes the field of view of the settings
  PlayerHud* m_Hud = nullptr;            // the action bar's indicators and the depth

  void Death() override;
  void Respawn(const engine::Transform& pos) override;
  bool IsDeath() const;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  // For the HUD, the bot and tests.
  bool IsFlying() const { return m_IsFlying; }
  bool IsSprint() const { return m_IsSprint; }
  bool IsFalling() const { return m_IsFalling; }
  float FallStartY() const { return m_FallStartY; }
  float SpeedRamp() const { return m_SpeedRamp; }
  glm::vec3 Velocity() const { return m_Velocity; }
  bool IsGrounded() const;
  // The depth n = trunc(height) / 4, truncated toward zero, of a player at height.
  static int DepthOf(float height);
  // m_LookSpeed times the look sensitivity of the settings.
  float EffectiveLookSpeed() const;

private:
  void ReadMoveInput();
  void ReadLookInput();
  bool IsJumpHeld() const;
  bool IsSprintPressed() const;
  void Look();
  void Land();
  void UpdateFootsteps(float speed);
  void EnableJump() { m_CanJump = true; }

  bool m_CanJump = true;
  bool m_IsFlying = false;
  float m_JumpHoldTime = 0.0f;
  bool m_IsSprint = false;
  float m_SpeedRamp = 0.0f;
  glm::vec2 m_MoveInput{0.0f};
  glm::vec2 m_LookInput{0.0f};
  bool m_IsJumping = false;
  bool m_JumpHeld = false;
  double m_JumpStartTime = 0.0;
  float m_StepCycle = 0.0f;
  float m_NextStep = 0.0f;
  glm::vec3 m_Velocity{0.0f};
  glm::vec3 m_PrevVelocity{0.0f};
  bool m_WasGrounded = false;
  float m_FallStartY = 0.0f;
  bool m_IsFalling = false;
  bool m_Roofed = false;        // the head touched a roof in the last step
  double m_BumpSoundAt = -1.0;  // game time of the last bump's sound: one a BumpSoundGap at most
};

}  // namespace game
