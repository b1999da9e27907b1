// burrak-bench terrain [--json]: the terrain kit's figures, printed side by side in one run.
//   mesher        the surface-finding floor (signs packed into bit rows, surface cells found)
//                 beside the full mesher on the same chunks, one core: hills and caves scenes of
//                 1000 chunks each, and all-air / all-rock chunks; triangles per second; each
//                 ratio also over the chunks that have a surface only, and on a dense cave field
//                 (a block riddled with caves, about 2.5 times the triangles a chunk of the caves)
//   dig           200 seeded sphere digs of 1.5 to 4 voxels on the dig site, each queued in a
//                 60 Hz frame loop: worker time per request (p50, p99), the main-thread time of
//                 the swap, and in which frame the change became visible
//   visible       request to visible (the swap that installs it) for the tool brushes of levels 1,
//                 4 and 7 and for a radius-5 dynamite blast, p50 and p99, two workers
//   storage       bytes per modified chunk after the digs, persist and load times, bit-exact reload
//   memory        resident size of the process holding the dig site with 200 modified chunks
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_registry.h"
#include "engine/core/random.h"
#include "engine/services/files.h"
#include "engine/services/paths.h"
#include "engine/terrain/surface_nets.h"
#include "engine/terrain/terrain_file.h"
#include "engine/terrain/terrain_runtime.h"
#include "game/scenes/tuning.h"
#include "game/world/dig_site_generator.h"
#include "terrain_fixtures.h"

