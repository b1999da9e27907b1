#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "terrain_fixtures.h"

namespace {

namespace terrain = engine::terrain;
using terrain::ActionType;
using terrain::BrushType;
using testsupport::FlatGround;
using testsupport::TerrainRig;

constexpr float GroundY = 10.2f;

std::shared_ptr<FlatGround> Ground(float bedrockY = -1.0f) {
  return std::make_shared<FlatGround>(FlatGround::Params{{2, 2, 2}, 0.5f, GroundY, bedrockY});
}

struct ShapeCase {
  const char* Name;
  BrushType Brush;
  ActionType Action;
  bool UpsideDown;
  glm::vec3 At, Size;
  std::vector<glm::vec3> Changed;    // matter turned to air by a dig, air turned to matter by an add
  std::vector<glm::vec3> Unchanged;  // keeps what it had
};

// Points worked out from each shape's definition (centred on At, Size = half extents), on
// level ground at 10.2 with samples every 0.5 units.
TEST(TerrainBrush, EachShapeChangesItsInsideAndNotItsOutside) {
  const glm::vec3 c(16.0f, 10.0f, 16.0f);    // a dig centre just under the ground
  const glm::vec3 air(16.0f, 16.0f, 16.0f);  // an add centre in the air
  const ShapeCase cases[] = {
      {"sphere",
       BrushType::Sphere,
       ActionType::Dig,
       false,
       c,
       glm::vec3(2.0f),
       {c, c + glm::vec3(0, -1.5f, 0), c + glm::vec3(1.5f, 0, 0)},
       {c + glm::vec3(0, -3.0f, 0), c + glm::vec3(1.5f, -1.5f, 1.5f)}},
      {"flattened sphere",
       BrushType::Sphere,
       ActionType::Dig,
       false,
       c,
       glm::vec3(3.0f, 1.0f, 3.0f),
       {c + glm::vec3(2.5f, 0, 0)},
       {c + glm::vec3(0, -2.0f, 0)}},
      // Only the lower half: a bowl whose flat top is at the centre.
      {"half sphere",
       BrushType::HalfSphere,
       ActionType::Add,
       false,
       air,
       glm::vec3(2.0f),
       {air + glm::vec3(0, -1.5f, 0), air + glm::vec3(1.5f, -0.5f, 0)},
       {air + glm::vec3(0, 1.5f, 0), air + glm::vec3(0, 1.0f, 0)}},
      // A box reaches corners a sphere of the same size does not (2.18 units from the centre).
      {"rounded cube",
       BrushType::RoundedCube,
       ActionType::Dig,
       false,
       c,
       glm::vec3(2.0f, 1.0f, 2.0f),
       {c + glm::vec3(1.5f, -0.5f, 1.5f)},
       {c + glm::vec3(0, -2.0f, 0), c + glm::vec3(3.0f, 0, 0)}},
      // Base radius 1 at y = 14, tip at y = 18.
      {"stalagmite",
       BrushType::Stalagmite,
       ActionType::Add,
       false,
       air,
       glm::vec3(1.0f, 2.0f, 1.0f),
       {air + glm::vec3(0, 1.5f, 0), air + glm::vec3(0.5f, -1.5f, 0)},
       {air + glm::vec3(0.5f, 1.5f, 0), air + glm::vec3(0, 3.0f, 0)}},
      {"stalactite",
       BrushType::Stalagmite,
       ActionType::Add,
       true,
       air,
       glm::vec3(1.0f, 2.0f, 1.0f),
       {air + glm::vec3(0, -1.5f, 0), air + glm::vec3(0.5f, 1.5f, 0)},
       {air + glm::vec3(0.5f, -1.5f, 0), air + glm::vec3(0, -3.0f, 0)}},
  };
  for (const ShapeCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TerrainRig rig(Ground());
    std::vector<bool> before;
    for (const glm::vec3& p : k.Changed) before.push_back(rig.MatterAt(p));
    for (const glm::vec3& p : k.Unchanged) before.push_back(rig.MatterAt(p));
    auto r = TerrainRig::Request(k.Brush, k.Action, k.At, k.Size);
    r.StalagmiteUpsideDown = k.UpsideDown;
    ASSERT_TRUE(rig.Runtime.ModifyBuffered(std::move(r)));
    rig.Runtime.Flush();
    const bool want = k.Action == ActionType::Add;
    std::size_t i = 0;
    for (const glm::vec3& p : k.Changed) {
      EXPECT_EQ(before[i++], !want) << "test point already as wanted at " << p.x << " " << p.y << " " << p.z;
      EXPECT_EQ(rig.MatterAt(p), want) << p.x << " " << p.y << " " << p.z;
    }
    for (const glm::vec3& p : k.Unchanged) EXPECT_EQ(rig.MatterAt(p), before[i++]) << p.x << " " << p.y << " " << p.z;
  }
}

TEST(TerrainBrush, ACustomBrushCarvesItsPrecomputedShape) {
  TerrainRig rig(Ground());
  // A thin cross in the unit box: a bar along x and a bar along z.
  terrain::CustomBrush brush;
  brush.Shape = [](glm::vec3 p) {
    const float barX = std::max(std::fabs(p.y), std::fabs(p.z)) - 0.25f;
    const float barZ = std::max(std::fabs(p.y), std::fabs(p.x)) - 0.25f;
    return std::min(std::max(std::fabs(p.x) - 1.0f, barX), std::max(std::fabs(p.z) - 1.0f, barZ));
  };
  brush.PrecomputeVoxels();
  auto r = TerrainRig::Request(BrushType::Custom, ActionType::Dig, {16.0f, 9.0f, 16.0f}, glm::vec3(3.0f));
  r.Custom = &brush;
  ASSERT_TRUE(rig.Runtime.ModifyBuffered(std::move(r)));
  brush.Shape = nullptr;  // the request carries its own copy of the shape
  brush.PrecomputeVoxels();
  rig.Runtime.Flush();
  EXPECT_FALSE(rig.MatterAt({18.5f, 9.0f, 16.0f}));  // along the x bar
  EXPECT_FALSE(rig.MatterAt({16.0f, 9.0f, 13.5f}));  // along the z bar
  EXPECT_TRUE(rig.MatterAt({18.0f, 9.0f, 18.0f}));   // between the bars
  EXPECT_TRUE(rig.MatterAt({16.0f, 7.0f, 16.0f}));   // below them
}

TEST(TerrainBrush, OpacityBlendsAndOpacityIsTargetStops) {
  const glm::vec3 c(16.0f, 9.5f, 16.0f);
  const glm::ivec3 s(32, 19, 32);  // the sample at c
  auto density = [&](bool target, float opacity, int strokes) {
    TerrainRig rig(Ground());
    for (int i = 0; i < strokes; ++i) {
      auto r = TerrainRig::Dig(c, 2.0f);
      r.Opacity = opacity;
      r.OpacityIsTarget = target;
      EXPECT_TRUE(rig.Runtime.ModifyBuffered(std::move(r)));
    }
    rig.Runtime.Flush();
    return static_cast<int>(rig.Terrain->DensityAt(s));
  };
  // The sample lies 0.7 units (1.4 voxels) under the ground: density 1.4 / 2 of full.
  EXPECT_EQ(density(false, 0.0f, 1), 89);
  EXPECT_EQ(density(false, 1.0f, 1), -127);
  // Half strength goes half way each time and converges on the full dig.
  EXPECT_EQ(density(false, 0.5f, 1), (89 - 127) / 2);
  EXPECT_LT(density(false, 0.5f, 8), -120);
  // As a target, 0.75 leaves matter 0.25 (density -0.5 of full) and stays there.
  EXPECT_EQ(density(true, 0.75f, 1), -64);
  EXPECT_EQ(density(true, 0.75f, 5), -64);
  // Target 0.2 brings density 0.7 down to 1 - 2 * 0.2 = 0.6; target 0.05 (0.9) is above 0.7: no change.
  EXPECT_EQ(density(true, 0.2f, 1), 76);
  EXPECT_EQ(density(true, 0.05f, 1), 89);
}

TEST(TerrainBrush, TheTextureIndexGoesWhereMatterIsExposedOrAdded) {
  TerrainRig rig(Ground());
  auto dig = TerrainRig::Dig({16.0f, GroundY, 16.0f}, 2.0f);
  dig.TextureIndex = 9;
  auto add = TerrainRig::Request(BrushType::Sphere, ActionType::Add, {6.0f, GroundY + 1.0f, 6.0f}, glm::vec3(1.5f));
  add.TextureIndex = 12;
  ASSERT_TRUE(rig.Runtime.ModifyBuffered(std::move(dig)));
  ASSERT_TRUE(rig.Runtime.ModifyBuffered(std::move(add)));
  rig.Runtime.Flush();
  auto& t = *rig.Terrain;
  EXPECT_EQ(t.MaterialAt(rig.SampleAt({16.0f, GroundY - 2.5f, 16.0f})), 9);                  // the floor of the hole
  EXPECT_EQ(t.MaterialAt(rig.SampleAt({18.5f, GroundY - 0.5f, 16.0f})), 9);                  // its wall
  EXPECT_EQ(t.MaterialAt(rig.SampleAt({16.0f, GroundY - 4.5f, 16.0f})), FlatGround::Stone);  // deeper, untouched
  EXPECT_EQ(t.MaterialAt(rig.SampleAt({6.0f, GroundY + 1.5f, 6.0f})), 12);                   // the added lump
  EXPECT_EQ(t.MaterialAt(rig.SampleAt({10.0f, GroundY - 1.5f, 6.0f})), FlatGround::Stone);
  // The mesh shows it: the vertices at the bottom of the hole carry the texture.
  auto hit = t.Raycast({16.0f, 30.0f, 16.0f}, {0.0f, -1.0f, 0.0f});
  ASSERT_TRUE(hit);
  const terrain::ChunkMesh* m = t.Mesh({1, 0, 1});
  ASSERT_TRUE(m);
  float nearest = 1e9f;
  std::uint8_t material = 0;
  for (std::size_t i = 0; i < m->VertexCount(); ++i)
    if (float d = glm::distance(m->Positions[i], hit->Point); d < nearest) nearest = d, material = m->Materials[i];
  EXPECT_EQ(material, 9);
}

TEST(TerrainBrush, BedrockIsNeverTouched) {
  TerrainRig rig(Ground(7.0f));
  const glm::ivec3 below = rig.SampleAt({16.0f, 6.5f, 16.0f});
  const std::int8_t d = rig.Terrain->DensityAt(below);
  const std::uint8_t m = rig.Terrain->MaterialAt(below);
  ASSERT_EQ(m, FlatGround::Bedrock);
  ASSERT_TRUE(rig.Runtime.ModifyBuffered(TerrainRig::Dig({16.0f, 7.5f, 16.0f}, 3.0f)));
  auto add = TerrainRig::Request(BrushType::Sphere, ActionType::Add, {16.0f, 6.0f, 16.0f}, glm::vec3(3.0f));
  add.TextureIndex = 4;
  ASSERT_TRUE(rig.Runtime.ModifyBuffered(std::move(add)));
  ASSERT_TRUE(rig.Runtime.ModifyBuffered(TerrainRig::Dig({16.0f, 7.5f, 16.0f}, 3.0f)));
  rig.Runtime.Flush();
  EXPECT_EQ(rig.Terrain->DensityAt(below), d);
  EXPECT_EQ(rig.Terrain->MaterialAt(below), m);
  EXPECT_FALSE(rig.MatterAt({16.0f, 8.0f, 16.0f}));  // above the bedrock the dig went through
  // The hole's floor lies halfway between the last bedrock sample (6.5) and the first dug one (7).
  auto hit = rig.Terrain->Raycast({16.0f, 30.0f, 16.0f}, {0.0f, -1.0f, 0.0f});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->Point.y, 6.75f, 0.02f);
}

