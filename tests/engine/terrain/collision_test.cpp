#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "engine/core/random.h"
#include "terrain_fixtures.h"

namespace {

namespace terrain = engine::terrain;
using testsupport::FlatGround;
using testsupport::TerrainRig;

constexpr float GroundY = 10.2f;
constexpr float Inf = std::numeric_limits<float>::infinity();

std::shared_ptr<FlatGround> Ground() {
  return std::make_shared<FlatGround>(FlatGround::Params{{2, 2, 2}, 0.5f, GroundY, -1.0f});
}

using Tri = std::array<glm::vec3, 3>;

// Every triangle the renderer would draw.
std::vector<Tri> RenderedTriangles(const terrain::VoxelTerrain& t) {
  std::vector<Tri> out;
  const glm::ivec3 n = t.Layout().ChunkCount;
  for (int z = 0; z < n.z; ++z)
    for (int y = 0; y < n.y; ++y)
      for (int x = 0; x < n.x; ++x)
        if (const terrain::ChunkMesh* m = t.Mesh({x, y, z}))
          for (std::size_t i = 0; i < m->Indices.size(); i += 3)
            out.push_back(
                {m->Positions[m->Indices[i]], m->Positions[m->Indices[i + 1]], m->Positions[m->Indices[i + 2]]});
  return out;
}

// The same triangle whichever vertex it is listed from.
std::array<float, 9> Canonical(const Tri& t) {
  int first = 0;
  for (int k = 1; k < 3; ++k)
    if (std::tie(t[static_cast<std::size_t>(k)].x, t[static_cast<std::size_t>(k)].y, t[static_cast<std::size_t>(k)].z) <
        std::tie(t[static_cast<std::size_t>(first)].x, t[static_cast<std::size_t>(first)].y,
                 t[static_cast<std::size_t>(first)].z))
      first = k;
  std::array<float, 9> key{};
  for (int k = 0; k < 3; ++k) {
    const glm::vec3& p = t[static_cast<std::size_t>((first + k) % 3)];
    key[static_cast<std::size_t>(3 * k)] = p.x, key[static_cast<std::size_t>(3 * k + 1)] = p.y,
                                     key[static_cast<std::size_t>(3 * k + 2)] = p.z;
  }
  return key;
}

// A plain ray-triangle test written apart from the terrain's.
std::optional<float> Hit(glm::vec3 o, glm::vec3 d, const Tri& t) {
  const glm::vec3 n = glm::cross(t[1] - t[0], t[2] - t[0]);
  const float denom = glm::dot(n, d);
  if (std::fabs(denom) < 1e-12f) return std::nullopt;
  const float s = glm::dot(n, t[0] - o) / denom;
  if (s < 0.0f) return std::nullopt;
  const glm::vec3 p = o + d * s;
  for (int k = 0; k < 3; ++k) {
    const glm::vec3 a = t[static_cast<std::size_t>(k)], b = t[static_cast<std::size_t>((k + 1) % 3)];
    if (glm::dot(glm::cross(b - a, p - a), n) < -1e-7f * glm::dot(n, n)) return std::nullopt;
  }
  return s;
}

struct Collector final : engine::TriangleSink {
  std::vector<Tri> Triangles;
  void Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) override { Triangles.push_back({a, b, c}); }
};

TEST(TerrainCollision, RayDownHitsTheGroundAndTheBottomOfADugHole) {
  TerrainRig rig(Ground());
  auto& t = *rig.Terrain;
  auto hit = t.Raycast({9.0f, 30.0f, 9.0f}, {0.0f, -1.0f, 0.0f});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->Point.y, GroundY, 0.01f);
  EXPECT_NEAR(hit->Distance, 30.0f - GroundY, 0.01f);
  EXPECT_NEAR(hit->Normal.y, 1.0f, 1e-4f);

  // A hole of radius 2 centred on the ground: straight down its middle the ray meets its
  // bottom, 2 units below the ground; beside the hole it still meets the ground.
  ASSERT_TRUE(rig.Runtime.ModifyBuffered(TerrainRig::Dig({16.0f, GroundY, 16.0f}, 2.0f)));
  rig.Runtime.Flush();
  hit = t.Raycast({16.0f, 30.0f, 16.0f}, {0.0f, -1.0f, 0.0f});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->Point.y, GroundY - 2.0f, 0.1f);
  EXPECT_GT(hit->Normal.y, 0.9f);
  hit = t.Raycast({19.0f, 30.0f, 16.0f}, {0.0f, -1.0f, 0.0f});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->Point.y, GroundY, 0.01f);
  // A level ray from the hole's middle, half a unit below the ground, meets its wall.
  hit = t.Raycast({16.0f, GroundY - 0.5f, 16.0f}, {1.0f, 0.0f, 0.0f});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->Point.x, 16.0f + std::sqrt(4.0f - 0.25f), 0.1f);
  EXPECT_LT(hit->Normal.x, -0.8f);  // facing back into the hole
}