namespace {

namespace terrain = engine::terrain;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct MesherFigures {
  double FloorSeconds = 0.0;
  double MesherSeconds = 0.0;
  std::uint64_t Triangles = 0;
  std::uint64_t Vertices = 0;
  int SurfaceChunks = 0;
  // The same over the chunks that have a surface only (empty chunks cost both about the same).
  double SurfaceFloorSeconds = 0.0;
  double SurfaceMesherSeconds = 0.0;
  double Ratio() const { return MesherSeconds / FloorSeconds; }
  double SurfaceRatio() const { return SurfaceFloorSeconds > 0.0 ? SurfaceMesherSeconds / SurfaceFloorSeconds : 0.0; }
};

// Best of a few rounds per batch, so a noisy neighbour on the machine does not decide the figure.
MesherFigures MeasureScene(const terrain::TerrainGenerator& generator, int rounds) {
  const terrain::TerrainLayout& layout = generator.Layout();
  constexpr int Batch = 50;
  terrain::SurfaceNetsMesher mesher;
  terrain::SurfaceCells cells;
  std::vector<std::unique_ptr<terrain::ChunkVoxels>> batch;
  MesherFigures f;
  volatile int sink = 0;
  for (int first = 0; first < layout.ChunkTotal(); first += Batch) {
    const int n = std::min(Batch, layout.ChunkTotal() - first);
    batch.resize(static_cast<std::size_t>(n));
    std::vector<terrain::MeshPlacement> where(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      if (!batch[static_cast<std::size_t>(i)])
        batch[static_cast<std::size_t>(i)] = std::make_unique<terrain::ChunkVoxels>();
      const terrain::ChunkCoord c = layout.ChunkAt(first + i);
      generator.Generate(c * terrain::ChunkCells, *batch[static_cast<std::size_t>(i)]);
      where[static_cast<std::size_t>(i)] = {c * terrain::ChunkCells, layout.Origin, layout.VoxelSize,
                                            glm::equal(c, layout.ChunkCount - 1)};
    }
    double bestFloor = 1e30, bestMesh = 1e30;
    std::uint64_t tris = 0, verts = 0;
    int surface = 0;
    std::vector<int> withSurface;
    for (int r = 0; r < rounds; ++r) {
      auto t0 = Clock::now();
      for (int i = 0; i < n; ++i) sink = sink + mesher.FindSurfaceCells(*batch[static_cast<std::size_t>(i)], cells);
      bestFloor = std::min(bestFloor, Since(t0));
      tris = 0;
      verts = 0;
      surface = 0;
      withSurface.clear();
      t0 = Clock::now();
      for (int i = 0; i < n; ++i) {
        std::shared_ptr<terrain::ChunkMesh> mesh =
            mesher.Mesh(*batch[static_cast<std::size_t>(i)], where[static_cast<std::size_t>(i)]);
        if (mesh) {
          tris += mesh->TriangleCount();
          verts += mesh->VertexCount();
          ++surface;
          withSurface.push_back(i);
        }
      }
      bestMesh = std::min(bestMesh, Since(t0));
    }
    double bestSurfaceFloor = withSurface.empty() ? 0.0 : 1e30, bestSurfaceMesh = withSurface.empty() ? 0.0 : 1e30;
    for (int r = 0; r < rounds && !withSurface.empty(); ++r) {
      auto t0 = Clock::now();
      for (int i : withSurface) sink = sink + mesher.FindSurfaceCells(*batch[static_cast<std::size_t>(i)], cells);
      bestSurfaceFloor = std::min(bestSurfaceFloor, Since(t0));
      t0 = Clock::now();
      for (int i : withSurface)
        sink = sink + (mesher.Mesh(*batch[static_cast<std::size_t>(i)], where[static_cast<std::size_t>(i)]) ? 1 : 0);
      bestSurfaceMesh = std::min(bestSurfaceMesh, Since(t0));
    }
    f.SurfaceFloorSeconds += bestSurfaceFloor;
    f.SurfaceMesherSeconds += bestSurfaceMesh;
    f.FloorSeconds += bestFloor;
    f.MesherSeconds += bestMesh;
    f.Triangles += tris;
    f.Vertices += verts;
    f.SurfaceChunks += surface;
  }
  return f;
}

// A generator whose every sample is the same.
class Uniform final : public terrain::TerrainGenerator {
public:
  explicit Uniform(std::int8_t density) : m_Density(density) { m_Layout.ChunkCount = {10, 10, 10}; }
  const terrain::TerrainLayout& Layout() const override { return m_Layout; }
  void Generate(glm::ivec3, terrain::ChunkVoxels& out) const override {
    out.Densities.fill(m_Density);
    out.Materials.fill(3);
  }
  std::uint64_t Fingerprint() const override { return static_cast<std::uint64_t>(m_Density); }

private:
  std::int8_t m_Density;
  terrain::TerrainLayout m_Layout;
};

void PrintScene(const char* name, const MesherFigures& f) {
  std::printf(
      "  %-6s floor %8.2f ms  mesher %8.2f ms  ratio %6.2fx  %4d chunks with surface  %8llu vertices  %8llu "
      "triangles  %5.1f Mtris/s\n",
      name, f.FloorSeconds * 1e3, f.MesherSeconds * 1e3, f.Ratio(), f.SurfaceChunks,
      static_cast<unsigned long long>(f.Vertices), static_cast<unsigned long long>(f.Triangles),
      static_cast<double>(f.Triangles) / f.MesherSeconds / 1e6);
  if (f.SurfaceChunks > 0)
    std::printf(
        "  %-6s over the chunks with surface: floor %8.2f ms  mesher %8.2f ms  ratio %6.2fx  %6.0f triangles a chunk\n",
        "", f.SurfaceFloorSeconds * 1e3, f.SurfaceMesherSeconds * 1e3, f.SurfaceRatio(),
        static_cast<double>(f.Triangles) / f.SurfaceChunks);
}

double ResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0.0;
}

struct DigFigures {
  double BuildMs = 0.0;
  std::vector<double> WorkerMs;
  double SwapMaxMs = 0.0;
  int VisibleFramesMax = 0;
  int Refused = 0;
  int ModifiedChunks = 0;
  int StoredChunks = 0;
  std::size_t FileBytes = 0;
  double PersistMs = 0.0;
  double LoadMs = 0.0;
  bool BitExact = false;
  double RssMb = 0.0;
  double TerrainMb = 0.0;
};

