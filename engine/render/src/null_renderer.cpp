/*
 * Tallies what a frame would cost to draw without drawing it. DrawFrame has BuildFramePlan fill a
 * FramePlan, then adds its terrain, batches, particles and sky, plus the interface commands, to
 * the caller's RenderStats.
 */
#include "engine/render/null_renderer.h"

#include "frame_plan.h"

namespace engine {

bool NullRenderer::ReadPixels(Image& out) {
  // Cleared first, so a failed read leaves no stale pixels with the caller.
  out = Image{};
  return false;
}

void NullRenderer::DrawFrame(Engine& engine, RenderStats& stats) {
  using namespace render_detail;
  FramePlan plan;
  const RenderSize size = RenderResolution();
  BuildFramePlan(engine, Quality(), size, ScreenWidth(), ScreenHeight(), plan);
  stats.Resolution = size;
  stats.TerrainQueueDepth = plan.TerrainQueueDepth;
  stats.Shadows = plan.Shadows;
  if (plan.HasCamera) {
    stats.LightsDrawn = static_cast<int>(plan.Lights.size());
    for (const TerrainDraw& t : plan.Terrain) {
      ++stats.TerrainChunksTotal;
      TerrainMeshView view;
      const bool has = t.Level > 0 ? t.Source->GetCoarseChunkMesh(t.Info.Id, t.Level, view)
                                   : t.Source->GetChunkMesh(t.Info.Id, view);
      if (t.Visible && has) {
        ++stats.TerrainChunksDrawn;
        ++stats.DrawCalls;
        stats.Triangles += view.IndexCount() / 3;
        stats.TerrainTriangles += view.IndexCount() / 3;
      }
      // Tested apart from Visible: a chunk out of view can still cast a shadow, and one that does
      // both adds its triangles twice.
      if (t.ShadowCaster && has) {
        ++stats.ShadowDrawCalls;
        stats.Triangles += view.IndexCount() / 3;
        stats.ShadowTerrainTriangles += view.IndexCount() / 3;
      }
    }
    auto count = [&](const std::vector<Batch>& list, bool shadowPass) {
      for (const Batch& b : list) {
        // Whole triangles first, then times instances: 36 indices and 10 instances give 12 * 10 =
        // 120. With 4 shadow instances the shadow pass adds 48 more.
        const std::size_t tris = b.MeshRef->GetSubMesh(b.SubMeshIndex).IndexCount / 3 * b.Instances.size();
        ++stats.DrawCalls;
        ++stats.Batches;
        stats.Instances += static_cast<int>(b.Instances.size());
        stats.Triangles += tris;
        if (shadowPass && plan.Shadows && b.CastShadows && b.ShadowInstances > 0) {
          ++stats.ShadowDrawCalls;
          stats.Triangles += b.MeshRef->GetSubMesh(b.SubMeshIndex).IndexCount / 3 * b.ShadowInstances;
        }
      }
    };
    count(plan.Opaque, true);
    count(plan.ViewModel, false);
    count(plan.Transparent, false);
    if (!plan.Particles.empty()) {
      stats.Particles = static_cast<int>(plan.Particles.size());
      ++stats.DrawCalls;
      stats.Triangles += plan.Particles.size() * 2;
    }
    ++stats.DrawCalls;  // the sky
    ++stats.Triangles;
  }
  // Joined once, after terrain and batches have both raised ShadowDrawCalls; any earlier and some
  // shadow draws would be missed.
  stats.DrawCalls += stats.ShadowDrawCalls;
  stats.DrawCalls += static_cast<int>(Ui().Commands().size());
  stats.Triangles += Ui().TriangleCount();
}

}  // namespace engine
