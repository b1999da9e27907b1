/*
 * Keeps a terrain as a grid of chunks whose samples come from a generator, and stores voxels only
 * where edits made them differ. CarveChunk edits and meshes one chunk on a runtime worker, and
 * Install later puts the finished meshes in place and announces them. Neighbouring chunks hold
 * copies of each other's border samples, which ShareBorders brings back into step. Voxel readers
 * such as DensityAt and VoxelHash first call WaitForWorkers, because workers write the same
 * buffers. Without a runtime, bulk work runs on the calling thread.
 */
#include "engine/terrain/voxel_terrain.h"

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"
#include "engine/terrain/brush.h"
#include "engine/terrain/terrain_runtime.h"

namespace engine::terrain {
namespace {

// Works byte by byte, so a multi-byte UTF-8 character becomes several underscores: "Hill 2/a"
// gives "Hill_2_a". Different names can end up equal, as "a b" and "a_b" do.
std::string SafeName(std::string name) {
  for (char& c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) c = '_';
  }
  return name.empty() ? std::string("Terrain") : name;
}

// Rounds towards minus infinity where plain division rounds towards zero: -1 over 32 gives -1, not
// 0. It expects b to be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Running 64-bit hash: each byte is XORed in, then the state is multiplied, so order matters.
// Splitting the same bytes over several Bytes calls does not change the result.
class Hasher {
public:
  void Bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      m_H ^= p[i];
      m_H *= 1099511628211ull;
    }
  }
  template <class T>
  void Vector(const std::vector<T>& v) {
    // The length goes in first, so moving elements from the end of one vector to the start of the
    // next changes the hash.
    const std::uint64_t n = v.size();
    Bytes(&n, sizeof n);
    if (!v.empty()) Bytes(v.data(), v.size() * sizeof(T));
  }
  std::uint64_t Value() const { return m_H; }

private:
  std::uint64_t m_H = 1469598103934665603ull;
};

}  // namespace

VoxelTerrain::VoxelTerrain(TerrainConfig config)
    : m_Name(SafeName(std::move(config.Name))), m_Generator(std::move(config.Generator)) {
  assert(m_Generator && "a terrain needs a generator");
  m_Layout = m_Generator->Layout();
  const auto total = static_cast<std::size_t>(m_Layout.ChunkTotal());
  m_Chunks.resize(total);
  // One entry per chunk, indexed by the runtime under its mutex: m_Busy marks chunks being carved,
  // m_Blocked holds the scan in which an earlier waiting request claimed the chunk.
  m_Busy.assign(total, 0);
  m_Blocked.assign(total, 0);
}

// RemoveTerrain drops this terrain's requests without calling their callbacks and waits for
// running carves, so no worker still writes to m_Chunks when it is freed.
VoxelTerrain::~VoxelTerrain() {
  if (m_Runtime) m_Runtime->RemoveTerrain(*this);
}

MeshPlacement VoxelTerrain::Placement(int chunk) const {
  const ChunkCoord c = m_Layout.ChunkAt(chunk);
  MeshPlacement p;
  p.FirstCell = c * ChunkCells;
  p.Origin = m_Layout.Origin;
  p.VoxelSize = m_Layout.VoxelSize;
  // Set per axis: true on each axis where this chunk is the last of the grid.
  p.LastChunk = glm::equal(c, m_Layout.ChunkCount - 1);
  return p;
}

// Returns the stored buffer if there is one; otherwise fills scratch and returns that, so the
// reference holds only until scratch is used again. The chunk itself is never given a buffer here.
const ChunkVoxels& VoxelTerrain::VoxelsOf(int chunk, ChunkVoxels& scratch) const {
  const Chunk& c = m_Chunks[static_cast<std::size_t>(chunk)];
  if (c.Voxels) return *c.Voxels;
  m_Generator->Generate(FirstSample(chunk), scratch);
  return scratch;
}

// Compares bounding boxes, with touching faces counted as overlap. A true result can still leave
// ChunksOf empty, for instance when the box falls between two samples.
bool VoxelTerrain::Touches(const BrushStroke& stroke) const {
  glm::vec3 lo, hi;
  StrokeBounds(stroke, m_Layout.VoxelSize, lo, hi);
  const glm::vec3 wlo = m_Layout.WorldMin(), whi = m_Layout.WorldMax();
  return lo.x <= whi.x && lo.y <= whi.y && lo.z <= whi.z && hi.x >= wlo.x && hi.y >= wlo.y && hi.z >= wlo.z;
}

