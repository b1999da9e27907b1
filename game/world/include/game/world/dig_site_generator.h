#pragma once
// DigSiteGenerator: the dig site, regenerated from a seed (a generator of the voxel kit).
//   80 x 80 units across (x and z in [-40, 40]), from y = -168 up to y = 24, voxels of 0.5 units,
//   5 x 12 x 5 chunks.
//   Gentle hills around height 0; rock in layers by depth (dirt, clay, stone, dark stone, deep
//   rock) under a skin of grass; bedrock walls outside the 72 x 72 square |x|, |z| <= 36 that rise
//   to y = 12, and a bedrock floor below y = -160. Bedrock cannot be dug or built on.
//   Magma pockets deep down: round caverns lined with magma, listed by MagmaPockets() so the
//   scene can place its "Magma" trigger volumes.

#include <cstdint>
#include <vector>

#include "engine/terrain/noise.h"
#include "engine/terrain/terrain_generator.h"

namespace game {

// The terrain texture indices the dig site is made of. The dig requests of the tool and of
// dynamite write texture 1 (dirt) where they expose matter.
namespace materials {
inline constexpr std::uint8_t Grass = 0;
inline constexpr std::uint8_t Dirt = 1;
inline constexpr std::uint8_t Clay = 2;
inline constexpr std::uint8_t Stone = 3;
inline constexpr std::uint8_t DarkStone = 4;
inline constexpr std::uint8_t DeepRock = 5;
inline constexpr std::uint8_t Bedrock = 6;
inline constexpr std::uint8_t Magma = 7;
}  // namespace materials

struct MagmaPocket {
  glm::vec3 Center{0.0f};  // world position
  float Radius = 0.0f;     // of the open cavern, world units
};

struct DigSiteParams {
  std::uint64_t Seed = 1;
  float HillHeight = 3.0f;  // amplitude of the broad hills, units
  float WallInner = 36.0f;  // the diggable square is |x|, |z| <= WallInner
  float WallTop = 12.0f;    // the walls rise to this height
  float FloorY = -160.0f;   // bedrock below
  int MagmaPocketCount = 7;
  float MagmaMinY = -150.0f, MagmaMaxY = -105.0f;
  float MagmaMinRadius = 2.5f, MagmaMaxRadius = 4.5f;
  float MagmaReach = 26.0f;  // pocket centres lie within this distance of the centre on x and z
  float MagmaShell = 1.5f;   // thickness of the magma lining around a cavern
};

class DigSiteGenerator final : public engine::terrain::TerrainGenerator {
public:
  explicit DigSiteGenerator(DigSiteParams params = {});

  const engine::terrain::TerrainLayout& Layout() const override { return m_Layout; }
  void Generate(glm::ivec3 firstSample, engine::terrain::ChunkVoxels& out) const override;
  bool IsImmutable(glm::ivec3 sample) const override;
  bool MayHoldImmutable(glm::ivec3 first, glm::ivec3 last) const override;
  std::uint64_t Fingerprint() const override { return m_Fingerprint; }

  const DigSiteParams& Params() const { return m_Params; }
  const std::vector<MagmaPocket>& MagmaPockets() const { return m_Pockets; }
  // Height of the undug ground at (x, z), world units (inside the walls).
  float SurfaceHeight(float x, float z) const;
  // The material the site was made of at a world point, as generated (digging leaves the rock
  // around a hole as it was): what a strike there meets. Grass near the top, the layer of its
  // depth below, bedrock where nothing can be dug (the walls, the floor), magma round the pockets.
  std::uint8_t MaterialAt(glm::vec3 point) const;

private:
  float LayerShift(float x, float z) const;
  float WallDistance(float x, float y, float z) const;  // > 0 inside the bedrock walls
  float FloorDistance(float y) const { return m_Params.FloorY - y; }
  void PlacePockets();
  // Height and layer shift of sample column (x, z), from the table where it has one.
  void Column(int x, int z, float& height, float& shift) const;

  DigSiteParams m_Params;
  engine::terrain::TerrainLayout m_Layout;
  engine::terrain::GradientNoise m_Hills;
  engine::terrain::GradientNoise m_Layers;
  std::vector<MagmaPocket> m_Pockets;
  std::uint64_t m_Fingerprint = 0;
  // Every chunk of a column of chunks needs the same noise: it is computed once, for every
  // sample column the chunks reach (their borders included).
  int m_Columns = 0;  // per side
  std::vector<float> m_Heights, m_Shifts;
};

}  // namespace game
