// VoxelTerrain: persisting, loading and deleting the modifications.
#include <algorithm>
#include <memory>
#include <system_error>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "engine/services/paths.h"
#include "engine/terrain/terrain_file.h"
#include "engine/terrain/voxel_terrain.h"

namespace engine::terrain {
namespace {

// What a file must agree with to be loaded: the writers store these values and ReadPersisted
// compares them.
TerrainFileHeader HeaderOf(const TerrainLayout& layout, const TerrainGenerator& generator) {
  return {layout.ChunkCount, layout.VoxelSize, generator.Fingerprint()};
}

// The chunk's own samples, x fastest: density differences (modulo 256), then materials XOR.
bool MakeDiff(const ChunkVoxels& modified, const ChunkVoxels& base, std::uint8_t* diff) {
  // Collects every difference bit without a branch in the inner loop; it stays zero only if the
  // two chunks are equal.
  unsigned any = 0;
  for (int z = 0; z < ChunkCells; ++z)
    for (int y = 0; y < ChunkCells; ++y) {
      // The voxel arrays are addressed through their own Index, while the difference is packed
      // with ChunkCells per row, so the two offsets are computed separately.
      const auto row = static_cast<std::size_t>(ChunkVoxels::Index(0, y, z));
      // Distinct buffers: the loop may run a row at a time.
      const std::int8_t* __restrict md = modified.Densities.data() + row;
      const std::int8_t* __restrict bd = base.Densities.data() + row;
      const std::uint8_t* __restrict mm = modified.Materials.data() + row;
      const std::uint8_t* __restrict bm = base.Materials.data() + row;
      std::uint8_t* __restrict dd = diff + (z * ChunkCells + y) * ChunkCells;
      // The materials form the second half of the buffer, ChunkOwnSampleCount bytes behind their
      // densities.
      std::uint8_t* __restrict dm = dd + ChunkOwnSampleCount;
      for (int x = 0; x < ChunkCells; ++x) {
        // Unsigned bytes wrap around, so each pair of densities fits in one byte. Modified -100
        // over base 100 is 156 - 100 = 56, and ApplyDiff gets 100 + 56 = 156 back, which is -100.
        const auto d = static_cast<std::uint8_t>(static_cast<std::uint8_t>(md[x]) - static_cast<std::uint8_t>(bd[x]));
        const auto m = static_cast<std::uint8_t>(mm[x] ^ bm[x]);
        dd[x] = d;
        dm[x] = m;
        any |= static_cast<unsigned>(d | m);
      }
    }
  return any != 0;
}

// The reverse of MakeDiff. voxels must already hold the generated chunk, and applying the same
// difference twice would spoil it. Only samples 0 to ChunkCells - 1 on each axis are changed.
void ApplyDiff(const std::uint8_t* diff, ChunkVoxels& voxels) {
  for (int z = 0; z < ChunkCells; ++z)
    for (int y = 0; y < ChunkCells; ++y) {
      const auto row = static_cast<std::size_t>(ChunkVoxels::Index(0, y, z));
      std::int8_t* __restrict d = voxels.Densities.data() + row;
      std::uint8_t* __restrict m = voxels.Materials.data() + row;
      const std::uint8_t* __restrict dd = diff + (z * ChunkCells + y) * ChunkCells;
      const std::uint8_t* __restrict dm = dd + ChunkOwnSampleCount;
      for (int x = 0; x < ChunkCells; ++x) {
        d[x] = static_cast<std::int8_t>(static_cast<std::uint8_t>(d[x]) + dd[x]);
        m[x] = static_cast<std::uint8_t>(m[x] ^ dm[x]);
      }
    }
}

}  // namespace

// The name alone picks the file, so two terrains of the same name share it.
std::filesystem::path VoxelTerrain::PersistPath() const {
  return std::filesystem::path(Paths::PersistentDataPath()) / "Terrain" / (m_Name + ".bin");
}

// Splits a save in two: the copying happens here, and Encode does the generating, comparing and
// compressing later. Changes made to the terrain in between do not enter the snapshot.
TerrainSaveSnapshot VoxelTerrain::SnapshotForSave() {
  WaitForWorkers();
  // Only the modified chunks' samples are copied here; the generated chunks they are compared
  // against are made again by the encoder, which is the slow part and runs where it is called.
  struct Copy {
    std::uint32_t Index;
    glm::ivec3 First;
    std::unique_ptr<ChunkVoxels> Voxels;
  };
  // Held by a shared pointer so that the lambda below can be copied, which a captured vector of
  // unique pointers would prevent.
  auto copies = std::make_shared<std::vector<Copy>>();
  for (std::size_t i = 0; i < m_Chunks.size(); ++i)
    if (m_Chunks[i].Modified && m_Chunks[i].Voxels)
      copies->push_back({static_cast<std::uint32_t>(i), FirstSample(static_cast<int>(i)),
                         std::make_unique<ChunkVoxels>(*m_Chunks[i].Voxels)});
  TerrainSaveSnapshot snapshot;
  snapshot.FileName = PersistPath().filename().string();
  const TerrainFileHeader header = HeaderOf(m_Layout, *m_Generator);
  std::shared_ptr<const TerrainGenerator> generator = m_Generator;
  std::string name = m_Name;
  // Captures no this, only the copies, the shared generator and plain values, so it does not
  // depend on the terrain still existing. It gives nothing if one chunk fails, rather than a file
  // with that chunk left out.
  snapshot.Encode = [copies, header, generator, name]() -> std::optional<std::string> {
    ChunkCompressor compressor;
    ChunkVoxels base;
    std::vector<std::uint8_t> diff(ChunkDiffBytes);
    std::vector<TerrainFileRecord> records;
    for (const Copy& c : *copies) {
      generator->Generate(c.First, base);
      // A chunk whose samples are back to their generated state needs no record.
      if (!MakeDiff(*c.Voxels, base, diff.data())) continue;
      std::string frame = compressor.Compress(diff.data());
      if (frame.empty()) {
        Log::Line("Terrain: cannot compress chunk ", c.Index, " of ", name);
        return std::nullopt;
      }
      records.push_back({c.Index, std::move(frame)});
    }
    return EncodeTerrainFile(header, records);
  };
  return snapshot;
}

// Writes the same kind of file as a snapshot does, but generates and compresses on the workers and
// returns only when the file is written or has failed.
bool VoxelTerrain::Persist() {
  WaitForWorkers();
  std::vector<int> modified;
  for (std::size_t i = 0; i < m_Chunks.size(); ++i)
    if (m_Chunks[i].Modified) modified.push_back(static_cast<int>(i));

  // One slot per modified chunk, sized beforehand: each job writes only slot k, so no lock is
  // needed and the chunk order is kept.
  std::vector<TerrainFileRecord> records(modified.size());
  // Bytes and not vector<bool>, whose packed bits would let two threads write the same byte.
  std::vector<std::uint8_t> keep(modified.size(), 0);
  ForEachWorker(static_cast<int>(modified.size()), [&](TerrainScratch& scratch, int k) {
    const int index = modified[static_cast<std::size_t>(k)];
    m_Generator->Generate(FirstSample(index), scratch.Base);
    scratch.Diff.resize(ChunkDiffBytes);
    std::uint8_t* diff = scratch.Diff.data();
    // Leaves keep at 0, which tells an unchanged chunk apart from one that failed to compress.
    if (!MakeDiff(*m_Chunks[static_cast<std::size_t>(index)].Voxels, scratch.Base, diff)) return;
    records[static_cast<std::size_t>(k)] = {static_cast<std::uint32_t>(index), scratch.Compressor.Compress(diff)};
    keep[static_cast<std::size_t>(k)] = 1;
  });
  std::vector<TerrainFileRecord> kept;
  for (std::size_t k = 0; k < records.size(); ++k) {
    if (!keep[k]) continue;
    // Looked at once the workers are done and before anything is written, so a failure here leaves
    // an earlier file as it was.
    if (records[k].Compressed.empty()) {
      Log::Line("Terrain: cannot compress chunk ", records[k].Chunk, " of ", m_Name);
      return false;
    }
    kept.push_back(std::move(records[k]));
  }

  const std::filesystem::path path = PersistPath();
  std::error_code ec;
  // A directory that already exists is not an error.
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    Log::Line("Terrain: cannot create ", path.parent_path().string(), ": ", ec.message());
    return false;
  }
  // With no chunk kept this still writes a file, made of the header and a record count of zero.
  return WriteFileAtomic(path, EncodeTerrainFile(HeaderOf(m_Layout, *m_Generator), kept));
}

