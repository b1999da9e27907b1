#include "game/world/dig_site_generator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/random.h"

namespace game {
namespace {

using engine::Random;
using engine::terrain::ChunkCells;
using engine::terrain::ChunkSamples;
using engine::terrain::ChunkVoxels;
using engine::terrain::DensityRangeVoxels;
using engine::terrain::DensityScale;
using engine::terrain::QuantizeDensity;

// Rock layers by height (before the wavy shift), top down; below the last, deep rock.
struct Layer {
  float Above;
  std::uint8_t Material;
};
constexpr std::array<Layer, 4> Layers = {
    {{-8.0f, materials::Dirt}, {-25.0f, materials::Clay}, {-60.0f, materials::Stone}, {-100.0f, materials::DarkStone}}};
constexpr float GrassDepth = 0.75f;  // the grass skin is this thick, units
// The walls' faces lie on a row of samples. That row and the one in front of it are coloured as
// the bedrock behind them, so the cells where the ground meets a wall take the wall's rock
// whatever the height of the ground there: as grass, the foot of the wall showed the grass's soil
// side in a strip that stepped a voxel up and down where the ground crossed a row of samples.
// Only the colour: the densities, and what can be dug, stay as they are.
constexpr float WallRockSide = -0.75f;  // units from the wall's face: the two rows, not a third

std::uint64_t Fnv(std::uint64_t h, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

DigSiteGenerator::DigSiteGenerator(DigSiteParams params)
    : m_Params(params), m_Hills(params.Seed * 2 + 1), m_Layers(params.Seed * 2 + 2) {
  m_Layout.Origin = {-40.0f, -168.0f, -40.0f};
  m_Layout.VoxelSize = 0.5f;
  m_Layout.ChunkCount = {5, 12, 5};
  PlacePockets();

  m_Columns = std::max(m_Layout.ChunkCount.x, m_Layout.ChunkCount.z) * ChunkCells + ChunkSamples;
  m_Heights.resize(static_cast<std::size_t>(m_Columns * m_Columns));
  m_Shifts.resize(m_Heights.size());
  for (int z = 0; z < m_Columns; ++z)
    for (int x = 0; x < m_Columns; ++x) {
      const glm::vec3 p = m_Layout.SamplePosition({x, 0, z});
      m_Heights[static_cast<std::size_t>(x + m_Columns * z)] = SurfaceHeight(p.x, p.z);
      m_Shifts[static_cast<std::size_t>(x + m_Columns * z)] = LayerShift(p.x, p.z);
    }

  std::uint64_t h = 1469598103934665603ull;
  const char tag[] = "DigSite/1";
  h = Fnv(h, tag, sizeof tag);
  h = Fnv(h, &m_Params.Seed, sizeof m_Params.Seed);
  const float floats[] = {m_Params.HillHeight, m_Params.WallInner, m_Params.WallTop,        m_Params.FloorY,
                          m_Params.MagmaMinY,  m_Params.MagmaMaxY, m_Params.MagmaMinRadius, m_Params.MagmaMaxRadius,
                          m_Params.MagmaReach, m_Params.MagmaShell};
  h = Fnv(h, floats, sizeof floats);
  h = Fnv(h, &m_Params.MagmaPocketCount, sizeof m_Params.MagmaPocketCount);
  m_Fingerprint = h;
}

void DigSiteGenerator::PlacePockets() {
  Random rng(m_Params.Seed ^ 0x6d61676d61ull);  // "magma"
  const float margin = 2.0f;                    // of rock between a lining and the floor, the walls or another pocket
  for (int attempt = 0; attempt < 200 && static_cast<int>(m_Pockets.size()) < m_Params.MagmaPocketCount; ++attempt) {
    MagmaPocket p;
    p.Radius = rng.Range(m_Params.MagmaMinRadius, m_Params.MagmaMaxRadius);
    const float reach = std::min(m_Params.MagmaReach, m_Params.WallInner - p.Radius - m_Params.MagmaShell - margin);
    p.Center = {rng.Range(-reach, reach), rng.Range(m_Params.MagmaMinY, m_Params.MagmaMaxY), rng.Range(-reach, reach)};
    if (p.Center.y - p.Radius - m_Params.MagmaShell - margin < m_Params.FloorY) continue;
    bool clear = true;
    for (const MagmaPocket& o : m_Pockets)
      if (glm::distance(o.Center, p.Center) < o.Radius + p.Radius + 2.0f * m_Params.MagmaShell + margin) clear = false;
    if (clear) m_Pockets.push_back(p);
  }
}

float DigSiteGenerator::SurfaceHeight(float x, float z) const {
  const float broad = m_Hills.Fractal(x / 32.0f, z / 32.0f, 2);
  const float fine = m_Hills.Sample(x / 7.0f + 31.7f, z / 7.0f - 12.9f);
  return m_Params.HillHeight * broad + 0.35f * fine;
}

float DigSiteGenerator::LayerShift(float x, float z) const { return 1.5f * m_Layers.Sample(x / 11.0f, z / 11.0f); }

float DigSiteGenerator::WallDistance(float x, float y, float z) const {
  const float side = std::max(std::fabs(x), std::fabs(z)) - m_Params.WallInner;
  return std::min(side, m_Params.WallTop - y);
}

void DigSiteGenerator::Column(int x, int z, float& height, float& shift) const {
  if (x >= 0 && z >= 0 && x < m_Columns && z < m_Columns) {
    height = m_Heights[static_cast<std::size_t>(x + m_Columns * z)];
    shift = m_Shifts[static_cast<std::size_t>(x + m_Columns * z)];
    return;
  }
  const glm::vec3 p = m_Layout.SamplePosition({x, 0, z});
  height = SurfaceHeight(p.x, p.z);
  shift = LayerShift(p.x, p.z);
}

bool DigSiteGenerator::IsImmutable(glm::ivec3 sample) const {
  const glm::vec3 p = m_Layout.SamplePosition(sample);
  return FloorDistance(p.y) > 0.0f || WallDistance(p.x, p.y, p.z) > 0.0f;
}

bool DigSiteGenerator::MayHoldImmutable(glm::ivec3 first, glm::ivec3 last) const {
  // Sample positions grow with the index, so the box's corners bound the floor and wall tests;
  // the slack keeps rounding on the safe side.
  const glm::vec3 lo = m_Layout.SamplePosition(first);
  const glm::vec3 hi = m_Layout.SamplePosition(last);
  const float slack = 1e-3f * m_Layout.VoxelSize;
  if (FloorDistance(lo.y) > -slack) return true;
  const float farSide =
      std::max(std::max(std::fabs(lo.x), std::fabs(hi.x)), std::max(std::fabs(lo.z), std::fabs(hi.z)));
  return farSide - m_Params.WallInner > -slack && m_Params.WallTop - lo.y > -slack;
}

namespace {

std::uint8_t LayerAt(float ly) {
  for (const Layer& layer : Layers)
    if (ly > layer.Above) return layer.Material;
  return materials::DeepRock;
}

}  // namespace

std::uint8_t DigSiteGenerator::MaterialAt(glm::vec3 point) const {
  const float side = std::max(std::fabs(point.x), std::fabs(point.z)) - m_Params.WallInner;
  if (FloorDistance(point.y) > 0.0f || (side > 0.0f && m_Params.WallTop > point.y)) return materials::Bedrock;
  for (const MagmaPocket& pocket : m_Pockets)
    if (glm::distance(point, pocket.Center) < pocket.Radius + m_Params.MagmaShell) return materials::Magma;
  if (SurfaceHeight(point.x, point.z) - point.y < GrassDepth) return materials::Grass;
  return LayerAt(point.y + LayerShift(point.x, point.z));
}

void DigSiteGenerator::Generate(glm::ivec3 firstSample, ChunkVoxels& out) const {
  constexpr int N = ChunkSamples;
  const float voxel = m_Layout.VoxelSize;
  const float inv = 1.0f / voxel;
  const float range = DensityRangeVoxels * voxel;  // beyond this far from the surface, densities are clamped
  std::array<float, N * N> height{}, shift{}, side{};
  // Per row of columns (fixed z): the extremes, for the rows that need no sample-by-sample work.
  std::array<float, N> minHeight{}, maxHeight{}, minShift{}, maxShift{}, maxSide{};
  for (int z = 0; z < N; ++z) {
    minHeight[z] = minShift[z] = maxSide[z] = std::numeric_limits<float>::infinity();
    maxHeight[z] = maxShift[z] = -std::numeric_limits<float>::infinity();
    maxSide[z] = -std::numeric_limits<float>::infinity();
    for (int x = 0; x < N; ++x) {
      const glm::ivec3 g = firstSample + glm::ivec3(x, 0, z);
      const glm::vec3 p = m_Layout.SamplePosition(g);
      const int c = x + N * z;
      Column(g.x, g.z, height[c], shift[c]);
      side[c] = std::max(std::fabs(p.x), std::fabs(p.z)) - m_Params.WallInner;
      minHeight[z] = std::min(minHeight[z], height[c]);
      maxHeight[z] = std::max(maxHeight[z], height[c]);
      minShift[z] = std::min(minShift[z], shift[c]);
      maxShift[z] = std::max(maxShift[z], shift[c]);
      maxSide[z] = std::max(maxSide[z], side[c]);
    }
  }

  for (int z = 0; z < N; ++z)
    for (int y = 0; y < N; ++y) {
      const float wy = m_Layout.SamplePosition(firstSample + glm::ivec3(0, y, 0)).y;
      const float floorDist = FloorDistance(wy);
      const float wallTop = m_Params.WallTop - wy;
      const auto row = static_cast<std::size_t>(ChunkVoxels::Index(0, y, z));
      std::int8_t* density = out.Densities.data() + row;
      std::uint8_t* material = out.Materials.data() + row;
      // Rows for which the sample-by-sample formula below is known to give one density (and
      // one material, or one per column) are filled at once. Under the ground by more than the
      // density range everything is full matter; above it, with no bedrock in reach, empty.
      const bool noWall = maxSide[z] <= WallRockSide || wallTop <= 0.0f;
      if (minHeight[z] - wy >= range) {
        std::memset(density, DensityScale, N);
        if (floorDist > 0.0f) {
          std::memset(material, materials::Bedrock, N);
          continue;
        }
        const std::uint8_t layer = LayerAt(wy + minShift[z]);
        if (minHeight[z] - wy >= GrassDepth && layer == LayerAt(wy + maxShift[z])) {
          if (noWall) {
            std::memset(material, layer, N);
          } else {
            for (int x = 0; x < N; ++x) material[x] = side[x + N * z] > WallRockSide ? materials::Bedrock : layer;
          }
          continue;
        }
      } else if (maxHeight[z] - wy <= -range && floorDist <= -range && (maxSide[z] <= -range || wallTop <= -range)) {
        std::memset(density, -DensityScale, N);
        std::memset(material, materials::Grass, N);
        continue;
      }
      for (int x = 0; x < N; ++x) {
        const int c = x + N * z;
        const float wall = std::min(side[c], wallTop);
        const float ground = height[c] - wy;
        const float d = std::max(ground, std::max(wall, floorDist));
        std::uint8_t m;
        if ((side[c] > WallRockSide && wallTop > 0.0f) || floorDist > 0.0f)
          m = materials::Bedrock;
        else if (ground < GrassDepth)
          m = materials::Grass;
        else
          m = LayerAt(wy + shift[c]);
        density[x] = QuantizeDensity(d * inv);
        material[x] = m;
      }
    }

  // Magma pockets: an open cavern carved out, its lining turned to magma.
  const glm::vec3 lo = m_Layout.SamplePosition(firstSample);
  const glm::vec3 hi = m_Layout.SamplePosition(firstSample + glm::ivec3(N - 1));
  for (const MagmaPocket& pocket : m_Pockets) {
    const float reach = pocket.Radius + std::max(m_Params.MagmaShell, DensityRangeVoxels * voxel) + voxel;
    const glm::vec3 pmin = pocket.Center - glm::vec3(reach), pmax = pocket.Center + glm::vec3(reach);
    if (pmax.x < lo.x || pmax.y < lo.y || pmax.z < lo.z || pmin.x > hi.x || pmin.y > hi.y || pmin.z > hi.z) continue;
    const glm::ivec3 a = glm::max(glm::ivec3(glm::floor((pmin - lo) * inv)), glm::ivec3(0));
    const glm::ivec3 b = glm::min(glm::ivec3(glm::ceil((pmax - lo) * inv)), glm::ivec3(N - 1));
    for (int z = a.z; z <= b.z; ++z)
      for (int y = a.y; y <= b.y; ++y)
        for (int x = a.x; x <= b.x; ++x) {
          const glm::vec3 p = m_Layout.SamplePosition(firstSample + glm::ivec3(x, y, z));
          const float dist = glm::distance(p, pocket.Center);
          const auto i = static_cast<std::size_t>(ChunkVoxels::Index(x, y, z));
          out.Densities[i] = std::min(out.Densities[i], QuantizeDensity((dist - pocket.Radius) * inv));
          if (dist < pocket.Radius + m_Params.MagmaShell) out.Materials[i] = materials::Magma;
        }
  }
}

}  // namespace game