// Turns the stroke's bounds into a range of samples, then into the chunks that store them, border
// copies included. With smin 33 the first chunk is (33 - 33 + 31) / 32 = 0, because chunk 0 ends
// at sample 33; with smin 34 it is 1.
std::vector<int> VoxelTerrain::ChunksOf(const BrushStroke& stroke) const {
  glm::vec3 lo, hi;
  StrokeBounds(stroke, m_Layout.VoxelSize, lo, hi);
  const glm::ivec3 editable = m_Layout.CellCount();
  glm::ivec3 first, last;
  for (int a = 0; a < 3; ++a) {
    const float smin = std::max(std::ceil((lo[a] - m_Layout.Origin[a]) / m_Layout.VoxelSize), 0.0f);
    const float smax =
        std::min(std::floor((hi[a] - m_Layout.Origin[a]) / m_Layout.VoxelSize), static_cast<float>(editable[a] - 1));
    // Written as a negated test so that NaN bounds also end here, before the casts to int.
    if (!(smin <= smax)) return {};
    // A chunk holds samples c * 32 .. c * 32 + 33.
    first[a] = std::max(FloorDiv(static_cast<int>(smin) - (ChunkSamples - 1) + ChunkCells - 1, ChunkCells), 0);
    last[a] = std::min(static_cast<int>(smax) / ChunkCells, m_Layout.ChunkCount[a] - 1);
    if (first[a] > last[a]) return {};
  }
  std::vector<int> chunks;
  for (int z = first.z; z <= last.z; ++z)
    for (int y = first.y; y <= last.y; ++y)
      for (int x = first.x; x <= last.x; ++x) chunks.push_back(m_Layout.ChunkIndex({x, y, z}));
  return chunks;
}

// Runs on a worker without the runtime's mutex. That works because a request marks its chunks busy
// and each index is taken by one worker, so nobody else carves this chunk meanwhile. The new mesh
// goes only into update; c.Mesh is left for Install to replace.
bool VoxelTerrain::CarveChunk(const BrushStroke& stroke, int index, TerrainScratch& scratch, MeshUpdate& update) {
  Chunk& c = m_Chunks[static_cast<std::size_t>(index)];
  if (!c.Voxels) {
    c.Voxels = std::unique_ptr<ChunkVoxels>(new ChunkVoxels);
    m_Generator->Generate(FirstSample(index), *c.Voxels);
  }
  if (ApplyStroke(stroke, *m_Generator, FirstSample(index), m_Layout.CellCount(), *c.Voxels)) {
    c.Modified = true;
    update = {index, scratch.Mesher.Mesh(*c.Voxels, Placement(index))};
    return true;
  }
  // The stroke changed nothing, so a buffer generated just for this attempt is released. A chunk
  // modified earlier must keep its voxels.
  if (!c.Modified) c.Voxels.reset();
  return false;
}

// The whole batch shares one new generation number, and listeners are called once, after every
// mesh is in place. An empty batch neither raises the generation nor calls them.
void VoxelTerrain::Install(std::vector<MeshUpdate>& updates) {
  if (updates.empty()) return;
  ++m_Generation;
  std::vector<ChunkCoord> changed;
  changed.reserve(updates.size());
  for (MeshUpdate& u : updates) {
    Chunk& c = m_Chunks[static_cast<std::size_t>(u.Chunk)];
    c.Mesh = std::move(u.Mesh);
    c.Version = m_Generation;
    changed.push_back(m_Layout.ChunkAt(u.Chunk));
  }
  MeshesChanged.Invoke(changed);
}

// Flush waits until no request is pending or running, then installs the finished meshes and runs
// request callbacks, so callers of this method can trigger both.
void VoxelTerrain::WaitForWorkers() {
  if (m_Runtime) m_Runtime->Flush();
}

// With a runtime, the tasks run at the same time and in no fixed order, the calling thread taking
// a share, so fn may write only to what belongs to its index or to the scratch it is given.
// Returns once all tasks are done.
void VoxelTerrain::ForEachWorker(int count, const std::function<void(TerrainScratch&, int)>& fn) {
  if (count <= 0) return;
  if (m_Runtime) {
    m_Runtime->ParallelFor(count, fn);
    return;
  }
  if (!m_Scratch) m_Scratch = std::make_unique<TerrainScratch>();
  for (int i = 0; i < count; ++i) fn(*m_Scratch, i);
}

