/*
 * Turns player input into walking, jumping, jetpack flight, looking, fall damage and footsteps.
 * Update polls input, turns the view and detects landings; FixedUpdate builds the velocity from
 * that input and moves the character controller; LateUpdate tracks falls and records the grounded
 * state for the next comparison. The three phases share the velocity and the jump, fall and flight
 * flags, so the order of writes between them matters. Input and movement stop while the role is
 * dead, but LateUpdate keeps refreshing the depth readout and the camera.
 */
#include "game/player/move_controller.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/det_math.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/input/input_kit.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/services/services.h"
#include "engine/ui/event_system.h"
#include "game/audio/audio_manager.h"
#include "game/core/game_config.h"
#include "game/core/role_manager.h"
#include "game/player/feedback_effects.h"
#include "game/player/hurt_flash.h"
#include "game/player/look_settings.h"
#include "game/player/player_controls.h"

namespace game {
namespace {

constexpr const char* InputJump = "Jump";
constexpr const char* InputSprint = "Sprint";
constexpr double BumpSoundGap = 0.4;  // seconds

float StepTime() { return engine::Engine::Get().Time().DeltaTime(); }

}  // namespace

// Without a role the player counts as alive, so movement still works.
bool MoveController::IsDeath() const { return m_Role && m_Role->IsDeath(); }

bool MoveController::IsGrounded() const {
  const engine::CharacterController* c = m_Controller.Get();
  return c && c->IsGrounded();
}

float MoveController::EffectiveLookSpeed() const { return m_LookSpeed * LookSettings::LookSpeedScale(); }

int MoveController::DepthOf(float height) {
  // Truncation toward zero on both steps: -13.7 gives -13, then -3.
  return static_cast<int>(height) / DepthDivisor;
}

void MoveController::Start() {
  m_StepCycle = 0.0f;
  m_NextStep = 0.0f;
}

// FixedUpdate returns early for a dead player and so cannot reach its own branch that ends a
// flight; the sound, HUD and flight state are shut down here instead.
void MoveController::Death() {
  if (engine::AudioSource* source = m_AudioSource.Get()) source->Stop();
  if (m_Hud) m_Hud->SetFly(false);
  m_IsFlying = false;
  m_JumpHoldTime = 0.0f;
}

void MoveController::Respawn(const engine::Transform& pos) {
  engine::CharacterController* controller = m_Controller.Get();
  // The transform is written while the controller is disabled, and FixedUpdate skips Move for a
  // disabled controller.
  if (controller) controller->SetEnabled(false);
  engine::Transform& self = GetTransform();
  self.SetPosition(pos.Position());
  self.SetRotation(pos.Rotation());
  if (controller) controller->SetEnabled(true);
  // A player who died in the air or mid-fall arrives at rest: the old velocity and the fall being
  // measured would otherwise carry over and cost fall damage from the height of the death.
  m_Velocity = glm::vec3(0.0f);
  m_PrevVelocity = glm::vec3(0.0f);
  m_IsFalling = false;
  // Measured from the new position, so the self.SetPosition call above has to come first.
  m_FallStartY = self.Position().y;
  m_IsJumping = false;
  m_CanJump = true;
  m_IsFlying = false;
  m_JumpHoldTime = 0.0f;
  m_SpeedRamp = 0.0f;
}

void MoveController::ReadMoveInput() {
  // No input kit reads as a centred stick, which also clears the value left from the previous
  // poll.
  const engine::InputKit* kit = PlayerControls::Kit();
  m_MoveInput = kit ? glm::vec2(kit->GetAxis("Horizontal"), kit->GetAxis("Vertical")) : glm::vec2(0.0f);
}

void MoveController::ReadLookInput() {
  const engine::InputKit* kit = PlayerControls::Kit();
  m_LookInput = kit ? glm::vec2(kit->GetAxis("LookHor"), kit->GetAxis("LookVer")) : glm::vec2(0.0f);
}

bool MoveController::IsJumpHeld() const {
  const engine::InputKit* kit = PlayerControls::Kit();
  return kit && (kit->GetButton(InputJump) || kit->GetKey(engine::Key::Space));
}

bool MoveController::IsSprintPressed() const {
  const engine::InputKit* kit = PlayerControls::Kit();
  return kit && (kit->GetButtonDown(InputSprint) || kit->GetKeyDown(engine::Key::LeftShift));
}

void MoveController::Update() {
  if (IsDeath()) return;
  ReadMoveInput();
  ReadLookInput();
  m_JumpHeld = IsJumpHeld();
  // Sprint is a toggle: each press flips it, and holding the button does nothing more.
  if (IsSprintPressed()) {
    m_IsSprint = !m_IsSprint;
    if (m_Hud) m_Hud->SetSprint(m_IsSprint);
  }
  // The settings: invert the vertical look from the next poll on; while a panel is open in front
  // of the game the view stays where it is.
  if (engine::InputKit* kit = PlayerControls::Kit()) kit->InvertLook = LookSettings::InvertLook();
  const engine::ui::EventSystem* ui = engine::ui::EventSystem::Find();
  if (glm::length(m_LookInput) > 0.0f && !(ui && ui->AnyModalOpen())) Look();
  const bool grounded = IsGrounded();
  // Compares against the grounded state saved by the last LateUpdate. Landing is handled here,
  // before this frame's LateUpdate, which drops the falling flag once vertical speed is no longer
  // negative.
  if (!m_WasGrounded && grounded && m_IsFalling) Land();
  // Walked off an edge: the fall starts from rest.
  if (!grounded && !m_IsJumping && m_WasGrounded) m_Velocity.y = 0.0f;
}

void MoveController::Look() {
  const float t = StepTime();
  if (engine::Transform* pivot = m_CameraPivot.Get()) {
    // The read-back angle comes in [0, 360): fold it first, then add this frame's turn, so a flick
    // of more than half a turn in one frame still ends at the limit it was turned towards.
    float pitch = pivot->LocalEulerAngles().x;
    // Angles above 180 become negative, so 350 turns into -10 and the clamp treats it as slightly
    // past level rather than far beyond the limit.
    if (pitch > 180.0f) pitch -= 360.0f;
    pitch -= m_LookInput.y * t * EffectiveLookSpeed();
    pitch = std::clamp(pitch, -PitchLimit, PitchLimit);
    pivot->SetLocalEulerAngles({pitch, 0.0f, 0.0f});
  }
  // Yaw turns the whole body while pitch turns only the camera pivot, so looking up or down does
  // not tilt the walking direction.
  engine::Transform& body = GetTransform();
  const float yaw = m_LookInput.x * t * EffectiveLookSpeed();
  body.SetLocalRotation(body.LocalRotation() *
                        engine::DetMath::AngleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f)));
}

