// The particle pass: every particle of the frame as one instanced draw of a quad, after the
// see-through things and before the hand, tested against the depth but never writing it.

#include <algorithm>
#include <cstddef>

#include "gl_renderer_impl.h"

namespace engine::render_detail {
namespace {

// With a buffer bound, GL reads its pointer arguments as byte offsets, hence the cast.
const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// A unit square centred on the origin, so scaling it by a particle's size grows it evenly around
// the position.
constexpr float QuadCorners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
constexpr std::uint32_t QuadIndices[] = {0, 1, 2, 0, 2, 3};

}  // namespace

// Records the whole vertex layout in one vertex array, so DrawParticles has only to refill the
// instance buffer and bind the array.
void GlRenderer::MakeParticleBuffers() {
  gl.GenVertexArrays(1, &m_ParticleVao);
  gl.GenBuffers(1, &m_ParticleQuad);
  gl.GenBuffers(1, &m_ParticleIndices);
  gl.GenBuffers(1, &m_ParticleInstances);
  gl.BindVertexArray(m_ParticleVao);
  gl.BindBuffer(GL_ARRAY_BUFFER, m_ParticleQuad);
  gl.BufferData(GL_ARRAY_BUFFER, sizeof QuadCorners, QuadCorners, GL_STATIC_DRAW);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), Offset(0));
  // The index buffer binding is stored in the vertex array, so that array must be bound here.
  // GL_ARRAY_BUFFER is not stored, only captured by each VertexAttribPointer.
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ParticleIndices);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof QuadIndices, QuadIndices, GL_STATIC_DRAW);
  gl.BindBuffer(GL_ARRAY_BUFFER, m_ParticleInstances);
  const auto stride = static_cast<GLsizei>(sizeof(ParticleInstance));
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(ParticleInstance, PositionSize)));
  gl.VertexAttribDivisor(1, 1);
  gl.EnableVertexAttribArray(2);
  // Normalised: a byte of 255 reaches the shader as 1.0.
  gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, Offset(offsetof(ParticleInstance, Colour)));
  gl.VertexAttribDivisor(2, 1);
  gl.EnableVertexAttribArray(3);
  gl.VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, Offset(offsetof(ParticleInstance, Params)));
  gl.VertexAttribDivisor(3, 1);
  gl.BindVertexArray(0);
  m_ParticleCapacity = 0;
}

// Relies on DrawScene for the depth test and for turning depth writes back on afterwards.
void GlRenderer::DrawParticles(const FramePlan& plan, RenderStats& stats) {
  stats.Particles = static_cast<int>(plan.Particles.size());
  if (plan.Particles.empty() || !m_ParticleVao) return;
  gl.BindBuffer(GL_ARRAY_BUFFER, m_ParticleInstances);
  const std::size_t bytes = plan.Particles.size() * sizeof(ParticleInstance);
  // A fresh store every frame, so the driver never waits on last frame's draw.
  m_ParticleCapacity = std::max(m_ParticleCapacity, bytes);
  // The capacity is in bytes and never shrinks while the buffers live; only the first part is
  // filled below.
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_ParticleCapacity), nullptr, GL_STREAM_DRAW);
  gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), plan.Particles.data());
  gl.UseProgram(m_Particle.Id);
  gl.BindVertexArray(m_ParticleVao);
  gl.Disable(GL_CULL_FACE);
  gl.DepthMask(GL_FALSE);
  gl.Enable(GL_BLEND);
  // Colour is added unscaled: a fragment with alpha 0 purely brightens what lies behind, one with
  // alpha 1 replaces it. One draw can thus mix both kinds in any order of particles.
  gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  Draw(GL_TRIANGLES, 6, 0, static_cast<GLsizei>(plan.Particles.size()), stats);
  gl.Disable(GL_BLEND);
  gl.Enable(GL_CULL_FACE);
  gl.BindVertexArray(0);
}

// Works after partial set-up too, since names still 0 are skipped.
void GlRenderer::ReleaseParticles() {
  if (m_Particle.Id) gl.DeleteProgram(m_Particle.Id);
  const GLuint buffers[] = {m_ParticleQuad, m_ParticleIndices, m_ParticleInstances};
  for (GLuint b : buffers)
    if (b) gl.DeleteBuffers(1, &b);
  if (m_ParticleVao) gl.DeleteVertexArrays(1, &m_ParticleVao);
  ForgetParticles();
}

// Drops the names without any GL call, leaving the state that DrawParticles takes as nothing to
// draw.
void GlRenderer::ForgetParticles() {
  m_Particle = Program{};
  m_ParticleVao = m_ParticleQuad = m_ParticleIndices = m_ParticleInstances = 0;
  m_ParticleCapacity = 0;
}

}  // namespace engine::render_detail
