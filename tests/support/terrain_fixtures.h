#pragma once
// Terrain scenes shared by the terrain tests and `burrak-bench terrain`.
//   FlatGround      a tiny volume (2 x 2 x 2 chunks by default) of level ground, optionally on
//                   a bedrock slab: small enough to reason about sample by sample
//   HillsScene      10 x 10 x 10 chunks of seeded rolling hills (a height field)
//   CavesScene      10 x 10 x 10 chunks of seeded rock riddled with winding tunnels
//   MakeTerrain     a VoxelTerrain over any of them
//   TerrainRig      an engine on a manual clock, a runtime hooked into its frame loop and one
//                   initialised terrain; Frame() steps one 60 Hz frame

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/terrain/noise.h"
#include "engine/terrain/terrain_generator.h"
#include "engine/terrain/terrain_runtime.h"
#include "engine/terrain/voxel_terrain.h"

namespace testsupport {

namespace terrain = engine::terrain;

inline std::uint64_t FingerprintOf(const char* tag, const void* params, std::size_t n) {
  std::uint64_t h = 1469598103934665603ull;
  for (const char* p = tag; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
  const auto* b = static_cast<const unsigned char*>(params);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

// Level ground at GroundY: grass in the top 0.75 units, stone below, bedrock (immutable) below
// BedrockY. Sample g lies at g * VoxelSize (origin 0).
class FlatGround final : public terrain::TerrainGenerator {
public:
  struct Params {
    glm::ivec3 Chunks{2, 2, 2};
    float VoxelSize = 0.5f;
    float GroundY = 10.0f;
    float BedrockY = -1.0f;  // below the volume: no bedrock
  };
  explicit FlatGround(Params p) : m_P(p) {
    m_Layout.Origin = glm::vec3(0.0f);
    m_Layout.VoxelSize = p.VoxelSize;
    m_Layout.ChunkCount = p.Chunks;
  }
  FlatGround() : FlatGround(Params{}) {}

  static constexpr std::uint8_t Grass = 0, Stone = 3, Bedrock = 6;

  const terrain::TerrainLayout& Layout() const override { return m_Layout; }
  void Generate(glm::ivec3 first, terrain::ChunkVoxels& out) const override {
    for (int z = 0; z < terrain::ChunkSamples; ++z)
      for (int y = 0; y < terrain::ChunkSamples; ++y)
        for (int x = 0; x < terrain::ChunkSamples; ++x) {
          const glm::vec3 p = m_Layout.SamplePosition(first + glm::ivec3(x, y, z));
          const float depth = m_P.GroundY - p.y;
          const float d = std::max(depth, m_P.BedrockY - p.y);
          const auto i = static_cast<std::size_t>(terrain::ChunkVoxels::Index(x, y, z));
          out.Densities[i] = terrain::QuantizeDensity(d / m_P.VoxelSize);
          out.Materials[i] = p.y < m_P.BedrockY ? Bedrock : (depth < 0.75f ? Grass : Stone);
        }
  }
  bool IsImmutable(glm::ivec3 sample) const override { return m_Layout.SamplePosition(sample).y < m_P.BedrockY; }
  std::uint64_t Fingerprint() const override { return FingerprintOf("FlatGround", &m_P, sizeof m_P); }

private:
  Params m_P;
  terrain::TerrainLayout m_Layout;
};

// Rolling hills around mid-height of a 10 x 10 x 10 chunk volume (160 units a side).
class HillsScene final : public terrain::TerrainGenerator {
public:
  explicit HillsScene(std::uint64_t seed, glm::ivec3 chunks = {10, 10, 10}) : m_Seed(seed), m_Noise(seed) {
    m_Layout.Origin = glm::vec3(0.0f);
    m_Layout.VoxelSize = 0.5f;
    m_Layout.ChunkCount = chunks;
    m_Mid = 0.5f * static_cast<float>(chunks.y * terrain::ChunkCells) * m_Layout.VoxelSize;
  }
  const terrain::TerrainLayout& Layout() const override { return m_Layout; }
  float Height(float x, float z) const { return m_Mid + 10.0f * m_Noise.Fractal(x / 48.0f, z / 48.0f, 4); }
  void Generate(glm::ivec3 first, terrain::ChunkVoxels& out) const override {
    constexpr int N = terrain::ChunkSamples;
    float h[N * N];
    for (int z = 0; z < N; ++z)
      for (int x = 0; x < N; ++x) {
        const glm::vec3 p = m_Layout.SamplePosition(first + glm::ivec3(x, 0, z));
        h[x + N * z] = Height(p.x, p.z);
      }
    for (int z = 0; z < N; ++z)
      for (int y = 0; y < N; ++y) {
        const float wy = m_Layout.SamplePosition(first + glm::ivec3(0, y, 0)).y;
        for (int x = 0; x < N; ++x) {
          const float depth = h[x + N * z] - wy;
          const auto i = static_cast<std::size_t>(terrain::ChunkVoxels::Index(x, y, z));
          out.Densities[i] = terrain::QuantizeDensity(depth / m_Layout.VoxelSize);
          out.Materials[i] = depth < 1.0f ? 0 : (depth < 6.0f ? 1 : 3);
        }
      }
  }
  std::uint64_t Fingerprint() const override { return FingerprintOf("HillsScene", &m_Seed, sizeof m_Seed); }

private:
  std::uint64_t m_Seed;
  terrain::GradientNoise m_Noise;
  terrain::TerrainLayout m_Layout;
  float m_Mid = 0.0f;
};

// Solid rock with tunnels where two independent noise fields are both near zero (winding tubes
// a few units wide), the way cave systems are usually carved.
class CavesScene final : public terrain::TerrainGenerator {
public:
  // scale: world units per unit of noise; smaller packs the tunnels tighter (8.5 gives a block
  // riddled with caves, about 2.5 times the surface of the default).
  explicit CavesScene(std::uint64_t seed, glm::ivec3 chunks = {10, 10, 10}, float scale = 24.0f)
      : m_Seed(seed), m_Scale(scale), m_A(seed * 3 + 1), m_B(seed * 3 + 2) {
    m_Layout.Origin = glm::vec3(0.0f);
    m_Layout.VoxelSize = 0.5f;
    m_Layout.ChunkCount = chunks;
  }
  const terrain::TerrainLayout& Layout() const override { return m_Layout; }
  void Generate(glm::ivec3 first, terrain::ChunkVoxels& out) const override {
    for (int z = 0; z < terrain::ChunkSamples; ++z)
      for (int y = 0; y < terrain::ChunkSamples; ++y)
        for (int x = 0; x < terrain::ChunkSamples; ++x) {
          const glm::vec3 p = m_Layout.SamplePosition(first + glm::ivec3(x, y, z)) / m_Scale;
          const float a = m_A.Sample(p.x, p.y, p.z), b = m_B.Sample(p.x, p.y, p.z);
          // Noise changes by about 1 per 24 units, so 0.1 of noise is about 2.4 units.
          const float tunnel = std::max(std::fabs(a), std::fabs(b)) - 0.08f;
          const auto i = static_cast<std::size_t>(terrain::ChunkVoxels::Index(x, y, z));
          out.Densities[i] = terrain::QuantizeDensity(tunnel * m_Scale / m_Layout.VoxelSize);
          out.Materials[i] = a > 0.0f ? 3 : 4;
        }
  }
  std::uint64_t Fingerprint() const override {
    const std::uint64_t key[2] = {m_Seed, m_Scale == 24.0f ? 0u : static_cast<std::uint64_t>(m_Scale * 1000.0f)};
    return m_Scale == 24.0f ? FingerprintOf("CavesScene", &m_Seed, sizeof m_Seed)
                            : FingerprintOf("CavesScene", key, sizeof key);
  }

private:
  std::uint64_t m_Seed;
  float m_Scale;
  terrain::GradientNoise m_A, m_B;
  terrain::TerrainLayout m_Layout;
};

inline std::unique_ptr<terrain::VoxelTerrain> MakeTerrain(std::shared_ptr<const terrain::TerrainGenerator> generator,
                                                          std::string name = "Test") {
  terrain::TerrainConfig config;
  config.Name = std::move(name);
  config.Generator = std::move(generator);
  return std::make_unique<terrain::VoxelTerrain>(std::move(config));
}

struct TerrainRig {
  engine::ManualClock Clock;
  engine::Engine Eng{Clock};
  terrain::TerrainRuntime Runtime;
  std::unique_ptr<terrain::VoxelTerrain> Terrain;  // destroyed first, then the runtime, then the engine

  explicit TerrainRig(std::shared_ptr<const terrain::TerrainGenerator> generator,
                      terrain::TerrainRuntimeSettings settings = {}, std::string name = "Test")
      : Runtime(settings) {
    Runtime.Attach(Eng);
    Terrain = MakeTerrain(std::move(generator), std::move(name));
    Runtime.AddTerrain(*Terrain);
    Terrain->Initialize({false, true, true});
  }
  ~TerrainRig() { Terrain.reset(); }

  void Frame() {
    Clock.Advance(1.0 / 60.0);
    Eng.Frame();
  }
  // The global sample nearest a world point.
  glm::ivec3 SampleAt(glm::vec3 p) const {
    const terrain::TerrainLayout& l = Terrain->Layout();
    return glm::ivec3(glm::round((p - l.Origin) / l.VoxelSize));
  }
  bool MatterAt(glm::vec3 p) { return Terrain->DensityAt(SampleAt(p)) > 0; }
  static terrain::ModifyRequest Request(terrain::BrushType brush, terrain::ActionType action, glm::vec3 at,
                                        glm::vec3 size) {
    terrain::ModifyRequest r;
    r.Brush = brush;
    r.Action = action;
    r.Position = at;
    r.Size = size;
    return r;
  }
  static terrain::ModifyRequest Dig(glm::vec3 at, float radius) {
    return Request(terrain::BrushType::Sphere, terrain::ActionType::Dig, at, glm::vec3(radius));
  }
};

}  // namespace testsupport
