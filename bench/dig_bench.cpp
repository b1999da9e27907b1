// burrak-bench dig [--json] [--count N]: a radius-5 dynamite blast on the dig site from request to
// visible, two workers as the game has them, with where the time goes:
//   blast_visible_p50_ms / _p99_ms   request to the end of the swap that installs it (each blast is
//                                     asked for while the terrain is idle; the main thread then runs
//                                     the swap over and over until it installs it)
//   blast_worker_p50_ms / _p99_ms    the workers' part: from the first worker's start on the
//                                     request to the last one's end (carving and meshing its chunks)
//   blast_chunks_changed_p50          chunks a blast changes
// Half the blasts at the ground, half in the rock below, as dynamite goes off. The same request
// to visible as `burrak-bench terrain` reports, with more blasts and the split.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_registry.h"
#include "engine/core/random.h"
#include "engine/terrain/terrain_runtime.h"
#include "game/world/dig_site_generator.h"
#include "terrain_fixtures.h"

namespace {

namespace terrain = engine::terrain;
using Clock = std::chrono::steady_clock;

int RunDigBench(int argc, char** argv) {
  const bool json = bench::HasFlag(argc, argv, "--json");
  int count = 300;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--count") count = std::max(1, std::atoi(argv[i + 1]));

  auto site = std::make_shared<game::DigSiteGenerator>(game::DigSiteParams{1});
  terrain::TerrainRuntime runtime({2, 32});
  auto digSite = testsupport::MakeTerrain(site, "DigSiteBlasts");
  runtime.AddTerrain(*digSite);
  digSite->Initialize({true, true, true});
  bool swapped = false;
  terrain::RequestReport last;
  runtime.RequestSwapped.Subscribe([&swapped, &last](const terrain::RequestReport& r) {
    swapped = true;
    last = r;
  });
  std::vector<double> visible, worker, chunks;
  engine::Random rng(77);
  for (int i = 0; i < count; ++i) {
    const float x = rng.Range(-30.0f, 30.0f), z = rng.Range(-30.0f, 30.0f);
    const float ground = site->SurfaceHeight(x, z);
    terrain::ModifyRequest r;
    r.Position = {x, rng.Range(0, 2) ? ground : rng.Range(-150.0f, ground - 6.0f), z};
    r.Size = glm::vec3(5.0f);
    r.TextureIndex = 1;
    swapped = false;
    const Clock::time_point start = Clock::now();
    if (!runtime.ModifyBuffered(std::move(r))) continue;
    while (!swapped) {
      runtime.EndFrame();
      if (!swapped) std::this_thread::yield();
    }
    visible.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    worker.push_back(last.WorkerSeconds * 1e3);
    chunks.push_back(last.ChunksChanged);
  }
  runtime.RemoveTerrain(*digSite);

  const double p50 = bench::Percentile(visible, 0.5), p99 = bench::Percentile(visible, 0.99);
  const double w50 = bench::Percentile(worker, 0.5), w99 = bench::Percentile(worker, 0.99);
  std::printf("radius-5 blasts, 2 workers, %zu of them (%.0f chunks changed at the median):\n", visible.size(),
              bench::Percentile(chunks, 0.5));
  std::printf("  request to visible  p50 %.3f ms  p99 %.3f ms (target p99 < 1)\n", p50, p99);
  std::printf("  workers             p50 %.3f ms  p99 %.3f ms\n", w50, w99);
  if (json) {
    nlohmann::json out{{"blast_visible_p50_ms", p50},
                       {"blast_visible_p99_ms", p99},
                       {"blast_worker_p50_ms", w50},
                       {"blast_worker_p99_ms", w99},
                       {"blast_chunks_changed_p50", bench::Percentile(chunks, 0.5)}};
    std::printf("%s\n", out.dump().c_str());
  }
  return 0;
}

BURRAK_BENCH_COMMAND("dig", RunDigBench);

}  // namespace
