#include "engine/terrain/terrain_runtime.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/services/paths.h"

namespace engine::terrain {
namespace {

double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

struct TerrainRuntime::Job {
  VoxelTerrain* Terrain = nullptr;  // null: the brush reaches no terrain
  BrushStroke Stroke;
  std::vector<int> Chunks;
  std::function<void()> Callback;                 // main thread only
  std::vector<VoxelTerrain::MeshUpdate> Updates;  // in the order of Chunks, once finished
  double WorkerSeconds = 0.0;
  // While carved: every worker that joins takes the next chunk not yet taken; the last one to
  // leave finishes the request.
  std::atomic<int> NextChunk{0};
  int Carvers = 0;  // workers inside Carve, under m_Mutex
  double Start = 0.0;
  std::vector<VoxelTerrain::MeshUpdate> Slots;  // one per chunk
  std::vector<std::uint8_t> Changed;            // one per chunk

  bool HasChunksLeft() const { return NextChunk.load() < static_cast<int>(Chunks.size()); }

  void Carve(TerrainScratch& scratch) {
    const int count = static_cast<int>(Chunks.size());
    for (int i = NextChunk.fetch_add(1); i < count; i = NextChunk.fetch_add(1)) {
      const auto at = static_cast<std::size_t>(i);
      Changed[at] = Terrain->CarveChunk(Stroke, Chunks[at], scratch, Slots[at]) ? 1 : 0;
    }
  }
};

struct TerrainRuntime::Bulk {
  const std::function<void(TerrainScratch&, int)>* Fn = nullptr;
  int Count = 0;
  std::atomic<int> Next{0};
  int Helpers = 0;  // workers inside Run, under m_Mutex

  void Run(TerrainScratch& scratch) {
    for (int i = Next.fetch_add(1); i < Count; i = Next.fetch_add(1)) (*Fn)(scratch, i);
  }
};

TerrainRuntime::TerrainRuntime(TerrainRuntimeSettings settings) : m_Settings(settings) {
  m_Settings.WorkerCount = std::clamp(m_Settings.WorkerCount, 1, 16);
  m_Settings.QueueCapacity = std::max(m_Settings.QueueCapacity, 1);
  for (int i = 0; i <= m_Settings.WorkerCount; ++i) m_Scratch.push_back(std::make_unique<TerrainScratch>());
  for (int i = 1; i <= m_Settings.WorkerCount; ++i) m_Threads.emplace_back([this, i] { WorkerLoop(i); });
}

TerrainRuntime::~TerrainRuntime() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stop = true;
  }
  m_WorkReady.notify_all();
  for (std::thread& t : m_Threads) t.join();
  Detach();
  for (VoxelTerrain* t : m_Terrains) t->SetRuntime(nullptr);
}

void TerrainRuntime::Attach(Engine& engine) {
  Detach();
  m_Engine = &engine;
  engine.AddSystem(*this, SystemOrder::Terrain);
}

void TerrainRuntime::Detach() {
  if (m_Engine) m_Engine->RemoveSystem(*this);
  m_Engine = nullptr;
}

void TerrainRuntime::AddTerrain(VoxelTerrain& terrain) {
  if (std::find(m_Terrains.begin(), m_Terrains.end(), &terrain) != m_Terrains.end()) return;
  if (terrain.Runtime() && terrain.Runtime() != this) terrain.Runtime()->RemoveTerrain(terrain);
  terrain.SetRuntime(this);
  m_Terrains.push_back(&terrain);
}

void TerrainRuntime::RemoveTerrain(VoxelTerrain& terrain) {
  auto it = std::find(m_Terrains.begin(), m_Terrains.end(), &terrain);
  if (it == m_Terrains.end()) return;
  // Its requests are dropped, callbacks and all: the terrain (and likely the scene that made
  // them) is going away. One being carved is waited for.
  std::vector<std::unique_ptr<Job>> dropped;
  {
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (auto p = m_Pending.begin(); p != m_Pending.end();)
      if ((*p)->Terrain == &terrain) {
        dropped.push_back(std::move(*p));
        p = m_Pending.erase(p);
      } else {
        ++p;
      }
    m_Progress.wait(lock, [&] { return m_Running == 0; });
    for (auto f = m_Finished.begin(); f != m_Finished.end();)
      if ((*f)->Terrain == &terrain) {
        dropped.push_back(std::move(*f));
        f = m_Finished.erase(f);
      } else {
        ++f;
      }
    m_Queued -= static_cast<int>(dropped.size());
  }
  m_Terrains.erase(it);
  terrain.SetRuntime(nullptr);
}