// The dig site, 200 seeded sphere digs of radius 1.5 to 4 voxels (0.75 to 2 units), half at the
// surface and half anywhere in the rock, each queued at the start of a 60 Hz frame; the swap
// runs where the frame loop runs it, 8 ms into the frame, and again each frame until the dig
// shows. Then more digs until 200 chunks are modified, persist, clear, load.
DigFigures MeasureDigSite() {
  DigFigures f;
  char folder[] = "/tmp/burrak-terrain-bench-XXXXXX";
  if (!mkdtemp(folder)) return f;
  engine::Paths::SetPersistentDataPath(folder);

  auto site = std::make_shared<game::DigSiteGenerator>(game::DigSiteParams{1});
  terrain::TerrainRuntime runtime({2, 32});
  auto digSite = testsupport::MakeTerrain(site, "DigSite");
  runtime.AddTerrain(*digSite);
  auto t0 = Clock::now();
  digSite->Initialize({true, true, true});
  f.BuildMs = Since(t0) * 1e3;

  bool swapped = false;
  const int sub = runtime.RequestSwapped.Subscribe([&](const terrain::RequestReport& r) {
    f.WorkerMs.push_back(r.WorkerSeconds * 1e3);
    swapped = true;
  });
  engine::Random rng(2024);
  const float voxel = site->Layout().VoxelSize;
  const auto frame = std::chrono::microseconds(16667);
  auto dig = [&](bool paced) {
    const float x = rng.Range(-34.0f, 34.0f), z = rng.Range(-34.0f, 34.0f);
    const float ground = site->SurfaceHeight(x, z);
    const float y = rng.Range(0, 2) ? ground : rng.Range(-155.0f, ground);
    terrain::ModifyRequest r;
    r.Position = {x, y, z};
    r.Size = glm::vec3(rng.Range(1.5f, 4.0f) * voxel);
    swapped = false;
    auto start = Clock::now();
    if (!runtime.ModifyBuffered(std::move(r))) {
      ++f.Refused;
      return;
    }
    if (!paced) return;
    // The swap callback sets swapped during EndFrame.
    for (int frames = 0;; ++frames) {
      std::this_thread::sleep_until(start + frame * frames + std::chrono::milliseconds(8));
      const auto s = Clock::now();
      runtime.EndFrame();
      if (swapped) {
        f.SwapMaxMs = std::max(f.SwapMaxMs, Since(s) * 1e3);
        f.VisibleFramesMax = std::max(f.VisibleFramesMax, frames);
        break;
      }
    }
    std::this_thread::sleep_until(start + frame * (f.VisibleFramesMax + 1));
  };
  for (int i = 0; i < 200; ++i) dig(true);
  runtime.RequestSwapped.Unsubscribe(sub);
  for (int extra = 0; digSite->ModifiedChunkCount() < 200 && extra < 2000; ++extra) {
    dig(false);
    if (runtime.QueuedCount() >= runtime.Capacity()) runtime.Flush();
  }
  runtime.Flush();
  f.ModifiedChunks = digSite->ModifiedChunkCount();

  const std::uint64_t voxels = digSite->VoxelHash(), meshes = digSite->MeshHash();
  t0 = Clock::now();
  runtime.PersistAll();
  f.PersistMs = Since(t0) * 1e3;
  const std::string bytes = engine::ReadFile(digSite->PersistPath()).value_or(std::string());
  f.FileBytes = bytes.size();
  std::vector<terrain::DecodedChunk> chunks;
  std::string error;
  terrain::DecodeTerrainFile(bytes, {site->Layout().ChunkCount, voxel, site->Fingerprint()}, chunks, error);
  f.StoredChunks = static_cast<int>(chunks.size());
  chunks.clear();

  digSite->ClearRuntimeModifications();
  t0 = Clock::now();
  runtime.LoadAll();
  f.LoadMs = Since(t0) * 1e3;
  f.BitExact = digSite->VoxelHash() == voxels && digSite->MeshHash() == meshes;

  malloc_trim(0);
  f.RssMb = ResidentMegabytes();
  f.TerrainMb = static_cast<double>(digSite->MemoryBytes()) / (1024.0 * 1024.0);
  runtime.DeleteAllPersisted();
  std::filesystem::remove_all(folder);
  engine::Paths::SetPersistentDataPath({});
  return f;
}

struct VisibleFigures {
  int Level = 0;  // 0: the radius-5 blast
  glm::vec3 Size{0.0f};
  std::vector<double> Ms;
};