// Drops the current modifications first, whatever comes of the file, and reports the chunks that
// changed in touched. The caller must clear refused beforehand, because a missing file returns
// without setting it.
bool VoxelTerrain::ReadPersisted(const std::filesystem::path& path, std::vector<int>& touched, bool* refused) {
  touched = DropModifications();
  std::error_code ec;
  // A failed lookup also gives false here and counts as no file.
  if (!std::filesystem::exists(path, ec)) return false;
  // From here on a false is a file that is there but cannot be used.
  if (refused) *refused = true;

  const TerrainFileHeader header = HeaderOf(m_Layout, *m_Generator);
  const std::size_t limit = MaxTerrainFileBytes(header);
  // The limit keeps an oversized file from being loaded into memory only to be refused.
  std::optional<std::string> bytes = ReadFile(path, limit);
  if (!bytes) {
    Log::Line("Terrain: refused ", path.string(), ": unreadable or larger than ", limit, " bytes");
    return false;
  }
  // These are views into bytes, which therefore has to stay alive until the workers have
  // decompressed them.
  std::vector<TerrainFileFrame> frames;
  std::string error;
  if (!ParseTerrainFile(*bytes, header, frames, error)) {
    Log::Line("Terrain: refused ", path.string(), ": ", error);
    return false;
  }
  // Each record on its own thread: decompressed, checked, laid over its generated chunk. The
  // terrain takes the results only once every record has passed.
  enum : std::uint8_t { Good, BadFrame, ChangesBedrock };
  // Each job writes only its own entry here and in loaded; the logging and the decision wait until
  // all of them have ended.
  std::vector<std::uint8_t> verdict(frames.size(), Good);
  std::vector<std::unique_ptr<ChunkVoxels>> loaded(frames.size());
  ForEachWorker(static_cast<int>(frames.size()), [&](TerrainScratch& scratch, int k) {
    const TerrainFileFrame& f = frames[static_cast<std::size_t>(k)];
    scratch.Diff.resize(ChunkDiffBytes);
    std::uint8_t* diff = scratch.Diff.data();
    if (!DecompressChunkDiff(f.Compressed, diff)) {
      verdict[static_cast<std::size_t>(k)] = BadFrame;
      return;
    }
    // Bedrock is never modified, so a file that says otherwise was not written by us.
    const glm::ivec3 first = FirstSample(static_cast<int>(f.Chunk));
    // Counts with x fastest, the order in which MakeDiff packs, so one offset finds the density
    // and, ChunkOwnSampleCount further on, the material. A change in either counts.
    std::size_t o = 0;
    for (int z = 0; z < ChunkCells; ++z)
      for (int y = 0; y < ChunkCells; ++y)
        for (int x = 0; x < ChunkCells; ++x, ++o)
          if ((diff[o] | diff[o + ChunkOwnSampleCount]) && m_Generator->IsImmutable(first + glm::ivec3(x, y, z))) {
            verdict[static_cast<std::size_t>(k)] = ChangesBedrock;
            return;
          }
    // Plain new does not ask for zeroed memory as make_unique would; Generate fills the chunk
    // next.
    auto voxels = std::unique_ptr<ChunkVoxels>(new ChunkVoxels);
    m_Generator->Generate(first, *voxels);
    ApplyDiff(diff, *voxels);
    loaded[static_cast<std::size_t>(k)] = std::move(voxels);
  });
  for (std::size_t k = 0; k < frames.size(); ++k)
    if (verdict[k] != Good) {
      Log::Line("Terrain: refused ", path.string(), ": chunk ", frames[k].Chunk,
                verdict[k] == BadFrame ? " does not decompress to one chunk" : " changes bedrock");
      return false;
    }

  // Cleared only now, so that each of the returns above reports a refusal.
  if (refused) *refused = false;
  std::vector<int> owners;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    // The parser has checked the index against the chunk count and ruled out repeats, so no loaded
    // chunk replaces another.
    Chunk& c = m_Chunks[frames[k].Chunk];
    c.Voxels = std::move(loaded[k]);
    c.Modified = true;
    owners.push_back(static_cast<int>(frames[k].Chunk));
  }
  // The loaded chunks hold freshly generated samples apart from their differences, so borders are
  // shared only after all of them are in place.
  const std::vector<int> shared = ShareBorders(owners, false);
  touched.insert(touched.end(), shared.begin(), shared.end());
  // unique removes only neighbouring duplicates, so the list is sorted first: 7, 3, 7 becomes 3,
  // 7, 7 and then 3, 7.
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  return true;
}

