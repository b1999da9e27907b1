#pragma once
// Decoding and encoding of pictures that come from outside (remote promotion pictures and the
// files they are cached in). PNG goes through libpng, JPEG through libjpeg-turbo.
//
//   DecodePicture   PNG or JPEG bytes -> 8-bit RGBA pixels, or nothing
//   EncodePng       RGBA pixels -> PNG bytes
//
// The data is hostile until proven otherwise: every limit below is checked on the picture's
// header, before any pixel memory is allocated, and the libraries' own working memory is capped
// too. Ancillary PNG chunks other than text are skipped unread; text chunks are decompressed
// under the chunk limit and a picture whose text would exceed it is refused.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Rows top to bottom, 4 bytes (R, G, B, A) per pixel, no padding.
struct Picture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgba;

  std::size_t ByteSize() const { return Rgba.size(); }
};

struct PictureLimits {
  int MaxWidth = 4096;
  int MaxHeight = 4096;
  std::uint64_t MaxPixels = 2048ull * 2048ull;  // 16 MB of RGBA
  std::size_t MaxInputBytes = 16u << 20;
  std::size_t MaxChunkBytes = 256u << 10;   // one PNG chunk after decompression (text)
  std::size_t MaxLibraryBytes = 64u << 20;  // the decoders' own working memory
  int MaxJpegScans = 64;                    // progressive JPEGs: scans beyond this are a denial of service
};

enum class PictureError {
  None,
  Empty,
  UnknownFormat,  // neither PNG nor JPEG
  TooLarge,       // a limit was exceeded (dimensions, pixels, a chunk, working memory)
  Truncated,      // the data ends before the picture does
  Corrupt,        // the decoder refused the data
};

const char* PictureErrorName(PictureError error);

// What a decode did, for logs and tests.
struct PictureDecodeReport {
  PictureError Error = PictureError::None;
  std::string Message;
  int HeaderWidth = 0;  // as the header claimed, 0 when no header was read
  int HeaderHeight = 0;
  bool PixelsAllocated = false;
  std::size_t PeakLibraryBytes = 0;  // the most libpng held at once (PNG only)
};

// Main thread or any worker; no shared state. Never throws.
std::optional<Picture> DecodePicture(std::string_view bytes, const PictureLimits& limits = {},
                                     PictureDecodeReport* report = nullptr);

// Nothing (with error set) when the picture is empty or its pixel count does not match its size.
std::optional<std::string> EncodePng(const Picture& picture, std::string* error = nullptr);

}  // namespace engine