bool TerrainRuntime::ModifyBuffered(ModifyRequest request) {
  std::string error;
  std::optional<BrushStroke> stroke = MakeStroke(request, error);
  if (!stroke) {
    Log::Line("Terrain: request refused: ", error);
    return false;
  }
  auto job = std::make_unique<Job>();
  job->Stroke = std::move(*stroke);
  job->Callback = std::move(request.Callback);
  for (VoxelTerrain* t : m_Terrains)
    if (t->Touches(job->Stroke)) {
      job->Terrain = t;
      job->Chunks = t->ChunksOf(job->Stroke);
      break;
    }

  const bool shared = job->Chunks.size() > 1;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Queued >= m_Settings.QueueCapacity) return false;
    ++m_Queued;
    ++m_ModificationsQueued;
    if (job->Chunks.empty())
      m_Finished.push_back(std::move(job));
    else
      m_Pending.push_back(std::move(job));
  }
  // A request of several chunks wakes every worker now, so they wake side by side instead of the
  // second waiting for the first to wake and call it.
  if (shared)
    m_WorkReady.notify_all();
  else
    m_WorkReady.notify_one();
  return true;
}

TerrainRuntime::Job* TerrainRuntime::FindRunnable() {
  if (m_Pending.empty()) return nullptr;
  // A request may start when none of its chunks is being carved or wanted by an earlier request
  // still waiting, so requests on one chunk apply in the order they were made.
  const std::uint32_t epoch = ++m_ScanEpoch;
  for (const std::unique_ptr<Job>& job : m_Pending) {
    VoxelTerrain& t = *job->Terrain;
    bool free = true;
    for (int c : job->Chunks)
      if (t.m_Busy[static_cast<std::size_t>(c)] || t.m_Blocked[static_cast<std::size_t>(c)] == epoch) {
        free = false;
        break;
      }
    if (free) return job.get();
    for (int c : job->Chunks) t.m_Blocked[static_cast<std::size_t>(c)] = epoch;
  }
  return nullptr;
}

void TerrainRuntime::WorkerLoop(int slot) {
  TerrainScratch& scratch = *m_Scratch[static_cast<std::size_t>(slot)];
  std::unique_lock<std::mutex> lock(m_Mutex);
  for (;;) {
    Job* job = nullptr;
    Job* help = nullptr;
    m_WorkReady.wait(lock, [&] {
      if (m_Stop) return true;
      if (m_Bulk && m_Bulk->Next.load() < m_Bulk->Count) return true;
      // An older request still being carved first: its chunks go to every worker free.
      for (const std::unique_ptr<Job>& carving : m_Carving)
        if (carving->HasChunksLeft()) {
          help = carving.get();
          return true;
        }
      job = FindRunnable();
      return job != nullptr;
    });
    if (m_Stop) return;
    // Between jobs: the kept object blocks go back to the heap if low memory asked for them.
    detail::PoolReleaseIfAsked();
    if (help) {
      ++help->Carvers;
      lock.unlock();
      help->Carve(scratch);
      lock.lock();
      LeaveJob(*help);
      continue;
    }
    if (!job) {
      Bulk* bulk = m_Bulk;
      ++bulk->Helpers;
      lock.unlock();
      bulk->Run(scratch);
      lock.lock();
      --bulk->Helpers;
      m_Progress.notify_all();
      continue;
    }

    auto it = std::find_if(m_Pending.begin(), m_Pending.end(), [job](const auto& j) { return j.get() == job; });
    std::unique_ptr<Job> owned = std::move(*it);
    m_Pending.erase(it);
    for (int c : owned->Chunks) owned->Terrain->m_Busy[static_cast<std::size_t>(c)] = 1;
    ++m_Running;
    owned->Slots.resize(owned->Chunks.size());
    owned->Changed.assign(owned->Chunks.size(), 0);
    owned->Start = Seconds();
    owned->Carvers = 1;
    m_Carving.push_back(std::move(owned));
    if (job->Chunks.size() > 1) m_WorkReady.notify_all();  // the other workers may take a share
    lock.unlock();
    job->Carve(scratch);
    lock.lock();
    LeaveJob(*job);
  }
}

