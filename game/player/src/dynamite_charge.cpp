#include "game/player/dynamite_charge.h"

#include <span>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/services/services.h"
#include "game/core/game_manager.h"
#include "game/player/feedback_effects.h"

namespace game {

void DynamiteCharge::Throw(glm::vec3 dir) {
  if (engine::Rigidbody* body = m_Body.Get()) body->AddForce(dir * m_ThrowSpeed, engine::ForceMode::VelocityChange);
  engine::TimerService& timers = engine::Services::Get().Timers();
  timers.Register(
      m_FuseTime, [this] { Explode(); }, engine::TimerService::Clock::Game, this);
  engine::AudioSource* source = m_AudioSource.Get();
  if (source && m_ThrowClip) {
    source->PlayOneShot(m_ThrowClip);
    timers.Register(
        m_ThrowClip->Length(),
        [this] {
          if (engine::AudioSource* s = m_AudioSource.Get(); s && m_FuseClip && !m_Exploded) {
            s->SetClip(m_FuseClip);
            s->Play();
          }
        },
        engine::TimerService::Clock::Game, this);
  }
  m_Thrown = true;
  BURRAK_TRACE("dynamite", {{"event", "throw"}});
  BURRAK_TRACE("effect", {{"name", "fuse"}});
}

void DynamiteCharge::Update() {
  if (!m_Thrown || m_Exploded || !FeedbackEffects::Exists()) return;
  // The fuse sticks out of the charge's top, whichever way it lies.
  FeedbackEffects::Inst().FuseBurning(GetTransform().Position() + GetTransform().Up() * 0.14f);
}

void DynamiteCharge::Explode() {
  if (m_Exploded) return;
  m_Exploded = true;
  engine::Services& services = engine::Services::Get();
  engine::Engine& engine = engine::Engine::Get();
  const glm::vec3 p = GetTransform().Position();

  if (engine::AudioSource* source = m_AudioSource.Get()) source->Stop();
  services.Timers().Register(
      ExplodeSoundDelay,
      [this] {
        // The charge is hidden by now; its source is kept on so the bang is heard, once (the
        // source itself loops for the fuse).
        if (engine::AudioSource* s = m_AudioSource.Get(); s && m_ExplodeClip) s->PlayOneShot(m_ExplodeClip);
      },
      engine::TimerService::Clock::Game, this);

  // The hole: only where ground lies within the blast radius below the charge.
  engine::PhysicsWorld* physics = engine::PhysicsWorld::TryGet();
  bool carved = false;
  if (physics) {
    if (std::optional<engine::RaycastHit> hit = physics->Raycast(p, {0.0f, -1.0f, 0.0f}, m_BlastRadius, m_GroundMask)) {
      engine::terrain::TerrainMaster* terrain = GameManager::Exists() ? GameManager::Inst().TerrainMaster : nullptr;
      if (terrain) {
        engine::terrain::ModifyRequest request;
        request.Position = hit->Point;
        request.Brush = engine::terrain::BrushType::Sphere;
        request.Action = engine::terrain::ActionType::Dig;
        request.TextureIndex = 1;
        request.Opacity = 1.0f;
        request.Size = glm::vec3(m_BlastRadius);
        carved = terrain->ModifyBuffered(std::move(request));
      }
    }
  }

  // Everything on the destroy mask within the radius, at most 32 objects found.
  int destroyed = 0;
  if (physics) {
    const int found =
        physics->OverlapSphere(p, m_BlastRadius, std::span<engine::Collider*>(m_BlastHits), m_DestroyMask);
    for (int i = 0; i < found; ++i) {
      engine::Collider* c = m_BlastHits[static_cast<std::size_t>(i)];
      if (!c || &c->GetGameObject() == &GetGameObject()) continue;
      engine.Destroy(&c->GetGameObject());
      ++destroyed;
    }
  }
  BURRAK_TRACE("dynamite", {{"event", "explode"}, {"carved", carved}, {"destroyed", destroyed}});
  if (FeedbackEffects::Exists()) FeedbackEffects::Inst().Blast(p, m_BlastRadius);

  // Hidden at once, gone two seconds later. The audio source stays on the charge's object, so
  // the bang still plays: only the model is hidden, and the body and colliders are switched off.
  if (engine::GameObject* model = m_Model.Get()) model->SetActive(false);
  if (engine::Rigidbody* body = m_Body.Get()) body->SetEnabled(false);
  for (const auto& component : GetGameObject().Components())
    if (auto* collider = dynamic_cast<engine::Collider*>(component.get())) collider->SetEnabled(false);
  engine::GameObject* self = &GetGameObject();
  services.Timers().Register(
      RemoveDelay, [self] { engine::Engine::Get().Destroy(self); }, engine::TimerService::Clock::Game, this);
}

}  // namespace game