TEST(TerrainCollision, RayLimits) {
  TerrainRig rig(Ground());
  auto& t = *rig.Terrain;
  const glm::vec3 down(0.0f, -1.0f, 0.0f);
  EXPECT_TRUE(t.Raycast({5.0f, 1000.0f, 5.0f}, down, Inf));  // from far above, no limit
  EXPECT_FALSE(t.Raycast({5.0f, 30.0f, 5.0f}, down, 30.0f - GroundY - 0.1f));
  EXPECT_TRUE(t.Raycast({5.0f, 30.0f, 5.0f}, down, 30.0f - GroundY + 0.1f));
  EXPECT_FALSE(t.Raycast({5.0f, 30.0f, 5.0f}, {0.0f, 1.0f, 0.0f}, Inf));
  EXPECT_FALSE(t.Raycast({5.0f, 30.0f, 5.0f}, glm::vec3(0.0f), Inf));
  EXPECT_FALSE(t.Raycast({5.0f, 30.0f, 5.0f}, down, std::nanf("")));
  EXPECT_FALSE(t.Raycast({-50.0f, 30.0f, 5.0f}, down, Inf));  // beside the terrain
  // From below the ground the first crossing is the ground's underside.
  auto hit = t.Raycast({5.0f, 2.0f, 5.0f}, {0.0f, 1.0f, 0.0f}, Inf);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->Point.y, GroundY, 0.01f);
}

// The ray must see exactly the rendered triangles: compare with a search of all of them, on
// a terrain dug full of holes of every size.
TEST(TerrainCollision, RaysMeetTheRenderedTrianglesExactly) {
  TerrainRig rig(Ground(), {2, 64});
  engine::Random rng(5);
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(rig.Runtime.ModifyBuffered(
        TerrainRig::Dig({rng.Range(2.0f, 30.0f), rng.Range(GroundY - 4.0f, GroundY + 1.0f), rng.Range(2.0f, 30.0f)},
                        rng.Range(0.8f, 3.0f))));
  rig.Runtime.Flush();
  const std::vector<Tri> all = RenderedTriangles(*rig.Terrain);
  int hits = 0;
  for (int i = 0; i < 300; ++i) {
    const glm::vec3 o(rng.Range(-2.0f, 34.0f), rng.Range(GroundY - 3.0f, GroundY + 6.0f), rng.Range(-2.0f, 34.0f));
    const glm::vec3 d =
        glm::normalize(glm::vec3(rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 0.3f), rng.Range(-1.0f, 1.0f)));
    float best = Inf;
    for (const Tri& tri : all)
      if (auto s = Hit(o, d, tri)) best = std::min(best, *s);
    auto got = rig.Terrain->Raycast(o, d, Inf);
    if (best == Inf) {
      EXPECT_FALSE(got) << i;
      continue;
    }
    ASSERT_TRUE(got) << i;
    EXPECT_NEAR(got->Distance, best, 1e-3f) << i;
    ++hits;
  }
  EXPECT_GT(hits, 100);  // enough of them meet the ground for the comparison to mean something
}

TEST(TerrainCollision, BoxQueriesYieldEveryRenderedTriangleInTheBox) {
  TerrainRig rig(Ground());
  ASSERT_TRUE(rig.Runtime.ModifyBuffered(TerrainRig::Dig({16.0f, GroundY, 16.0f}, 3.0f)));
  rig.Runtime.Flush();
  std::set<std::array<float, 9>> rendered;
  for (const Tri& t : RenderedTriangles(*rig.Terrain)) rendered.insert(Canonical(t));

  const engine::Aabb boxes[] = {{{14.0f, 7.0f, 14.0f}, {18.5f, 11.0f, 17.0f}},   // across four chunks
                                {{1.0f, 9.0f, 1.0f}, {1.5f, 11.0f, 1.5f}},       // a thin column
                                {{-5.0f, -5.0f, -5.0f}, {40.0f, 40.0f, 40.0f}},  // everything
                                {{5.0f, 20.0f, 5.0f}, {6.0f, 21.0f, 6.0f}}};     // only air
  for (const engine::Aabb& box : boxes) {
    Collector c;
    rig.Terrain->CollectTriangles(box, c);
    std::set<std::array<float, 9>> got;
    for (const Tri& t : c.Triangles) {
      EXPECT_TRUE(rendered.count(Canonical(t))) << "a triangle the renderer does not draw";
      EXPECT_TRUE(got.insert(Canonical(t)).second) << "a triangle given twice";
    }
    for (const Tri& t : RenderedTriangles(*rig.Terrain)) {
      const glm::vec3 lo = glm::min(glm::min(t[0], t[1]), t[2]), hi = glm::max(glm::max(t[0], t[1]), t[2]);
      const bool overlaps = glm::all(glm::lessThanEqual(lo, box.Max)) && glm::all(glm::greaterThanEqual(hi, box.Min));
      if (overlaps) {
        EXPECT_TRUE(got.count(Canonical(t))) << "a triangle in the box is missing";
      }
    }
  }
}

}  // namespace