void TerrainRuntime::LeaveJob(Job& job) {
  if (--job.Carvers > 0 || job.HasChunksLeft()) return;
  // The last one out: every chunk is carved. Its meshes go in chunk order, as one worker would
  // have made them.
  auto it = std::find_if(m_Carving.begin(), m_Carving.end(), [&job](const auto& j) { return j.get() == &job; });
  std::unique_ptr<Job> owned = std::move(*it);
  m_Carving.erase(it);
  for (std::size_t i = 0; i < owned->Chunks.size(); ++i)
    if (owned->Changed[i]) owned->Updates.push_back(std::move(owned->Slots[i]));
  owned->Slots.clear();
  owned->WorkerSeconds = Seconds() - owned->Start;
  for (int c : owned->Chunks) owned->Terrain->m_Busy[static_cast<std::size_t>(c)] = 0;
  --m_Running;
  m_Finished.push_back(std::move(owned));
  m_Progress.notify_all();
  if (!m_Pending.empty()) m_WorkReady.notify_all();
}

void TerrainRuntime::WaitIdle() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Progress.wait(lock, [&] { return m_Pending.empty() && m_Running == 0; });
}

void TerrainRuntime::Flush() {
  WaitIdle();
  InstallFinished();
}

int TerrainRuntime::QueuedCount() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Queued;
}

void TerrainRuntime::EndFrame() { InstallFinished(); }

void TerrainRuntime::InstallFinished() {
  const double start = Seconds();
  std::vector<std::unique_ptr<Job>> finished;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Finished.empty()) return;
    finished.swap(m_Finished);
    m_Queued -= static_cast<int>(finished.size());
  }
  for (std::unique_ptr<Job>& job : finished) {
    RequestReport report;
    report.WorkerSeconds = job->WorkerSeconds;
    report.ChunksChanged = static_cast<int>(job->Updates.size());
    if (job->Terrain) job->Terrain->Install(job->Updates);
    job->Updates.clear();  // old meshes go here, on the main thread
    if (!RequestSwapped.Empty()) RequestSwapped.Invoke(report);
  }
  m_LastSwapSeconds = Seconds() - start;
  for (std::unique_ptr<Job>& job : finished)
    if (job->Callback) job->Callback();
}

void TerrainRuntime::ParallelFor(int count, const std::function<void(TerrainScratch&, int)>& fn) {
  if (count <= 0) return;
  Bulk bulk;
  bulk.Fn = &fn;
  bulk.Count = count;
  {
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Progress.wait(lock, [&] { return m_Pending.empty() && m_Running == 0 && m_Bulk == nullptr; });
    m_Bulk = &bulk;
  }
  m_WorkReady.notify_all();
  bulk.Run(*m_Scratch[0]);
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Progress.wait(lock, [&] { return bulk.Helpers == 0; });
  m_Bulk = nullptr;
}

bool TerrainRuntime::PersistAll() {
  bool ok = true;
  for (VoxelTerrain* t : m_Terrains) ok = t->Persist() && ok;
  return ok;
}

void TerrainRuntime::DeleteAllPersisted() {
  for (VoxelTerrain* t : m_Terrains) t->DeletePersisted();
}

bool TerrainRuntime::LoadAll() {
  bool ok = !m_Terrains.empty();
  for (VoxelTerrain* t : m_Terrains) ok = t->LoadPersisted() && ok;
  return ok;
}

std::filesystem::path TerrainRuntime::PersistFolder() const {
  return std::filesystem::path(Paths::PersistentDataPath()) / "Terrain";
}

std::vector<TerrainSaveSnapshot> TerrainRuntime::SnapshotAll() {
  std::vector<TerrainSaveSnapshot> out;
  for (VoxelTerrain* t : m_Terrains) out.push_back(t->SnapshotForSave());
  return out;
}

bool TerrainRuntime::LoadAllFrom(const std::filesystem::path& folder, std::vector<std::filesystem::path>* refused) {
  bool ok = !m_Terrains.empty();
  for (VoxelTerrain* t : m_Terrains) {
    const std::filesystem::path file = folder / t->PersistPath().filename();
    bool bad = false;
    ok = t->LoadPersistedFrom(file, &bad) && ok;
    if (bad && refused) refused->push_back(file);
  }
  return ok;
}

}  // namespace engine::terrain
