// Any bytes through the picture decoder; what it accepts must encode and decode back alike.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/services/picture_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::PictureLimits limits;  // smaller than the game's, so each run stays quick
  limits.MaxWidth = 512;
  limits.MaxHeight = 512;
  limits.MaxPixels = 256u * 256u;
  limits.MaxLibraryBytes = 16u << 20;
  engine::PictureDecodeReport report;
  auto picture = engine::DecodePicture(std::string_view(reinterpret_cast<const char*>(data), size), limits, &report);
  if (!picture) {
    if (report.Error == engine::PictureError::None) __builtin_trap();
    return 0;
  }
  if (picture->Width <= 0 || picture->Height <= 0 || picture->Width > limits.MaxWidth ||
      picture->Height > limits.MaxHeight ||
      picture->Rgba.size() != static_cast<std::size_t>(picture->Width) * static_cast<std::size_t>(picture->Height) * 4)
    __builtin_trap();
  auto png = engine::EncodePng(*picture);
  if (!png) __builtin_trap();
  auto back = engine::DecodePicture(*png);
  if (!back || back->Rgba != picture->Rgba) __builtin_trap();
  return 0;
}
