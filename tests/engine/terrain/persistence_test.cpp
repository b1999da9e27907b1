/*
 * Tests that dug terrain survives being written to disk and read back, and that damaged or foreign
 * files are turned away. Each test points the engine's persistent data path at a temporary folder,
 * and most carve a small terrain, persist it through the runtime and compare voxel and mesh hashes
 * taken before and after loading. Edits are queued, so they must be flushed before a hash or a
 * persist can be relied on to include them. Files are tied to their generated ground by a
 * fingerprint, which is why writer and reader are built from equal ground parameters.
 */
#include <gtest/gtest.h>
#include <zstd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "engine/services/paths.h"
#include "engine/terrain/terrain_file.h"
#include "temp_dir.h"
#include "terrain_fixtures.h"

namespace {

namespace terrain = engine::terrain;
using terrain::ActionType;
using terrain::BrushType;
using testsupport::FlatGround;
using testsupport::TerrainRig;

// Two chunks of 32 half-unit cells per axis span 32 units, so chunks meet at 16 and the default
// surface lies just above that boundary.
std::shared_ptr<FlatGround> Ground(float groundY = 16.1f) {
  return std::make_shared<FlatGround>(FlatGround::Params{{2, 2, 2}, 0.5f, groundY, 4.0f});
}

// A file that cannot be read comes back as an empty string, so callers check sizes or contents
// afterwards.
std::string ReadAll(const std::filesystem::path& p) { return engine::ReadFile(p).value_or(std::string()); }

// Replaces any earlier content. Binary mode keeps line-end bytes untranslated, and the temporary
// stream closes at the end of its statement, so the bytes can be read back at once.
void WriteAll(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class TerrainPersistence : public ::testing::Test {
protected:
  // Destroyed only after TearDown has reset the global path, so the engine is not left pointing at
  // this folder.
  testsupport::TempDir Dir;
  void SetUp() override { engine::Paths::SetPersistentDataPath(Dir.Path()); }
  void TearDown() override { engine::Paths::SetPersistentDataPath({}); }

  // Digs and adds at chunk corners, edges and faces, painted in two textures.
  static void Carve(TerrainRig& rig) {
    // The first dig sits where all eight chunks meet. The third, at x = 16 with y from 9.5 to
    // 14.5, crosses just the face between two.
    const glm::vec3 at[] = {{16.0f, 16.1f, 16.0f}, {3.0f, 15.0f, 3.0f}, {16.0f, 12.0f, 5.0f}, {28.0f, 16.5f, 20.0f}};
    // A failed ASSERT returns from Carve alone; the calling test carries on.
    for (const glm::vec3& p : at) ASSERT_TRUE(rig.Runtime.ModifyBuffered(TerrainRig::Dig(p, 2.5f)));
    auto add = TerrainRig::Request(BrushType::RoundedCube, ActionType::Add, {8.0f, 17.0f, 24.0f}, {2.0f, 1.0f, 1.5f});
    add.TextureIndex = 7;
    ASSERT_TRUE(rig.Runtime.ModifyBuffered(std::move(add)));
    rig.Runtime.Flush();
  }
};

TEST_F(TerrainPersistence, ARoundTripIsBitExact) {
  // Declared outside the block so the expected hashes outlive the first rig.
  std::uint64_t voxels, meshes, pristineVoxels;
  {
    TerrainRig rig(Ground());
    pristineVoxels = rig.Terrain->VoxelHash();
    Carve(rig);
    voxels = rig.Terrain->VoxelHash();
    meshes = rig.Terrain->MeshHash();
    // Without a real change, the later comparisons would pass even if nothing were stored.
    ASSERT_NE(voxels, pristineVoxels);
    ASSERT_TRUE(rig.Runtime.PersistAll());
    EXPECT_TRUE(std::filesystem::exists(Dir.Path() / "Terrain" / "Test.bin"));

    // Loading replaces what was carved since.
    ASSERT_TRUE(rig.Runtime.ModifyBuffered(TerrainRig::Dig({20.0f, 16.0f, 20.0f}, 3.0f)));
    rig.Runtime.Flush();
    // Resets the terrain in memory but leaves the file, which the load below needs.
    rig.Terrain->ClearRuntimeModifications();
    EXPECT_EQ(rig.Terrain->VoxelHash(), pristineVoxels);
    EXPECT_EQ(rig.Terrain->ModifiedChunkCount(), 0);
    ASSERT_TRUE(rig.Runtime.LoadAll());
    EXPECT_EQ(rig.Terrain->VoxelHash(), voxels);
    EXPECT_EQ(rig.Terrain->MeshHash(), meshes);
  }
  // A new program that has not meshed its terrain yet: loading meshes it.
  engine::ManualClock clock;
  engine::Engine engine(clock);
  terrain::TerrainRuntime runtime;
  // A separate ground object with equal parameters yields the same fingerprint, so the file is
  // accepted.
  auto fresh = testsupport::MakeTerrain(Ground());
  runtime.AddTerrain(*fresh);
  ASSERT_TRUE(runtime.LoadAll());
  EXPECT_TRUE(fresh->IsInitialized());
  EXPECT_EQ(fresh->VoxelHash(), voxels);
  EXPECT_EQ(fresh->MeshHash(), meshes);
}

TEST_F(TerrainPersistence, OnlyModifiedChunksAreStoredAsDifferences) {
  // The dig spans 4 to 8 in x and z and 8 to 12 in y, well short of the chunk's edge at 16.
  TerrainRig rig(Ground());
  // One dig well inside chunk (0, 0, 0), a cavity in the rock: no other chunk's samples change.
  ASSERT_TRUE(rig.Runtime.ModifyBuffered(TerrainRig::Dig({6.0f, 10.0f, 6.0f}, 2.0f)));
  rig.Runtime.Flush();
  ASSERT_TRUE(rig.Runtime.PersistAll());
  const std::string bytes = ReadAll(rig.Terrain->PersistPath());
  std::vector<terrain::DecodedChunk> chunks;
  std::string error;
  const auto g = Ground();
  ASSERT_TRUE(terrain::DecodeTerrainFile(bytes, {g->Layout().ChunkCount, 0.5f, g->Fingerprint()}, chunks, error))
      << error;
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].Chunk, 0u);
  // A difference, not the samples: zero wherever the dig did not reach.
  int nonZero = 0;
  for (std::uint8_t b : chunks[0].Diff) nonZero += b != 0;
  EXPECT_GT(nonZero, 0);
  // The bound is 4394. A radius of 2 is 4 samples of 0.5, so the dig is 9 samples across and 13
  // leaves two spare on either side.
  EXPECT_LT(nonZero, 2 * 13 * 13 * 13);
  EXPECT_LT(bytes.size(), 2000u);
}

