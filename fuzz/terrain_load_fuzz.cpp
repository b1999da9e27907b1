// Feeds arbitrary bytes to the persisted terrain's reader, first the file decoder alone, then as
// the file a small terrain loads. A refused file must leave the generated terrain; an accepted
// one must persist and load back to the same samples.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/services/paths.h"
#include "engine/terrain/terrain_file.h"
#include "terrain_fixtures.h"

namespace {

namespace terrain = engine::terrain;

struct World {
  std::filesystem::path Folder;
  std::shared_ptr<testsupport::FlatGround> Ground =
      std::make_shared<testsupport::FlatGround>(testsupport::FlatGround::Params{{2, 2, 2}, 0.5f, 10.2f, 3.0f});
  std::unique_ptr<terrain::VoxelTerrain> Terrain;

  World() {
    Folder = std::filesystem::temp_directory_path() / ("burrak-terrain-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Folder);
    engine::Paths::SetPersistentDataPath(Folder);
    engine::Log::SetEnabled(false);
    Terrain = testsupport::MakeTerrain(Ground, "Fuzz");
    Terrain->Initialize({false, true, true});
  }
  ~World() {
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
  }
};

World& TheWorld() {
  static World world;  // one terrain for the whole run; libFuzzer calls from one thread
  return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = TheWorld();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const terrain::TerrainFileHeader header{w.Ground->Layout().ChunkCount, 0.5f, w.Ground->Fingerprint()};
  std::vector<terrain::DecodedChunk> chunks;
  std::string error;
  const bool decodes = terrain::DecodeTerrainFile(bytes, header, chunks, error);
  for (const terrain::DecodedChunk& c : chunks)
    if (c.Diff.size() != terrain::ChunkDiffBytes || c.Chunk >= 8) __builtin_trap();

  {
    std::ofstream out(w.Terrain->PersistPath(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const bool loaded = w.Terrain->LoadPersisted();
  if (loaded && !decodes) __builtin_trap();
  if (!loaded) {
    if (w.Terrain->ModifiedChunkCount() != 0) __builtin_trap();  // the generated terrain again
    return 0;
  }
  // What was accepted persists and loads back bit for bit.
  const std::uint64_t voxels = w.Terrain->VoxelHash();
  if (!w.Terrain->Persist()) __builtin_trap();
  if (!w.Terrain->LoadPersisted() || w.Terrain->VoxelHash() != voxels) __builtin_trap();
  return 0;
}