// Spheres carve only the rows their radius reaches; what they leave must be the same to the bit as
// when every sample of their box was looked at (the hash was taken from that). Radii under a voxel
// to ones wider than a chunk, centres off the sample grid and on chunk edges, digs and adds, partial
// opacity and opacity as a target, down into the bedrock.
TEST(TerrainBrush, SpheresCarveTheSameVoxelsAsTheirWholeBox) {
  TerrainRig rig(Ground(7.0f));
  struct Stroke {
    ActionType Action;
    glm::vec3 At;
    float Radius;
    float Opacity;
    bool Target;
  };
  const Stroke strokes[] = {
      {ActionType::Dig, {16.0f, 10.0f, 16.0f}, 5.0f, 1.0f, false},    // a blast, on the chunk corner
      {ActionType::Dig, {7.13f, 9.71f, 23.9f}, 0.3f, 1.0f, false},    // under a voxel
      {ActionType::Dig, {24.37f, 8.02f, 8.61f}, 1.1f, 0.4f, false},   // partial
      {ActionType::Add, {20.05f, 12.4f, 15.99f}, 2.6f, 1.0f, false},  // in the air
      {ActionType::Dig, {11.5f, 7.25f, 19.75f}, 3.3f, 0.7f, true},    // on the samples, into bedrock
      {ActionType::Add, {15.9f, 9.0f, 16.1f}, 1.7f, 0.5f, true},
      {ActionType::Dig, {16.2f, 11.0f, 15.8f}, 9.7f, 1.0f, false},  // wider than a chunk
  };
  for (const Stroke& s : strokes) {
    auto r = TerrainRig::Request(BrushType::Sphere, s.Action, s.At, glm::vec3(s.Radius));
    r.Opacity = s.Opacity;
    r.OpacityIsTarget = s.Target;
    r.TextureIndex = 3;
    ASSERT_TRUE(rig.Runtime.ModifyBuffered(std::move(r)));
  }
  rig.Runtime.Flush();
  EXPECT_EQ(rig.Terrain->VoxelHash(), 0xe212fe2f572b6704ull);
}