TEST_F(TerrainPersistence, ANewGameDeletesAndStartsUndug) {
  TerrainRig rig(Ground());
  const std::uint64_t pristine = rig.Terrain->VoxelHash();
  const std::uint64_t pristineMesh = rig.Terrain->MeshHash();
  Carve(rig);
  ASSERT_TRUE(rig.Runtime.PersistAll());
  // The game manager's new-game order: delete all, clear, initialise with all three flags.
  rig.Runtime.DeleteAllPersisted();
  EXPECT_FALSE(std::filesystem::exists(rig.Terrain->PersistPath()));
  rig.Terrain->ClearRuntimeModifications();
  rig.Terrain->Initialize({true, true, true});
  EXPECT_EQ(rig.Terrain->VoxelHash(), pristine);
  EXPECT_EQ(rig.Terrain->MeshHash(), pristineMesh);
  EXPECT_FALSE(rig.Runtime.LoadAll());  // nothing persisted
  EXPECT_EQ(rig.Terrain->VoxelHash(), pristine);
}

TEST_F(TerrainPersistence, InitializeWithLoadVoxelsLoads) {
  std::uint64_t voxels, meshes;
  {
    TerrainRig rig(Ground());
    Carve(rig);
    voxels = rig.Terrain->VoxelHash();
    meshes = rig.Terrain->MeshHash();
    ASSERT_TRUE(rig.Runtime.PersistAll());
  }
  TerrainRig rig(Ground());
  // Initialize does the loading itself here; LoadAll is not called.
  rig.Terrain->Initialize({true, true, true});
  EXPECT_EQ(rig.Terrain->VoxelHash(), voxels);
  EXPECT_EQ(rig.Terrain->MeshHash(), meshes);
}