// Each task fills its own slot of updates, so the batch keeps the order of chunks whichever worker
// finishes first.
void VoxelTerrain::Remesh(const std::vector<int>& chunks) {
  std::vector<MeshUpdate> updates(chunks.size());
  ForEachWorker(static_cast<int>(chunks.size()), [&](TerrainScratch& scratch, int i) {
    const int index = chunks[static_cast<std::size_t>(i)];
    updates[static_cast<std::size_t>(i)] = {index,
                                            scratch.Mesher.Mesh(VoxelsOf(index, scratch.Voxels), Placement(index))};
  });
  Install(updates);
}

// Leaves the meshes as they were: the returned indices are the chunks whose meshes no longer match
// their voxels.
std::vector<int> VoxelTerrain::DropModifications() {
  std::vector<int> dropped;
  for (std::size_t i = 0; i < m_Chunks.size(); ++i) {
    Chunk& c = m_Chunks[i];
    if (c.Modified) dropped.push_back(static_cast<int>(i));
    c.Voxels.reset();
    c.Modified = false;
  }
  return dropped;
}

void VoxelTerrain::ClearRuntimeModifications() {
  WaitForWorkers();
  const std::vector<int> dropped = DropModifications();
  // Before the first full mesh build there are no meshes to correct, and Initialize will build
  // them from the generated voxels.
  if (m_Initialized) Remesh(dropped);
}

