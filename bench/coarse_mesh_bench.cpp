// burrak-bench coarse-mesh [--json]: what the distant view's coarse meshes cost to make, beside
// the full mesh they are made from, on the chunks that have a surface (one core, best of a few
// rounds): the dig site as a new game has it, and the seeded hills and caves scenes. The renderer
// makes a chunk's coarse copy on the main thread when it first draws the chunk far away after
// the chunk's mesh changed.
//   coarse_build_ratio_*     time of both coarse levels over the full mesher's, same chunks
//   coarse_triangles_l1_* / _l2_*   their triangles over the full meshes'

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_registry.h"
#include "engine/terrain/coarse_mesh.h"
#include "engine/terrain/surface_nets.h"
#include "game/world/dig_site_generator.h"
#include "terrain_fixtures.h"

namespace {

namespace terrain = engine::terrain;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct CoarseFigures {
  int Chunks = 0;
  double MeshSeconds = 0.0, CoarseSeconds = 0.0;
  std::uint64_t Triangles = 0, Level1 = 0, Level2 = 0;
};

CoarseFigures Measure(const terrain::TerrainGenerator& generator, int rounds) {
  const terrain::TerrainLayout& layout = generator.Layout();
  terrain::SurfaceNetsMesher mesher;
  terrain::CoarseMesher coarse;
  terrain::ChunkVoxels voxels;
  CoarseFigures f;
  for (int i = 0; i < layout.ChunkTotal(); ++i) {
    const terrain::ChunkCoord c = layout.ChunkAt(i);
    generator.Generate(c * terrain::ChunkCells, voxels);
    const terrain::MeshPlacement where{c * terrain::ChunkCells, layout.Origin, layout.VoxelSize,
                                       glm::equal(c, layout.ChunkCount - 1)};
    double bestMesh = 1e30, bestCoarse = 1e30;
    std::shared_ptr<terrain::ChunkMesh> mesh;
    terrain::CoarseChunkMesh level1, level2;
    for (int r = 0; r < rounds; ++r) {
      auto t0 = Clock::now();
      mesh = mesher.Mesh(voxels, where);
      bestMesh = std::min(bestMesh, Since(t0));
      if (!mesh) break;
      t0 = Clock::now();
      coarse.Build(*mesh, 1, level1);
      coarse.Build(*mesh, 2, level2);
      bestCoarse = std::min(bestCoarse, Since(t0));
    }
    if (!mesh || mesh->Indices.empty()) continue;
    ++f.Chunks;
    f.MeshSeconds += bestMesh;
    f.CoarseSeconds += bestCoarse;
    f.Triangles += mesh->TriangleCount();
    f.Level1 += level1.TriangleCount();
    f.Level2 += level2.TriangleCount();
  }
  return f;
}

int RunCoarseMeshBench(int argc, char** argv) {
  const bool json = bench::HasFlag(argc, argv, "--json");
  const game::DigSiteGenerator digSite;
  const testsupport::HillsScene hills(7, {6, 6, 6});
  const testsupport::CavesScene caves(7, {6, 6, 6});
  const std::pair<const char*, const terrain::TerrainGenerator*> scenes[] = {
      {"dig_site", &digSite}, {"hills", &hills}, {"caves", &caves}};
  nlohmann::json out;
  std::printf("coarse meshes (levels 1 and 2) beside the full mesher, chunks with a surface, one core\n");
  for (const auto& [name, generator] : scenes) {
    const CoarseFigures f = Measure(*generator, 3);
    const double ratio = f.CoarseSeconds / std::max(f.MeshSeconds, 1e-12);
    const double l1 = static_cast<double>(f.Level1) / static_cast<double>(std::max<std::uint64_t>(f.Triangles, 1));
    const double l2 = static_cast<double>(f.Level2) / static_cast<double>(std::max<std::uint64_t>(f.Triangles, 1));
    const double perChunkUs = f.CoarseSeconds * 1e6 / std::max(f.Chunks, 1);
    std::printf("  %-9s %4d chunks  full %7.1f us/chunk  coarse %6.1f us/chunk (%.2fx)  triangles l1 %.2fx  l2 %.2fx\n",
                name, f.Chunks, f.MeshSeconds * 1e6 / std::max(f.Chunks, 1), perChunkUs, ratio, l1, l2);
    const std::string key(name);
    out["coarse_build_ratio_" + key] = ratio;
    out["coarse_build_us_per_chunk_" + key] = perChunkUs;
    out["coarse_triangles_l1_" + key] = l1;
    out["coarse_triangles_l2_" + key] = l2;
  }
  if (json) std::printf("%s\n", out.dump().c_str());
  return 0;
}

}  // namespace

BURRAK_BENCH_COMMAND("coarse-mesh", RunCoarseMeshBench);