// A save without modified chunks is still a valid file, so loading it succeeds, whereas loading
// with no file returns false.
TEST_F(TerrainPersistence, NothingModifiedStillPersistsAndLoads) {
  TerrainRig rig(Ground());
  const std::uint64_t pristine = rig.Terrain->VoxelHash();
  ASSERT_TRUE(rig.Runtime.PersistAll());
  EXPECT_TRUE(rig.Runtime.LoadAll());
  EXPECT_EQ(rig.Terrain->VoxelHash(), pristine);
}

TEST_F(TerrainPersistence, AFailedWriteSaysSo) {
  TerrainRig rig(Ground());
  Carve(rig);
  WriteAll(Dir.Path() / "file", "x");
  engine::Paths::SetPersistentDataPath(Dir.Path() / "file");  // a file where the folder should be
  std::vector<std::string> log;
  const int sink = engine::Log::AddSink([&log](std::string_view line) { log.emplace_back(line); });
  // EXPECT rather than ASSERT, so a failure still reaches RemoveSink; the sink holds a reference
  // to the local log.
  EXPECT_FALSE(rig.Runtime.PersistAll());
  engine::Log::RemoveSink(sink);
  EXPECT_FALSE(log.empty());
}

// Files that are not what we wrote: each is refused with a log line, the terrain is the
// generated one afterwards, and the file is left as it was.
TEST_F(TerrainPersistence, BadFilesAreRefused) {
  auto ground = Ground();
  std::string good;
  {
    TerrainRig rig(ground);
    Carve(rig);
    ASSERT_TRUE(rig.Runtime.PersistAll());
    good = ReadAll(rig.Terrain->PersistPath());
  }
  // Also keeps the offsets patched below, up to 36, inside the string.
  ASSERT_GT(good.size(), 100u);
  const terrain::TerrainFileHeader header{ground->Layout().ChunkCount, 0.5f, ground->Fingerprint()};
  std::vector<std::uint8_t> zeroDiff(terrain::ChunkDiffBytes, 0);
  zeroDiff[100] = 1;
  const std::string frame = terrain::CompressChunkDiff(zeroDiff.data());
  // Goes through the real encoder, so a record or header can be wrong while the layout around it
  // is well formed.
  auto fileWith = [&](std::vector<terrain::TerrainFileRecord> records, terrain::TerrainFileHeader h) {
    return terrain::EncodeTerrainFile(h, records);
  };
  // Makes a valid zstd frame of zeros; declareSize decides whether the frame header states the
  // uncompressed size. The buffer starts at the worst-case bound and is cut to the length written.
  auto compress = [](std::size_t size, bool declareSize) {
    std::vector<char> zeros(size, 0);
    ZSTD_CCtx* c = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(c, ZSTD_c_contentSizeFlag, declareSize ? 1 : 0);
    std::string out(ZSTD_compressBound(size), '\0');
    out.resize(ZSTD_compress2(c, out.data(), out.size(), zeros.data(), size));
    ZSTD_freeCCtx(c);
    return out;
  };
  auto patched = [&](std::size_t offset, char value) {
    std::string s = good;
    s[offset] = value;
    return s;
  };
  // Changes a sample of the bedrock (below y = 4, so sample y < 8) in chunk 0.
  std::vector<std::uint8_t> bedrockDiff(terrain::ChunkDiffBytes, 0);
  // Samples run x first, then y, then z: this is (5, 2, 5), index 5 + 32 * 162 = 5189, at height
  // 1.
  bedrockDiff[static_cast<std::size_t>(5 + 32 * (2 + 32 * 5))] = 3;
  auto otherGround = std::make_shared<FlatGround>(FlatGround::Params{{2, 2, 2}, 0.5f, 12.0f, 4.0f});

  struct Case {
    const char* Name;
    std::string Bytes;
  };
  // The layout has 2 * 2 * 2 = 8 chunks, so index 8 is the first out of range. The compression
  // bomb is 64 MiB of zeros, which shrinks to a small frame.
  const Case cases[] = {
      {"empty", ""},
      {"not a terrain file", "hello, world"},
      {"truncated header", good.substr(0, 10)},
      {"truncated", good.substr(0, good.size() / 2)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"wrong version", patched(4, 9)},
      {"wrong chunk count", patched(12, 3)},
      {"wrong cells per chunk", patched(8, 16)},
      {"wrong voxel size", patched(26, 0x41)},
      {"another terrain's file", fileWith({{0, frame}}, {header.ChunkCount, 0.5f, otherGround->Fingerprint()})},
      {"more records than chunks", patched(36, 100)},
      {"bytes after the end", good + "junk"},
      {"chunk index out of range", fileWith({{8, frame}}, header)},
      {"chunk given twice", fileWith({{1, frame}, {1, frame}}, header)},
      {"compression bomb", fileWith({{0, compress(64u << 20, true)}}, header)},
      {"undeclared size", fileWith({{0, compress(terrain::ChunkDiffBytes, false)}}, header)},
      {"too small", fileWith({{0, compress(terrain::ChunkDiffBytes - 1, true)}}, header)},
      {"two frames in one record", fileWith({{0, frame + frame}}, header)},
      {"corrupted frame", fileWith({{0,
                                     [&] {
                                       std::string f = frame;
                                       // XOR with a non-zero mask is certain to change the byte,
                                       // whatever it was.
                                       f[f.size() / 2] = static_cast<char>(f[f.size() / 2] ^ 0x5a);
                                       return f;
                                     }()}},
                                   header)},
      {"bedrock changed", fileWith({{0, terrain::CompressChunkDiff(bedrockDiff.data())}}, header)},
  };

  // One rig serves all cases, so each refusal must leave it fit for the next.
  TerrainRig rig(ground);
  const std::uint64_t pristine = rig.Terrain->VoxelHash();
  const std::uint64_t pristineMesh = rig.Terrain->MeshHash();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    // Without this dig, a refusal that merely left the terrain alone would also pass the hash
    // checks.
    ASSERT_TRUE(rig.Runtime.ModifyBuffered(TerrainRig::Dig({10.0f, 16.0f, 10.0f}, 2.0f)));  // unsaved changes
    rig.Runtime.Flush();
    WriteAll(rig.Terrain->PersistPath(), k.Bytes);
    std::vector<std::string> log;
    // Added after the dig and the write, so the count of one covers only what LoadAll logs.
    const int sink = engine::Log::AddSink([&log](std::string_view line) { log.emplace_back(line); });
    EXPECT_FALSE(rig.Runtime.LoadAll());
    // Removed before the ASSERT below, which could leave the test while the sink still refers to
    // this iteration's log.
    engine::Log::RemoveSink(sink);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("refused"), std::string::npos) << log[0];
    EXPECT_EQ(rig.Terrain->VoxelHash(), pristine);
    EXPECT_EQ(rig.Terrain->MeshHash(), pristineMesh);
    EXPECT_EQ(ReadAll(rig.Terrain->PersistPath()), k.Bytes);
  }
  // The good file still loads after all that.
  WriteAll(rig.Terrain->PersistPath(), good);
  EXPECT_TRUE(rig.Runtime.LoadAll());
  EXPECT_NE(rig.Terrain->VoxelHash(), pristine);
}

}  // namespace
