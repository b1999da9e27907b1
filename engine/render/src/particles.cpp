/*
 * Simulates short-lived particles in a pool of fixed capacity. ParticleField hands new ones to its
 * pool only while a renderer that isn't null exists, and Update steps the pool by the engine's
 * frame time.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/renderer.h"

namespace engine {
namespace {

constexpr glm::vec3 WorldGravity{0.0f, -9.81f, 0.0f};
// What is left of the speed across and along the floor after the one bounce.
constexpr float BounceUp = 0.3f;
constexpr float BounceAcross = 0.5f;

}  // namespace

float Particle::Size() const { return StartSize + (EndSize - StartSize) * std::clamp(Fraction(), 0.0f, 1.0f); }

glm::vec4 Particle::Colour() const { return glm::mix(StartColour, EndColour, std::clamp(Fraction(), 0.0f, 1.0f)); }

ParticlePool::ParticlePool(std::size_t capacity) : m_Capacity(capacity) { m_Live.reserve(capacity); }

bool ParticlePool::Emit(const Particle& p) {
  // Written as a negated test so that a NaN life is refused too.
  if (m_Live.size() >= m_Capacity || !(p.Life > 0.0f)) {
    ++m_Dropped;
    return false;
  }
  m_Live.push_back(p);
  return true;
}

void ParticlePool::Step(float dt, glm::vec3 gravity) {
  if (dt <= 0.0f) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < m_Live.size(); ++i) {
    Particle p = m_Live[i];
    p.Age += dt;
    if (p.Age >= p.Life) continue;
    p.Velocity += gravity * (p.Gravity * dt);
    // Held at zero so a long step can't reverse the motion: drag 5 over 0.3 s would give -0.5.
    if (p.Drag > 0.0f) p.Velocity *= std::max(0.0f, 1.0f - p.Drag * dt);
    p.Position += p.Velocity * dt;
    p.Angle += p.Spin * dt;
    if (p.Position.y < p.FloorY) {
      p.Position.y = p.FloorY;
      // Landing at -4 rebounds at 1.2; landing at -1.5 gives 0.45, under the limit below, so the
      // particle comes to rest.
      p.Velocity.y = p.Velocity.y < 0.0f ? -p.Velocity.y * BounceUp : p.Velocity.y;
      p.Velocity.x *= BounceAcross;
      p.Velocity.z *= BounceAcross;
      p.Spin *= BounceAcross;
      // The next touch of the floor stops it.
      if (p.Velocity.y < 0.5f) {
        p.Velocity = glm::vec3(0.0f);
        p.Spin = 0.0f;
        p.Gravity = 0.0f;
      }
    }
    // Survivors close up in order; kept never passes i, so no unread particle is overwritten.
    m_Live[kept++] = p;
  }
  m_Live.resize(kept);
}

bool ParticleField::Drawing() {
  const Renderer* renderer = Renderer::TryGet();
  return renderer && !renderer->IsNull();
}

// With nothing drawing, the pool isn't asked, so its dropped count stays unchanged.
bool ParticleField::Emit(const Particle& p) { return Drawing() && m_Pool.Emit(p); }

void ParticleField::Update() {
  if (m_Pool.Count() == 0) return;
  m_Pool.Step(Engine::Get().Time().DeltaTime(), WorldGravity);
}

}  // namespace engine
