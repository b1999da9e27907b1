/*
 * Packs compressed per-chunk differences into one byte string and reads them back. Encoding writes
 * a fixed header and then one record per chunk. Parsing checks the header against the expected
 * terrain and each record's frame without decompressing it, and hands out views into the input.
 * Decompression is a separate step, so a caller can spread it over threads or let
 * DecodeTerrainFile do it in turn. The encoder and the parser must keep the same field order.
 */
#include "engine/terrain/terrain_file.h"

#include <zstd.h>

#include <cstring>
#include <unordered_set>

namespace engine::terrain {
namespace {

constexpr char Magic[4] = {'B', 'K', 'T', 'R'};
// Magic, version, cells per chunk, three chunk counts, voxel size, fingerprint and record count:
// 40 bytes.
constexpr std::size_t HeaderBytes = 4 + 4 + 4 + 12 + 4 + 8 + 4;
// Chunk index and compressed size, four bytes each.
constexpr std::size_t RecordHeaderBytes = 8;
constexpr int CompressionLevel = 6;

// Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
}
void PutU64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
}

// A cursor over borrowed bytes. The position moves only after a length check, so Left cannot wrap
// below zero, and views given out by Bytes live only as long as the source.
class Reader {
public:
  explicit Reader(std::string_view bytes) : m_Bytes(bytes) {}
  std::size_t Left() const { return m_Bytes.size() - m_Pos; }
  bool U32(std::uint32_t& v) {
    if (Left() < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i)
      v |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_Bytes[m_Pos + static_cast<std::size_t>(i)]))
           << (8 * i);
    m_Pos += 4;
    return true;
  }
  // If only the low half is there, its four bytes stay consumed; after a failure the reader should
  // not be used further.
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

// The voxel size is stored and compared by its bits, so it has to match exactly, with no rounding
// or tolerance.
std::uint32_t FloatBits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

}  // namespace

// The context and a buffer of worst-case size are made once and reused for each chunk, so
// compressing never lacks room for its output.
ChunkCompressor::ChunkCompressor() : m_Context(ZSTD_createCCtx()), m_Buffer(ZSTD_compressBound(ChunkDiffBytes)) {
  auto* ctx = static_cast<ZSTD_CCtx*>(m_Context);
  ZSTD_CCtx_setParameter(ctx, ZSTD_c_compressionLevel, CompressionLevel);
  // The checksum lets decompression notice damaged data.
  ZSTD_CCtx_setParameter(ctx, ZSTD_c_checksumFlag, 1);
  // ParseTerrainFile refuses a frame that does not state its content size.
  ZSTD_CCtx_setParameter(ctx, ZSTD_c_contentSizeFlag, 1);
}

ChunkCompressor::~ChunkCompressor() { ZSTD_freeCCtx(static_cast<ZSTD_CCtx*>(m_Context)); }

// Reads exactly ChunkDiffBytes from diff. An empty string means failure, which is unambiguous
// because a real frame has at least a header. The buffer and context are shared between calls, so
// each thread needs its own compressor.
std::string ChunkCompressor::Compress(const std::uint8_t* diff) {
  const std::size_t n =
      ZSTD_compress2(static_cast<ZSTD_CCtx*>(m_Context), m_Buffer.data(), m_Buffer.size(), diff, ChunkDiffBytes);
  if (ZSTD_isError(n)) return {};
  return std::string(m_Buffer.data(), n);
}

// Sets up a whole context for a single chunk; for many chunks one ChunkCompressor is cheaper.
std::string CompressChunkDiff(const std::uint8_t* diff) {
  ChunkCompressor compressor;
  return compressor.Compress(diff);
}