// The result does not tell a missing file from a refused one; LoadPersistedFrom does so through
// refused.
bool VoxelTerrain::LoadPersisted() { return LoadPersistedFrom(PersistPath()); }

// Remeshes even when loading fails, because ReadPersisted has already dropped the old
// modifications and the meshes would still show them.
bool VoxelTerrain::LoadPersistedFrom(const std::filesystem::path& file, bool* refused) {
  WaitForWorkers();
  std::vector<int> touched;
  if (refused) *refused = false;
  const bool ok = ReadPersisted(file, touched, refused);
  // The first load has to mesh the whole terrain, including chunks no file touches; later loads
  // remesh only what changed.
  if (!m_Initialized) {
    touched.resize(m_Chunks.size());
    for (std::size_t i = 0; i < touched.size(); ++i) touched[i] = static_cast<int>(i);
    m_Initialized = true;
  }
  Remesh(touched);
  return ok;
}

// Removes the file only; modifications in memory stay until they are dropped. A file that is not
// there is no error.
void VoxelTerrain::DeletePersisted() {
  const std::filesystem::path path = PersistPath();
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) Log::Line("Terrain: cannot delete ", path.string(), ": ", ec.message());
  // Temporaries a crash left behind while writing.
  const std::string prefix = path.filename().string() + ".tmp";
  // rfind from position 0 tests for a prefix: a terrain named cave loses the files that begin with
  // cave.bin.tmp. If the directory cannot be opened, the loop does not run.
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), ec))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) std::filesystem::remove(entry.path(), ec);
}

}  // namespace engine::terrain
