#pragma once
// The file a terrain's modifications are persisted in ("<persistent data>/Terrain/<name>.bin").
// Only modified chunks are stored, each as its difference from the generated chunk, so the file
// is applied over exactly the terrain it was made from (the header names the generator).
//
// Layout, little-endian:
//   "BKTR", u32 version (1), u32 cells per chunk edge (32), i32 x3 chunk counts, f32 voxel size,
//   u64 generator fingerprint, u32 record count, then per record: u32 chunk index,
//   u32 byte count, one zstd frame (with checksum) holding ChunkDiffBytes bytes: the 32^3 density
//   differences (modified minus generated, modulo 256) and then the 32^3 materials XOR generated,
//   both over the chunk's own samples, x fastest.
//
// DecodeTerrainFile checks everything before it returns anything: the header against the
// terrain's, record indices (in range, each once), sizes, each frame's declared and actual size
// (never more than ChunkDiffBytes is decompressed per record), its checksum, and nothing left over.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/terrain/voxel_types.h"

namespace engine::terrain {

inline constexpr std::uint32_t TerrainFileVersion = 1;
inline constexpr std::size_t ChunkDiffBytes = 2 * ChunkOwnSampleCount;

struct TerrainFileHeader {
  glm::ivec3 ChunkCount{0};
  float VoxelSize = 0.0f;
  std::uint64_t Fingerprint = 0;
};

struct TerrainFileRecord {
  std::uint32_t Chunk = 0;  // linear chunk index
  std::string Compressed;   // the zstd frame
};

struct TerrainFileFrame {
  std::uint32_t Chunk = 0;
  std::string_view Compressed;  // into the file's bytes
};

struct DecodedChunk {
  std::uint32_t Chunk = 0;
  std::vector<std::uint8_t> Diff;  // ChunkDiffBytes
};

// Compresses chunk differences, keeping its zstd context and buffer between chunks. One per thread.
class ChunkCompressor {
public:
  ChunkCompressor();
  ~ChunkCompressor();
  ChunkCompressor(const ChunkCompressor&) = delete;
  ChunkCompressor& operator=(const ChunkCompressor&) = delete;
  // One chunk's difference (ChunkDiffBytes bytes) as one frame; empty when zstd fails.
  std::string Compress(const std::uint8_t* diff);

private:
  void* m_Context;  // ZSTD_CCtx
  std::vector<char> m_Buffer;
};

// The same without keeping anything.
std::string CompressChunkDiff(const std::uint8_t* diff);
std::string EncodeTerrainFile(const TerrainFileHeader& header, const std::vector<TerrainFileRecord>& records);
// False, with the reason in error, for anything but a well-formed file for this header.
bool DecodeTerrainFile(std::string_view bytes, const TerrainFileHeader& expected, std::vector<DecodedChunk>& out,
                       std::string& error);
// The same in two steps, so the frames can be decompressed side by side: the header and the
// records' framing (indices, sizes, each a single frame declaring ChunkDiffBytes)...
bool ParseTerrainFile(std::string_view bytes, const TerrainFileHeader& expected, std::vector<TerrainFileFrame>& out,
                      std::string& error);
// ...then one frame into ChunkDiffBytes bytes at out; false when it does not hold exactly that.
bool DecompressChunkDiff(std::string_view frame, std::uint8_t* out);
// The largest file a terrain of this size can have written; bigger ones are refused unread.
std::size_t MaxTerrainFileBytes(const TerrainFileHeader& header);

}  // namespace engine::terrain
