#include "engine/terrain/terrain_file.h"

#include <zstd.h>

#include <cstring>
#include <unordered_set>

namespace engine::terrain {
namespace {

constexpr char Magic[4] = {'B', 'K', 'T', 'R'};
constexpr std::size_t HeaderBytes = 4 + 4 + 4 + 12 + 4 + 8 + 4;
constexpr std::size_t RecordHeaderBytes = 8;
constexpr int CompressionLevel = 6;

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
}
void PutU64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
}

class Reader {
public:
  explicit Reader(std::string_view bytes) : m_Bytes(bytes) {}
  std::size_t Left() const { return m_Bytes.size() - m_Pos; }
  bool U32(std::uint32_t& v) {
    if (Left() < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_Bytes[m_Pos + static_cast<std::size_t>(i)])) << (8 * i);
    m_Pos += 4;
    return true;
  }
  bool U64(std::uint64_t& v) {
    std::uint32_t lo, hi;
    if (!U32(lo) || !U32(hi)) return false;
    v = lo | (static_cast<std::uint64_t>(hi) << 32);
    return true;
  }
  bool Bytes(std::size_t n, std::string_view& out) {
    if (Left() < n) return false;
    out = m_Bytes.substr(m_Pos, n);
    m_Pos += n;
    return true;
  }

private:
  std::string_view m_Bytes;
  std::size_t m_Pos = 0;
};

std::uint32_t FloatBits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

}  // namespace

std::string CompressChunkDiff(const std::uint8_t* diff) {
  std::string out(ZSTD_compressBound(ChunkDiffBytes), '\0');
  ZSTD_CCtx* ctx = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(ctx, ZSTD_c_compressionLevel, CompressionLevel);
  ZSTD_CCtx_setParameter(ctx, ZSTD_c_checksumFlag, 1);
  ZSTD_CCtx_setParameter(ctx, ZSTD_c_contentSizeFlag, 1);
  const std::size_t n = ZSTD_compress2(ctx, out.data(), out.size(), diff, ChunkDiffBytes);
  ZSTD_freeCCtx(ctx);
  if (ZSTD_isError(n)) return {};
  out.resize(n);
  return out;
}

std::string EncodeTerrainFile(const TerrainFileHeader& header, const std::vector<TerrainFileRecord>& records) {
  std::string out;
  std::size_t total = HeaderBytes;
  for (const TerrainFileRecord& r : records) total += RecordHeaderBytes + r.Compressed.size();
  out.reserve(total);
  out.append(Magic, sizeof Magic);
  PutU32(out, TerrainFileVersion);
  PutU32(out, static_cast<std::uint32_t>(ChunkCells));
  PutU32(out, static_cast<std::uint32_t>(header.ChunkCount.x));
  PutU32(out, static_cast<std::uint32_t>(header.ChunkCount.y));
  PutU32(out, static_cast<std::uint32_t>(header.ChunkCount.z));
  PutU32(out, FloatBits(header.VoxelSize));
  PutU64(out, header.Fingerprint);
  PutU32(out, static_cast<std::uint32_t>(records.size()));
  for (const TerrainFileRecord& r : records) {
    PutU32(out, r.Chunk);
    PutU32(out, static_cast<std::uint32_t>(r.Compressed.size()));
    out += r.Compressed;
  }
  return out;
}

std::size_t MaxTerrainFileBytes(const TerrainFileHeader& header) {
  const auto chunks = static_cast<std::size_t>(header.ChunkCount.x) * static_cast<std::size_t>(header.ChunkCount.y) *
                      static_cast<std::size_t>(header.ChunkCount.z);
  return HeaderBytes + chunks * (RecordHeaderBytes + ZSTD_compressBound(ChunkDiffBytes));
}

bool DecodeTerrainFile(std::string_view bytes, const TerrainFileHeader& expected, std::vector<DecodedChunk>& out,
                       std::string& error) {
  out.clear();
  Reader in(bytes);
  std::string_view magic;
  if (!in.Bytes(4, magic) || std::memcmp(magic.data(), Magic, 4) != 0) {
    error = "not a terrain file";
    return false;
  }
  std::uint32_t version, cells, cx, cy, cz, voxelBits, count;
  std::uint64_t fingerprint;
  if (!in.U32(version)) {
    error = "truncated header";
    return false;
  }
  if (version != TerrainFileVersion) {
    error = "unsupported version " + std::to_string(version);
    return false;
  }
  if (!in.U32(cells) || !in.U32(cx) || !in.U32(cy) || !in.U32(cz) || !in.U32(voxelBits) || !in.U64(fingerprint) ||
      !in.U32(count)) {
    error = "truncated header";
    return false;
  }
  if (cells != static_cast<std::uint32_t>(ChunkCells) || cx != static_cast<std::uint32_t>(expected.ChunkCount.x) ||
      cy != static_cast<std::uint32_t>(expected.ChunkCount.y) || cz != static_cast<std::uint32_t>(expected.ChunkCount.z) ||
      voxelBits != FloatBits(expected.VoxelSize)) {
    error = "sizes do not match this terrain";
    return false;
  }
  if (fingerprint != expected.Fingerprint) {
    error = "made from another generated terrain";
    return false;
  }
  const std::uint64_t chunks = static_cast<std::uint64_t>(cx) * cy * cz;
  if (count > chunks) {
    error = "more records than chunks";
    return false;
  }

  ZSTD_DCtx* ctx = ZSTD_createDCtx();
  std::unordered_set<std::uint32_t> seen;
  bool ok = true;
  out.reserve(count);
  for (std::uint32_t r = 0; r < count && ok; ++r) {
    std::uint32_t chunk, size;
    std::string_view frame;
    if (!in.U32(chunk) || !in.U32(size) || !in.Bytes(size, frame)) {
      error = "truncated record";
      ok = false;
      break;
    }
    if (chunk >= chunks || !seen.insert(chunk).second) {
      error = "bad or repeated chunk index " + std::to_string(chunk);
      ok = false;
      break;
    }
    // Exactly one frame that says it holds exactly one chunk's difference, and does.
    const unsigned long long declared = ZSTD_getFrameContentSize(frame.data(), frame.size());
    if (declared != ChunkDiffBytes || ZSTD_findFrameCompressedSize(frame.data(), frame.size()) != frame.size()) {
      error = "bad compressed chunk " + std::to_string(chunk);
      ok = false;
      break;
    }
    DecodedChunk decoded;
    decoded.Chunk = chunk;
    decoded.Diff.resize(ChunkDiffBytes);
    const std::size_t n = ZSTD_decompressDCtx(ctx, decoded.Diff.data(), decoded.Diff.size(), frame.data(), frame.size());
    if (ZSTD_isError(n) || n != ChunkDiffBytes) {
      error = "bad compressed chunk " + std::to_string(chunk);
      ok = false;
      break;
    }
    out.push_back(std::move(decoded));
  }
  ZSTD_freeDCtx(ctx);
  if (ok && in.Left() != 0) {
    error = "bytes after the last record";
    ok = false;
  }
  if (!ok) out.clear();
  return ok;
}

}  // namespace engine::terrain
