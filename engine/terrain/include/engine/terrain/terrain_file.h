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
  std::uint32_t Chunk = 0;       // linear chunk index
  std::string Compressed;        // the zstd frame
};

struct DecodedChunk {
  std::uint32_t Chunk = 0;
  std::vector<std::uint8_t> Diff;  // ChunkDiffBytes
};

// Compresses one chunk's difference (ChunkDiffBytes bytes).
std::string CompressChunkDiff(const std::uint8_t* diff);
std::string EncodeTerrainFile(const TerrainFileHeader& header, const std::vector<TerrainFileRecord>& records);
// False, with the reason in error, for anything but a well-formed file for this header.
bool DecodeTerrainFile(std::string_view bytes, const TerrainFileHeader& expected, std::vector<DecodedChunk>& out,
                       std::string& error);
// The largest file a terrain of this size can have written; bigger ones are refused unread.
std::size_t MaxTerrainFileBytes(const TerrainFileHeader& header);

}  // namespace engine::terrain
