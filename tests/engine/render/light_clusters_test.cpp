// The clusters the lights are sorted into: every point a light reaches finds that light in the
// list of the cluster it falls in (the tile it projects to and the depth slice it lies in), so
// no lit surface loses a light at a tile or slice edge.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "frame_plan.h"

namespace {

using engine::render_detail::FramePlan;
using engine::render_detail::LightTiles;

TEST(LightClustersTest, EveryLitPointFindsItsLightsInItsCluster) {
  FramePlan plan;
  plan.Lens.FieldOfView = 65.0f;
  plan.Resolution = {640, 360};
  plan.Lens.PixelWidth = 640;
  plan.Lens.PixelHeight = 360;
  plan.View = glm::mat4(1.0f);  // the eye at the origin, looking along +Z
  plan.Projection = plan.Lens.Projection();
  engine::Random rand(7);
  for (int i = 0; i < 40; ++i)
    plan.Lights.push_back({glm::vec4(rand.Range(-12.0f, 12.0f), rand.Range(-6.0f, 6.0f), rand.Range(-3.0f, 40.0f),
                                     rand.Range(1.0f, 8.0f)),
                           glm::vec4(1.0f)});
  LightTiles tiles;
  engine::render_detail::BuildLightTiles(plan, 64, tiles);  // room for all: nothing is cut for space

  int checked = 0;
  for (int n = 0; n < 20000; ++n) {
    const engine::render_detail::PlannedLight& light = plan.Lights[static_cast<std::size_t>(rand.Range(0, 40))];
    const glm::vec3 centre(light.PositionRange);
    // A point inside the light's sphere.
    const glm::vec3 p =
        centre +
        glm::normalize(glm::vec3(rand.Range(-1.0f, 1.0f), rand.Range(-1.0f, 1.0f), rand.Range(-1.0f, 1.0f)) + 1e-4f) *
            (light.PositionRange.w * rand.Value() * 0.999f);
    if (p.z < plan.Lens.NearClipPlane) continue;
    const glm::vec4 clip = plan.Projection * glm::vec4(p, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    if (std::abs(ndc.x) >= 1.0f || std::abs(ndc.y) >= 1.0f) continue;
    const int tx = static_cast<int>((ndc.x * 0.5f + 0.5f) * 640.0f) / tiles.TileSize;
    const int ty = static_cast<int>((ndc.y * 0.5f + 0.5f) * 360.0f) / tiles.TileSize;
    const int slice = LightTiles::SliceOf(p.z);
    const std::size_t row = static_cast<std::size_t>(slice * tiles.TilesY + ty);
    const std::uint8_t* cell = &tiles.Data[row * static_cast<std::size_t>(tiles.TilesX * tiles.Stride) +
                                           static_cast<std::size_t>(tx * tiles.Stride)];
    const std::size_t index = static_cast<std::size_t>(&light - plan.Lights.data());
    const bool listed = std::find(cell + 1, cell + 1 + cell[0], static_cast<std::uint8_t>(index)) != cell + 1 + cell[0];
    ASSERT_TRUE(listed) << "light " << index << " misses the point (" << p.x << ", " << p.y << ", " << p.z << ")";
    ++checked;
  }
  EXPECT_GT(checked, 5000);
}

TEST(LightClustersTest, ALightFarDownTheViewStaysOutOfTheNearSlices) {
  FramePlan plan;
  plan.Resolution = {640, 360};
  plan.Lens.PixelWidth = 640;
  plan.Lens.PixelHeight = 360;
  plan.Projection = plan.Lens.Projection();
  plan.Lights.push_back({glm::vec4(0.0f, 0.0f, 30.0f, 3.0f), glm::vec4(1.0f)});
  LightTiles tiles;
  engine::render_detail::BuildLightTiles(plan, 16, tiles);
  int nearListed = 0, total = 0;
  const std::size_t rowLength = static_cast<std::size_t>(tiles.TilesX * tiles.Stride);
  for (int slice = 0; slice < LightTiles::Slices; ++slice)
    for (int ty = 0; ty < tiles.TilesY; ++ty)
      for (int tx = 0; tx < tiles.TilesX; ++tx) {
        const std::uint8_t count = tiles.Data[static_cast<std::size_t>(slice * tiles.TilesY + ty) * rowLength +
                                              static_cast<std::size_t>(tx * tiles.Stride)];
        total += count;
        if (LightTiles::SliceStart(slice + 1) < 27.0f) nearListed += count;
      }
  EXPECT_EQ(nearListed, 0);
  EXPECT_GT(total, 0);
  // And it covers only a few tiles of the picture in each of its slices.
  EXPECT_LT(total, tiles.TilesX * tiles.TilesY);
}

}  // namespace