TEST(TerrainBrush, BrokenRequestsAreRefusedWithALogLine) {
  TerrainRig rig(Ground());
  std::vector<std::string> log;
  const int sink = engine::Log::AddSink([&log](std::string_view line) { log.emplace_back(line); });
  auto base = [] { return TerrainRig::Dig({16.0f, GroundY, 16.0f}, 1.0f); };
  std::vector<terrain::ModifyRequest> bad;
  bad.push_back(base()), bad.back().Position.x = std::nanf("");
  bad.push_back(base()), bad.back().Size = glm::vec3(1.0f, 0.0f, 1.0f);
  bad.push_back(base()), bad.back().Size = glm::vec3(-1.0f);
  bad.push_back(base()), bad.back().Size.z = INFINITY;
  bad.push_back(base()), bad.back().Opacity = std::nanf("");
  bad.push_back(base()), bad.back().TextureIndex = 256;
  bad.push_back(base()), bad.back().TextureIndex = -1;
  bad.push_back(base()), bad.back().Brush = static_cast<BrushType>(7);
  bad.push_back(base()), bad.back().Action = static_cast<ActionType>(2);
  bad.push_back(base()), bad.back().Brush = BrushType::Custom;  // and no custom brush
  for (std::size_t i = 0; i < bad.size(); ++i) EXPECT_FALSE(rig.Runtime.ModifyBuffered(bad[i])) << i;
  engine::Log::RemoveSink(sink);
  EXPECT_EQ(log.size(), bad.size());
  EXPECT_EQ(rig.Runtime.QueuedCount(), 0);
}

}  // namespace