// The steps build on each other: loading brings in the modified voxels, syncing corrects their
// border copies, and meshing reads those borders.
void VoxelTerrain::Initialize(LoadType loadType) {
  WaitForWorkers();
  if (loadType.LoadVoxels) {
    std::vector<int> touched;
    ReadPersisted(PersistPath(), touched, nullptr);
  }
  if (loadType.SyncVoxelsWithTerrain) {
    std::vector<int> owners;
    for (std::size_t i = 0; i < m_Chunks.size(); ++i)
      if (m_Chunks[i].Modified) owners.push_back(static_cast<int>(i));
    ShareBorders(owners, true);
  }
  if (loadType.RebuildMeshes) {
    std::vector<int> all(m_Chunks.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    Remesh(all);
    m_Initialized = true;
  }
}

std::vector<int> VoxelTerrain::ShareBorders(const std::vector<int>& owners, bool regenerate) {
  // Every chunk whose samples overlap an owner's own samples: the owner and its -x, -y, -z neighbours.
  std::vector<std::uint8_t> inSet(m_Chunks.size(), 0), wasModified(m_Chunks.size(), 0);
  // Tasks consult this snapshot, so the choice of source does not depend on flags changed later in
  // this call.
  for (std::size_t i = 0; i < m_Chunks.size(); ++i) wasModified[i] = m_Chunks[i].Modified ? 1 : 0;
  std::vector<int> set;
  for (int owner : owners) {
    const ChunkCoord c = m_Layout.ChunkAt(owner);
    for (int dz = -1; dz <= 0; ++dz)
      for (int dy = -1; dy <= 0; ++dy)
        for (int dx = -1; dx <= 0; ++dx) {
          const ChunkCoord n = c + ChunkCoord(dx, dy, dz);
          if (!m_Layout.HasChunk(n)) continue;
          const int ni = m_Layout.ChunkIndex(n);
          if (!inSet[static_cast<std::size_t>(ni)]) {
            inSet[static_cast<std::size_t>(ni)] = 1;
            set.push_back(ni);
          }
        }
  }
  std::sort(set.begin(), set.end());

  // Each task writes only its own chunk's border samples (and a new buffer for a chunk that
  // was not modified), and reads only the neighbours' own samples. Borders facing unmodified
  // neighbours hold generated samples already, unless told to make sure of that again.
  std::vector<std::unique_ptr<ChunkVoxels>> fresh(set.size());
  std::vector<std::uint8_t> differs(set.size(), 0);
  ForEachWorker(static_cast<int>(set.size()), [&](TerrainScratch& scratch, int k) {
    const int index = set[static_cast<std::size_t>(k)];
    const ChunkCoord c = m_Layout.ChunkAt(index);
    ChunkVoxels* target = m_Chunks[static_cast<std::size_t>(index)].Voxels.get();
    // Chunks counted as unmodified start from freshly generated samples in a separate buffer,
    // which replaces theirs only after all tasks end.
    const bool isNew = !wasModified[static_cast<std::size_t>(index)] || !target;
    const ChunkVoxels* base = nullptr;
    if (isNew) {
      fresh[static_cast<std::size_t>(k)] = std::unique_ptr<ChunkVoxels>(new ChunkVoxels);
      target = fresh[static_cast<std::size_t>(k)].get();
      m_Generator->Generate(FirstSample(index), *target);
    } else if (regenerate) {
      m_Generator->Generate(FirstSample(index), scratch.Base);
      base = &scratch.Base;
    }
    // A chunk already modified stays so whatever its borders hold; a new one counts as modified
    // only if a copied sample differs from the generated one.
    bool changed = !isNew;
    for (int oz = 0; oz <= 1; ++oz)
      for (int oy = 0; oy <= 1; ++oy)
        for (int ox = 0; ox <= 1; ++ox) {
          // Offset (0, 0, 0) is the chunk's own block of samples, which must stay untouched
          // because neighbouring tasks may be reading it.
          if (ox + oy + oz == 0) continue;
          const ChunkCoord n = c + ChunkCoord(ox, oy, oz);
          const bool fromNeighbour =
              m_Layout.HasChunk(n) && wasModified[static_cast<std::size_t>(m_Layout.ChunkIndex(n))];
          if (!fromNeighbour && !base) continue;
          const ChunkVoxels* source = base;
          glm::ivec3 shift(0);
          if (fromNeighbour) {
            // Relies on every modified chunk having a voxel buffer.
            source = m_Chunks[static_cast<std::size_t>(m_Layout.ChunkIndex(n))].Voxels.get();
            shift = glm::ivec3(ox, oy, oz) * ChunkCells;
          }
          // Along an axis with offset 1 this covers samples 32 and 33, which are the neighbour's
          // samples 0 and 1 after the shift; with offset 0 it covers 0 to 31. The seven offsets
          // together fill the border without overlap.
          const int x0 = ox ? ChunkCells : 0, x1 = ox ? ChunkSamples : ChunkCells;
          const int y0 = oy ? ChunkCells : 0, y1 = oy ? ChunkSamples : ChunkCells;
          const int z0 = oz ? ChunkCells : 0, z1 = oz ? ChunkSamples : ChunkCells;
          for (int z = z0; z < z1; ++z)
            for (int y = y0; y < y1; ++y)
              for (int x = x0; x < x1; ++x) {
                const auto to = static_cast<std::size_t>(ChunkVoxels::Index(x, y, z));
                const auto from = static_cast<std::size_t>(ChunkVoxels::Index(x - shift.x, y - shift.y, z - shift.z));
                changed |= target->Densities[to] != source->Densities[from] ||
                           target->Materials[to] != source->Materials[from];
                target->Densities[to] = source->Densities[from];
                target->Materials[to] = source->Materials[from];
              }
        }
    differs[static_cast<std::size_t>(k)] = changed ? 1 : 0;
  });

  for (std::size_t k = 0; k < set.size(); ++k) {
    Chunk& c = m_Chunks[static_cast<std::size_t>(set[k])];
    if (fresh[k]) c.Voxels = std::move(fresh[k]);
    c.Modified = differs[k] != 0;
    // Restores the rule that an unmodified chunk stores no voxels. Its index is still in the
    // returned set.
    if (!c.Modified) c.Voxels.reset();
  }
  return set;
}

// The raw pointer does not keep the mesh alive once Install replaces it; SharedMesh is for callers
// that hold on to one.
const ChunkMesh* VoxelTerrain::Mesh(ChunkCoord chunk) const {
  if (!m_Layout.HasChunk(chunk)) return nullptr;
  return m_Chunks[static_cast<std::size_t>(m_Layout.ChunkIndex(chunk))].Mesh.get();
}

std::shared_ptr<const ChunkMesh> VoxelTerrain::SharedMesh(ChunkCoord chunk) const {
  if (!m_Layout.HasChunk(chunk)) return nullptr;
  return m_Chunks[static_cast<std::size_t>(m_Layout.ChunkIndex(chunk))].Mesh;
}

std::uint64_t VoxelTerrain::MeshVersion(ChunkCoord chunk) const {
  if (!m_Layout.HasChunk(chunk)) return 0;
  return m_Chunks[static_cast<std::size_t>(m_Layout.ChunkIndex(chunk))].Version;
}

// Appends to out without clearing it. The test is strict: chunks installed as generation 5 are
// reported for since 4, but not for since 5.
void VoxelTerrain::ChangedChunks(std::uint64_t since, std::vector<ChunkCoord>& out) const {
  for (std::size_t i = 0; i < m_Chunks.size(); ++i)
    if (m_Chunks[i].Version > since) out.push_back(m_Layout.ChunkAt(static_cast<int>(i)));
}

std::int8_t VoxelTerrain::DensityAt(glm::ivec3 sample) {
  WaitForWorkers();
  if (glm::any(glm::lessThan(sample, glm::ivec3(0))) || glm::any(glm::greaterThan(sample, m_Layout.CellCount())))
    return 0;
  // The sample at the far edge belongs to no further chunk, so it is read from the last one's
  // border: with two chunks on an axis, sample 64 becomes local sample 32 of chunk 1.
  const ChunkCoord c = glm::min(sample / ChunkCells, m_Layout.ChunkCount - 1);
  if (!m_Scratch) m_Scratch = std::make_unique<TerrainScratch>();
  const glm::ivec3 l = sample - c * ChunkCells;
  return VoxelsOf(m_Layout.ChunkIndex(c), m_Scratch->Voxels).Density(l.x, l.y, l.z);
}

std::uint8_t VoxelTerrain::MaterialAt(glm::ivec3 sample) {
  // Follows the same path as DensityAt, and the 0 returned outside the terrain can equally be a
  // real material value.
  WaitForWorkers();
  if (glm::any(glm::lessThan(sample, glm::ivec3(0))) || glm::any(glm::greaterThan(sample, m_Layout.CellCount())))
    return 0;
  const ChunkCoord c = glm::min(sample / ChunkCells, m_Layout.ChunkCount - 1);
  if (!m_Scratch) m_Scratch = std::make_unique<TerrainScratch>();
  const glm::ivec3 l = sample - c * ChunkCells;
  return VoxelsOf(m_Layout.ChunkIndex(c), m_Scratch->Voxels).Material(l.x, l.y, l.z);
}

bool VoxelTerrain::IsChunkModified(ChunkCoord chunk) {
  WaitForWorkers();
  return m_Layout.HasChunk(chunk) && m_Chunks[static_cast<std::size_t>(m_Layout.ChunkIndex(chunk))].Modified;
}

int VoxelTerrain::ModifiedChunkCount() {
  WaitForWorkers();
  return static_cast<int>(std::count_if(m_Chunks.begin(), m_Chunks.end(), [](const Chunk& c) { return c.Modified; }));
}

// Hashes only samples 0 to 31 on each axis, so border copies do not count. Chunks without a buffer
// are generated, which makes the result independent of which chunks happen to store voxels.
std::uint64_t VoxelTerrain::VoxelHash() {
  WaitForWorkers();
  if (!m_Scratch) m_Scratch = std::make_unique<TerrainScratch>();
  Hasher h;
  for (std::size_t i = 0; i < m_Chunks.size(); ++i) {
    const ChunkVoxels& v = VoxelsOf(static_cast<int>(i), m_Scratch->Voxels);
    for (int z = 0; z < ChunkCells; ++z)
      for (int y = 0; y < ChunkCells; ++y) {
        const auto row = static_cast<std::size_t>(ChunkVoxels::Index(0, y, z));
        h.Bytes(v.Densities.data() + row, ChunkCells);
        h.Bytes(v.Materials.data() + row, ChunkCells);
      }
  }
  return h.Value();
}

// Covers installed meshes only; it does not wait for requests still in progress.
std::uint64_t VoxelTerrain::MeshHash() const {
  Hasher h;
  for (std::size_t i = 0; i < m_Chunks.size(); ++i) {
    const ChunkMesh* m = m_Chunks[i].Mesh.get();
    // A chunk without a mesh gets an all-ones tag, which cannot be mistaken for a chunk index.
    const std::uint64_t tag = m ? i : ~std::uint64_t{0};
    h.Bytes(&tag, sizeof tag);
    if (!m) continue;
    h.Vector(m->Positions);
    h.Vector(m->Normals);
    h.Vector(m->Materials);
    h.Vector(m->Indices);
  }
  return h.Value();
}

// Counts each mesh in full even if a SharedMesh caller also holds it, and leaves out m_Scratch.
std::size_t VoxelTerrain::MemoryBytes() const {
  std::size_t bytes = sizeof(*this) + m_Chunks.capacity() * sizeof(Chunk) + m_Busy.capacity() +
                      m_Blocked.capacity() * sizeof(std::uint32_t);
  for (const Chunk& c : m_Chunks) {
    if (c.Voxels) bytes += sizeof(ChunkVoxels);
    if (c.Mesh) bytes += c.Mesh->MemoryBytes();
  }
  return bytes;
}

}  // namespace engine::terrain