std::string EncodeTerrainFile(const TerrainFileHeader& header, const std::vector<TerrainFileRecord>& records) {
  std::string out;
  // Two records of 100 and 50 bytes make 40 + 108 + 58 = 206, so the string is allocated once.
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

// The size with a record for each chunk, none of them compressing at all. ReadPersisted uses it as
// the most it will read.
std::size_t MaxTerrainFileBytes(const TerrainFileHeader& header) {
  const auto chunks = static_cast<std::size_t>(header.ChunkCount.x) * static_cast<std::size_t>(header.ChunkCount.y) *
                      static_cast<std::size_t>(header.ChunkCount.z);
  return HeaderBytes + chunks * (RecordHeaderBytes + ZSTD_compressBound(ChunkDiffBytes));
}

// On false, error says why and out is empty. On true, the frames in out still point into bytes,
// which must outlive them.
bool ParseTerrainFile(std::string_view bytes, const TerrainFileHeader& expected, std::vector<TerrainFileFrame>& out,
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
  // Checked before the rest is read, so a short file of another version is reported by its version
  // and not as truncated.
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
      cy != static_cast<std::uint32_t>(expected.ChunkCount.y) ||
      cz != static_cast<std::uint32_t>(expected.ChunkCount.z) || voxelBits != FloatBits(expected.VoxelSize)) {
    error = "sizes do not match this terrain";
    return false;
  }
  // A difference gives the right samples only on top of the generated samples it was taken from.
  if (fingerprint != expected.Fingerprint) {
    error = "made from another generated terrain";
    return false;
  }
  // Widened first, as the product of three 32-bit counts could overflow 32 bits.
  const std::uint64_t chunks = static_cast<std::uint64_t>(cx) * cy * cz;
  // Comes before the reserve below, so a false count cannot ask for a huge allocation.
  if (count > chunks) {
    error = "more records than chunks";
    return false;
  }
  std::unordered_set<std::uint32_t> seen;
  out.reserve(count);
  for (std::uint32_t r = 0; r < count; ++r) {
    std::uint32_t chunk, size;
    std::string_view frame;
    if (!in.U32(chunk) || !in.U32(size) || !in.Bytes(size, frame)) {
      error = "truncated record";
      out.clear();
      return false;
    }
    // insert reports false for an index already seen. The range matters because ReadPersisted
    // indexes its chunks with this number.
    if (chunk >= chunks || !seen.insert(chunk).second) {
      error = "bad or repeated chunk index " + std::to_string(chunk);
      out.clear();
      return false;
    }
    // Exactly one frame, which says it holds exactly one chunk's difference.
    if (ZSTD_getFrameContentSize(frame.data(), frame.size()) != ChunkDiffBytes ||
        ZSTD_findFrameCompressedSize(frame.data(), frame.size()) != frame.size()) {
      // A damaged frame header ends here too, since the error values zstd returns do not equal the
      // sizes compared.
      error = "bad compressed chunk " + std::to_string(chunk);
      out.clear();
      return false;
    }
    out.push_back({chunk, frame});
  }
  if (in.Left() != 0) {
    error = "bytes after the last record";
    out.clear();
    return false;
  }
  return true;
}

// out must have room for ChunkDiffBytes, which zstd is given as its limit. A frame that holds more
// fails, and one that holds less is caught by the size comparison.
bool DecompressChunkDiff(std::string_view frame, std::uint8_t* out) {
  // Never more than one chunk's worth, whatever the frame claims.
  const std::size_t n = ZSTD_decompress(out, ChunkDiffBytes, frame.data(), frame.size());
  return !ZSTD_isError(n) && n == ChunkDiffBytes;
}

// All or nothing: one bad chunk empties out. The decoded chunks own their data, so bytes may be
// freed afterwards.
bool DecodeTerrainFile(std::string_view bytes, const TerrainFileHeader& expected, std::vector<DecodedChunk>& out,
                       std::string& error) {
  out.clear();
  std::vector<TerrainFileFrame> frames;
  if (!ParseTerrainFile(bytes, expected, frames, error)) return false;
  out.reserve(frames.size());
  for (const TerrainFileFrame& f : frames) {
    DecodedChunk decoded;
    decoded.Chunk = f.Chunk;
    decoded.Diff.resize(ChunkDiffBytes);
    if (!DecompressChunkDiff(f.Compressed, decoded.Diff.data())) {
      error = "bad compressed chunk " + std::to_string(f.Chunk);
      out.clear();
      return false;
    }
    out.push_back(std::move(decoded));
  }
  return true;
}

}  // namespace engine::terrain