void MoveController::Land() {
  m_IsJumping = false;
  m_Velocity.y = 0.0f;
  m_PrevVelocity = glm::vec3(0.0f);
  // The jump is re-armed after a delay, so a held button cannot jump again on the very step of
  // landing.
  engine::Services::Get().Timers().Register(
      JumpRearmDelay, [this] { EnableJump(); }, engine::TimerService::Clock::Game, this);
  // Height lost since the fall began, not since take-off: a fall starting at 20 and ending at 8
  // gives 12. Past the threshold, damage grows with the whole height, not just the excess.
  const float h = m_FallStartY - GetTransform().Position().y;
  if (h > FallDamageHeight) {
    engine::Log::Line("FallH ", h);
    BURRAK_TRACE("fall", {{"height", h}, {"damage", h * FallDamageFactor}});
    HurtFlash::Inst().Flash();
    if (m_Role) m_Role->TakeDamage(h * FallDamageFactor);
    m_IsFalling = false;
  }
}

void MoveController::FixedUpdate() {
  if (IsDeath()) return;
  const float s = StepTime();
  engine::Engine& engine = engine::Engine::Get();
  engine::Transform& body = GetTransform();
  engine::CharacterController* controller = m_Controller.Get();

  glm::vec3 f = body.Forward();
  glm::vec3 r = body.Right();
  // Flattened so movement stays horizontal. The vectors are not normalised again, so a tilted body
  // would walk more slowly.
  f.y = 0.0f;
  r.y = 0.0f;
  const glm::vec3 h = f * m_MoveInput.y + r * m_MoveInput.x;

  const float v = m_IsSprint ? m_SprintSpeed : m_WalkSpeed;
  if (glm::length(m_MoveInput) > 0.0f) {
    const float step = s * v;
    // Moves the ramp towards 1 by step and snaps when the gap is no larger, which avoids
    // overshoot. At speed 5 and a 0.02 s step it gains 0.1 each time, and 0.95 goes straight to 1.
    // Releasing the stick resets it, so every start accelerates afresh.
    m_SpeedRamp = std::abs(1.0f - m_SpeedRamp) <= step ? 1.0f : m_SpeedRamp + (m_SpeedRamp < 1.0f ? step : -step);
  } else {
    m_SpeedRamp = 0.0f;
  }
  m_Velocity.x = h.x * v * m_SpeedRamp;
  m_Velocity.z = h.z * v * m_SpeedRamp;

  bool applyGravity = true;
  const bool hasJetpack = m_Role && m_Role->HasJetpack();
  // With a jetpack, holding jump first rises at jump speed, then switches to powered flight once
  // the hold outlasts JetpackDelay. Gravity is skipped throughout the hold, and releasing the
  // button resets the timer.
  if (hasJetpack && m_JumpHeld) {
    m_JumpHoldTime += s;
    if (!m_IsFlying && m_JumpHoldTime > JetpackDelay) {
      m_IsFlying = true;
      if (engine::AudioSource* source = m_AudioSource.Get()) source->Play();
      if (m_Hud) m_Hud->SetFly(true);
      BURRAK_TRACE("jetpack", {{"flying", true}});
    }
    if (m_IsFlying) {
      m_Role->UseBattery(s);  // one unit of charge per second of flight
      m_Velocity.y = m_Role->JetpackSpeed();
    } else {
      m_Velocity.y = m_JumpSpeed;
    }
    applyGravity = false;
  } else if (hasJetpack) {
    if (m_IsFlying) {
      if (engine::AudioSource* source = m_AudioSource.Get()) source->Stop();
      if (m_Hud) m_Hud->SetFly(false);
      m_IsFlying = false;
      BURRAK_TRACE("jetpack", {{"flying", false}});
    }
    m_JumpHoldTime = 0.0f;
  } else {
    const double now = engine.Time().Time();
    // Uses the saved grounded state, and m_CanJump stays false until the delayed re-arm or a
    // respawn.
    if (m_JumpHeld && m_CanJump && m_WasGrounded) {
      m_CanJump = false;
      m_IsJumping = true;
      m_JumpStartTime = now;
    }
    // Upward speed is rewritten on each step of the push window, cancelling gravity from earlier
    // steps. Elapsed time is 0 on the step that starts the jump, and the window is at least one
    // step long, so a jump gets its push even when steps are long.
    if (m_IsJumping && now - m_JumpStartTime < std::max(static_cast<double>(s), static_cast<double>(JumpPushTime)))
      m_Velocity.y = m_JumpSpeed;
  }

  // On the ground no gravity accumulates, so vertical speed does not build up while standing.
  if (applyGravity && !IsGrounded()) {
    const engine::PhysicsWorld* physics = engine::PhysicsWorld::TryGet();
    const glm::vec3 gravity = physics ? physics->Gravity() : glm::vec3(0.0f, -9.81f, 0.0f);
    m_Velocity += gravity * m_GravityScale * s;
  }

  if (controller && controller->Enabled()) {
    // Move takes a displacement, hence velocity times step time. The flags tell what was touched
    // during this move.
    const engine::CollisionFlags flags = controller->Move(m_Velocity * s);
    // The head meeting a roof on the way up: one bump per contact.
    const bool roofed = engine::HasFlag(flags, engine::CollisionFlags::Above) && m_Velocity.y > 0.5f;
    if (roofed && !m_Roofed) {
      if (FeedbackEffects::Exists()) FeedbackEffects::Inst().RoofBump();
      // Jetting up against a low roof knocks again and again: one knock is heard at a time.
      const double now = engine.Time().Time();
      // A negative time means no knock has sounded yet. With a gap of 0.4, a knock at 10.0 mutes
      // another at 10.3 but not one at 10.5.
      if (m_BumpSoundAt < 0.0 || now - m_BumpSoundAt >= BumpSoundGap) {
        m_BumpSoundAt = now;
        AudioManager::Inst().PlaySound(SoundType::RoofBump, false);
      }
    }
    m_Roofed = roofed;
  }
  if (m_IsFlying && FeedbackEffects::Exists()) FeedbackEffects::Inst().JetFlame(body.Position(), body.Forward());

  UpdateFootsteps(std::min(glm::length(glm::vec2(m_Velocity.x, m_Velocity.z)), StepSpeedCap));
}