// From request to visible: each dig is asked for on the main thread while the terrain is idle,
// and the main thread then runs the swap over and over (as if each frame ended the moment the
// work was done) until the swap installs it; the time is from the request to the end of that
// swap. Tool digs (a sphere of the level's brush size, from the game's data) at the surface and
// in the rock; blasts (a radius-5 sphere, as dynamite carves) likewise. Two workers, as the game.
std::vector<VisibleFigures> MeasureVisible(int count) {
  std::vector<VisibleFigures> out;
  const game::Tuning tuning = game::Tuning::Load();
  for (int level : {1, 4, 7}) {
    VisibleFigures v;
    v.Level = level;
    v.Size = glm::vec3(0.8f + 0.2f * static_cast<float>(level - 1));
    if (static_cast<std::size_t>(level) <= tuning.ToolLevels.size())
      v.Size = tuning.ToolLevels[static_cast<std::size_t>(level - 1)].BrushSize;
    out.push_back(v);
  }
  out.push_back(VisibleFigures{0, glm::vec3(5.0f), {}});

  auto site = std::make_shared<game::DigSiteGenerator>(game::DigSiteParams{1});
  terrain::TerrainRuntime runtime({2, 32});
  auto digSite = testsupport::MakeTerrain(site, "DigSiteVisible");
  runtime.AddTerrain(*digSite);
  digSite->Initialize({true, true, true});
  bool swapped = false;
  runtime.RequestSwapped.Subscribe([&swapped](const terrain::RequestReport&) { swapped = true; });
  engine::Random rng(77);
  for (int i = 0; i < count; ++i)
    for (VisibleFigures& v : out) {
      const float x = rng.Range(-30.0f, 30.0f), z = rng.Range(-30.0f, 30.0f);
      const float ground = site->SurfaceHeight(x, z);
      terrain::ModifyRequest r;
      r.Position = {x, rng.Range(0, 2) ? ground : rng.Range(-150.0f, ground - 6.0f), z};
      r.Size = v.Size;
      r.TextureIndex = 1;
      swapped = false;
      const auto start = Clock::now();
      if (!runtime.ModifyBuffered(std::move(r))) continue;
      while (!swapped) {
        runtime.EndFrame();
        if (!swapped) std::this_thread::yield();
      }
      v.Ms.push_back(Since(start) * 1e3);
    }
  runtime.RemoveTerrain(*digSite);
  return out;
}

