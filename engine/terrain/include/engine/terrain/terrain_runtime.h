#pragma once
// TerrainRuntime: the terrain kit's runtime master. It modifies, persists, deletes and loads the
// modifications of every terrain added to it, and carves them on its worker threads.
//
// A request's life:
//   ModifyBuffered (main thread)  checked and queued; false when the queue already holds
//                                 QueueCapacity requests that are not yet swapped in (the
//                                 request is lost) or when the request is broken
//   a worker                      takes the oldest request whose chunks no earlier request still
//                                 needs, carves those chunks and re-meshes the ones that changed;
//                                 every other worker that is free takes a share of its chunks
//                                 (a blast's chunks are carved side by side), and the last to
//                                 finish hands the request over
//   EndFrame (main thread)        swaps in the meshes of every finished request, all chunks of a
//                                 request in the same frame, then runs the requests' callbacks
//                                 in the order they finished
// Requests that share a chunk are carved in the order they were made; others run side by side.
// The runtime hooks EndFrame of the frame loop (SystemOrder::Terrain), so a change is visible in
// the frame its carving finished in, before that frame renders.
//
// Tests and benches: WaitIdle (block until nothing is queued or being carved), Flush (that,
// then swap in).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/terrain/brush.h"
#include "engine/terrain/terrain_api.h"
#include "engine/terrain/voxel_terrain.h"

namespace engine::terrain {

struct TerrainRuntimeSettings {
  int WorkerCount = 2;
  int QueueCapacity = 32;
};

// One request as it was swapped in (benches and diagnostics).
struct RequestReport {
  double WorkerSeconds = 0.0;  // carving and meshing, from the first worker's start to the last one's end
  int ChunksChanged = 0;
};

class TerrainRuntime final : public TerrainMaster, public EngineSystem {
public:
  explicit TerrainRuntime(TerrainRuntimeSettings settings = {});
  // Finishes the requests being carved, drops the queued ones (their callbacks never run).
  ~TerrainRuntime() override;
  TerrainRuntime(const TerrainRuntime&) = delete;
  TerrainRuntime& operator=(const TerrainRuntime&) = delete;

  // Hooks EndFrame into the engine's loop; Detach (or the destructor) unhooks it.
  void Attach(Engine& engine);
  void Detach();

  // The terrain must stay alive until removed (its destructor removes it). Removing drops its
  // queued and finished requests without running their callbacks.
  void AddTerrain(VoxelTerrain& terrain);
  void RemoveTerrain(VoxelTerrain& terrain);
  const std::vector<VoxelTerrain*>& Terrains() const { return m_Terrains; }

  // TerrainMaster. A request goes to the first terrain its brush reaches; one that reaches none
  // changes nothing and completes at the next swap.
  bool ModifyBuffered(ModifyRequest request) override;
  std::uint64_t ModificationsQueued() const override { return m_ModificationsQueued; }
  bool PersistAll() override;
  void DeleteAllPersisted() override;
  bool LoadAll() override;
  std::filesystem::path PersistFolder() const override;
  std::vector<TerrainSaveSnapshot> SnapshotAll() override;
  bool LoadAllFrom(const std::filesystem::path& folder, std::vector<std::filesystem::path>* refused) override;

  // EngineSystem: the swap.
  void EndFrame() override;

  void WaitIdle();
  void Flush();
  // Requests queued, being carved, or finished and waiting for the swap.
  int QueuedCount() const;
  int Capacity() const { return m_Settings.QueueCapacity; }
  int WorkerCount() const { return static_cast<int>(m_Threads.size()); }
  // Main-thread seconds of the last swap that installed anything (callbacks excluded).
  double LastSwapSeconds() const { return m_LastSwapSeconds; }
  // Raised in the swap for each request, before its callback.
  Event<const RequestReport&> RequestSwapped;

  // Runs fn(scratch, i) for every i in [0, count) on the workers and the calling (main) thread,
  // each thread with its own scratch, and returns when all are done. Waits for the queue first.
  void ParallelFor(int count, const std::function<void(TerrainScratch&, int)>& fn);

private:
  struct Job;
  struct Bulk;

  void WorkerLoop(int slot);
  Job* FindRunnable();      // under m_Mutex
  void LeaveJob(Job& job);  // under m_Mutex: a worker is done with its share of the job
  void InstallFinished();

  TerrainRuntimeSettings m_Settings;
  std::vector<VoxelTerrain*> m_Terrains;
  Engine* m_Engine = nullptr;

  mutable std::mutex m_Mutex;
  std::condition_variable m_WorkReady;  // a request may have become runnable, a bulk was posted, or stop
  std::condition_variable m_Progress;   // a request or bulk share finished
  std::deque<std::unique_ptr<Job>> m_Pending;
  std::vector<std::unique_ptr<Job>> m_Carving;  // taken by a worker, some chunks maybe still to share out
  std::vector<std::unique_ptr<Job>> m_Finished;
  int m_Running = 0;
  int m_Queued = 0;  // pending + running + finished
  std::uint32_t m_ScanEpoch = 0;
  Bulk* m_Bulk = nullptr;
  bool m_Stop = false;

  std::vector<std::unique_ptr<TerrainScratch>> m_Scratch;  // [0] main thread, [1..] workers
  std::vector<std::thread> m_Threads;
  double m_LastSwapSeconds = 0.0;
  std::uint64_t m_ModificationsQueued = 0;  // main thread
};

}  // namespace engine::terrain
