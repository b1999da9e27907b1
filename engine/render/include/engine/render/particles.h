#pragma once
// Particles: short-lived specks of debris, smoke, sparks and flame. A ParticlePool is a fixed
// block of plain CPU particles (no allocation after construction; a full pool turns new ones
// away); a ParticleField is the component that owns one in a scene, steps it every frame and
// hands its living particles to the renderer, which draws every field of the frame as one
// instanced draw of camera-facing quads.
//
// A particle is lit like the world around it (a speck of rock is dark underground and bright
// under a lamp) unless it glows; an additive one (a spark, a flash, flame) adds its light to what
// lies behind it instead of covering it. Soft ones (smoke) fade towards their edge.
//
// Without a renderer, or with the null one (headless runs, tests), a field takes no particles at
// all: Emit answers false and nothing is stepped, so effects cost nothing where nobody looks.
// Nothing here draws from the game's random numbers.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

struct Particle {
  glm::vec3 Position{0.0f};
  glm::vec3 Velocity{0.0f};
  float Life = 1.0f;  // seconds
  float Age = 0.0f;
  float StartSize = 0.1f;  // world units, the quad's side
  float EndSize = 0.1f;
  glm::vec4 StartColour{1.0f};  // sRGB, alpha
  glm::vec4 EndColour{1.0f};
  float Gravity = 0.0f;  // times world gravity (negative: rises, as smoke and flame)
  float Drag = 0.0f;     // per second, of the velocity
  // A floor the particle cannot fall through: it bounces off it once, then lies there.
  float FloorY = -std::numeric_limits<float>::infinity();
  float Glow = 0.0f;      // 0 lit by the scene, 1 shines by itself
  bool Additive = false;  // adds its light to what lies behind
  bool Soft = false;      // a round puff rather than a chip
  float Spin = 0.0f;      // radians per second
  float Angle = 0.0f;

  float Fraction() const { return Life > 0.0f ? Age / Life : 1.0f; }
  float Size() const;
  glm::vec4 Colour() const;
};

class ParticlePool {
public:
  static constexpr std::size_t DefaultCapacity = 1024;
  explicit ParticlePool(std::size_t capacity = DefaultCapacity);

  std::size_t Capacity() const { return m_Capacity; }
  std::size_t Count() const { return m_Live.size(); }
  // Particles turned away because the pool was full, since it was made.
  std::size_t Dropped() const { return m_Dropped; }
  // False when the pool is full: the new particle is not kept.
  bool Emit(const Particle& p);
  // Ages, moves and removes the dead. gravity: the world's (units per second squared).
  void Step(float dt, glm::vec3 gravity);
  void Clear() { m_Live.clear(); }
  const std::vector<Particle>& Live() const { return m_Live; }

private:
  std::size_t m_Capacity;
  std::size_t m_Dropped = 0;
  std::vector<Particle> m_Live;  // reserved to the capacity once
};

class ParticleField : public Component {
public:
  explicit ParticleField(std::size_t capacity = ParticlePool::DefaultCapacity) : m_Pool(capacity) {}

  // Whether particles are taken and drawn at all: a renderer that draws (not the null one) exists.
  static bool Drawing();
  // False when nothing draws or the pool is full.
  bool Emit(const Particle& p);
  const ParticlePool& Pool() const { return m_Pool; }
  ParticlePool& Pool() { return m_Pool; }

  void Update() override;

private:
  ParticlePool m_Pool;
};

}  // namespace engine