int RunTerrainBench(int argc, char** argv) {
  const bool json = bench::HasFlag(argc, argv, "--json");
  const int rounds = 5;

  // The dig site first, so the resident size is that of the site and not of the mesher's scenes.
  const double baseRss = ResidentMegabytes();
  const DigFigures d = MeasureDigSite();
  const std::vector<VisibleFigures> visible = MeasureVisible(100);
  std::vector<double> toolMs;
  for (const VisibleFigures& v : visible)
    if (v.Level > 0) toolMs.insert(toolMs.end(), v.Ms.begin(), v.Ms.end());
  const VisibleFigures& blast = visible.back();

  const testsupport::HillsScene hills(7);
  const testsupport::CavesScene caves(7);
  const testsupport::CavesScene denseCaves(7, {10, 10, 10}, 8.5f);
  const MesherFigures h = MeasureScene(hills, rounds);
  const MesherFigures c = MeasureScene(caves, rounds);
  const MesherFigures dc = MeasureScene(denseCaves, rounds);
  const MesherFigures air = MeasureScene(Uniform(-127), rounds);
  const MesherFigures rock = MeasureScene(Uniform(127), rounds);
  const double homogeneous = std::max(air.Ratio(), rock.Ratio());
  const double hillsMtris = static_cast<double>(h.Triangles) / h.MesherSeconds / 1e6;
  const double cavesMtris = static_cast<double>(c.Triangles) / c.MesherSeconds / 1e6;

  std::printf(
      "mesher (one core, 1000 chunks of 32^3 cells per scene; targets: hills 8x, caves 20x, homogeneous 2x;\n"
      "        over the chunks with surface: hills 9x, caves 15x)\n");
  PrintScene("hills", h);
  PrintScene("caves", c);
  PrintScene("dense", dc);
  PrintScene("air", air);
  PrintScene("rock", rock);
  const double p50 = bench::Percentile(d.WorkerMs, 0.5), p99 = bench::Percentile(d.WorkerMs, 0.99);
  std::printf("dig site (80 x 192 x 80 units, 300 chunks, voxels 0.5): built and meshed in %.1f ms\n", d.BuildMs);
  std::printf(
      "  200 digs: worker p50 %.3f ms  p99 %.3f ms  max %.3f ms (target p99 < 2)  swap max %.3f ms (target < 0.5)"
      "  visible within %d frame(s) (target 1)  refused %d\n",
      p50, p99, d.WorkerMs.empty() ? 0.0 : *std::max_element(d.WorkerMs.begin(), d.WorkerMs.end()), d.SwapMaxMs,
      d.VisibleFramesMax, d.Refused);
  const double perChunk = d.StoredChunks ? static_cast<double>(d.FileBytes) / d.StoredChunks : 0.0;
  std::printf("  storage: %d modified chunks, %d stored, %zu bytes, %.0f bytes per stored chunk (target 2048)\n",
              d.ModifiedChunks, d.StoredChunks, d.FileBytes, perChunk);
  std::printf("  persist %.2f ms  load %.2f ms (targets 50)  reload bit-exact: %s\n", d.PersistMs, d.LoadMs,
              d.BitExact ? "yes" : "NO");
  std::printf("  resident %.1f MB with the site loaded (%.1f MB before it; terrain's own data %.1f MB; target 64)\n",
              d.RssMb, baseRss, d.TerrainMb);
  std::printf("request to visible, 2 workers, %zu of each:\n", blast.Ms.size());
  for (const VisibleFigures& v : visible) {
    if (v.Level > 0)
      std::printf("  tool level %d (brush %.1f)   p50 %.3f ms  p99 %.3f ms\n", v.Level, static_cast<double>(v.Size.x),
                  bench::Percentile(v.Ms, 0.5), bench::Percentile(v.Ms, 0.99));
    else
      std::printf("  blast, radius %.0f         p50 %.3f ms  p99 %.3f ms (target p99 < 1)\n",
                  static_cast<double>(v.Size.x), bench::Percentile(v.Ms, 0.5), bench::Percentile(v.Ms, 0.99));
  }

  if (json)
    std::printf(
        "{\"mesh_hills_surface_ratio\": %.3f, \"mesh_caves_surface_ratio\": %.3f, "
        "\"mesh_dense_caves_ratio\": %.3f, \"mesh_dense_caves_surface_ratio\": %.3f, "
        "\"mesh_caves_triangles_per_chunk\": %.0f, \"mesh_dense_caves_triangles_per_chunk\": %.0f, "
        "\"dig_visible_p50_ms\": %.4f, \"dig_visible_p99_ms\": %.4f, "
        "\"dig_visible_p99_ms_level1\": %.4f, \"dig_visible_p99_ms_level4\": %.4f, "
        "\"dig_visible_p99_ms_level7\": %.4f, \"blast_visible_p50_ms\": %.4f, \"blast_visible_p99_ms\": %.4f, "
        "\"mesh_hills_ratio\": %.3f, \"mesh_caves_ratio\": %.3f, \"mesh_homogeneous_ratio\": %.3f, "
        "\"mesh_hills_mtris_per_s\": %.2f, \"mesh_caves_mtris_per_s\": %.2f, \"dig_p50_ms\": %.4f, "
        "\"dig_p99_ms\": %.4f, \"swap_main_ms_max\": %.4f, \"dig_visible_frames_max\": %d, "
        "\"bytes_per_modified_chunk\": %.1f, \"modified_chunks\": %d, \"stored_chunks\": %d, "
        "\"persist_ms\": %.3f, \"load_ms\": %.3f, \"reload_bit_exact\": %s, \"rss_mb\": %.2f}\n",
        h.SurfaceRatio(), c.SurfaceRatio(), dc.Ratio(), dc.SurfaceRatio(),
        c.SurfaceChunks ? static_cast<double>(c.Triangles) / c.SurfaceChunks : 0.0,
        dc.SurfaceChunks ? static_cast<double>(dc.Triangles) / dc.SurfaceChunks : 0.0, bench::Percentile(toolMs, 0.5),
        bench::Percentile(toolMs, 0.99), bench::Percentile(visible[0].Ms, 0.99), bench::Percentile(visible[1].Ms, 0.99),
        bench::Percentile(visible[2].Ms, 0.99), bench::Percentile(blast.Ms, 0.5), bench::Percentile(blast.Ms, 0.99),
        h.Ratio(), c.Ratio(), homogeneous, hillsMtris, cavesMtris, p50, p99, d.SwapMaxMs, d.VisibleFramesMax, perChunk,
        d.ModifiedChunks, d.StoredChunks, d.PersistMs, d.LoadMs, d.BitExact ? "true" : "false", d.RssMb);
  return 0;
}

}  // namespace

BURRAK_BENCH_COMMAND("terrain", RunTerrainBench);