void MoveController::UpdateFootsteps(float speed) {
  const float s = StepTime();
  if (glm::length(m_Velocity) > 0.0f && glm::length(m_MoveInput) > 0.0f) {
    const float k = m_IsSprint ? SprintStepFactor : 1.0f;
    // The cycle advances with speed, so faster movement brings steps closer together. Walking
    // level at 4, if below the cap, adds 4 + 4 = 8 per second.
    m_StepCycle += s * (glm::length(m_Velocity) + k * speed);
  }
  if (m_StepCycle <= m_NextStep) return;
  // Moved on before the grounded check, so a step that comes due in the air is dropped rather than
  // played on landing.
  m_NextStep = m_StepCycle + StepInterval;
  if (!IsGrounded()) return;
  engine::PhysicsWorld* physics = engine::PhysicsWorld::TryGet();
  if (!physics) return;
  // The ray straight down finds the surface whose tag selects the clip set; with no hit there is
  // no sound.
  std::optional<engine::RaycastHit> hit = physics->Raycast(GetTransform().Position(), {0.0f, -1.0f, 0.0f});
  if (!hit) return;
  const bool ground = hit->Collider->CompareTag(GameConfig::TagGround);
  const std::vector<engine::AudioClipRef>& clips = ground ? m_GroundStepClips : m_OtherStepClips;
  BURRAK_TRACE("footstep", {{"ground", ground}});
  // A scene without step clips stays silent rather than failing.
  if (clips.empty()) return;
  const engine::AudioClipRef& clip = GameConfig::RandomItem(clips);
  if (engine::AudioSource* source = m_AudioSource.Get()) source->PlayOneShot(clip);
}

void MoveController::LateUpdate() {
  if (m_IsFalling && m_Velocity.y >= 0.0f) m_IsFalling = false;
  // A fall begins when vertical speed turns negative after being at least ApexSpeed at the
  // previous LateUpdate. That covers both the top of a jump and an edge, where Update has just
  // zeroed the speed. The height is taken once, at that moment.
  if (m_PrevVelocity.y >= ApexSpeed && m_Velocity.y < 0.0f && !m_IsFalling) {
    m_IsFalling = true;
    m_FallStartY = GetTransform().Position().y;
  }
  m_PrevVelocity.y = m_Velocity.y;
  // Saved after the falling checks, as the previous state that Update and FixedUpdate compare with
  // or jump from.
  m_WasGrounded = IsGrounded();
  if (m_Hud) m_Hud->SetDepth(DepthOf(GetTransform().Position().y));
  // Applied every frame, so a changed setting takes effect without notifying this class.
  if (engine::Camera* camera = m_Camera.Get()) camera->SetFieldOfView(LookSettings::FieldOfView());
}

}  // namespace game
