/*
 * Encodes an RGBA picture as PNG in memory and passes the bytes to WriteFileAtomic, returning
 * false with a log line if there is no picture or encoding fails.
 */
#include "engine/render/image.h"

#include <string>

#include "engine/core/log.h"
#include "engine/services/files.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace engine {
namespace {

// The encoder may deliver the file in several pieces, so each is appended.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::string*>(context);
  out->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

bool WritePng(const std::filesystem::path& path, const Image& image) {
  // A buffer shorter than width * height * 4 is refused, since the encoder would read past its
  // end.
  if (image.Empty() ||
      image.Rgba.size() < static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height) * 4u) {
    Log::Line("Screenshot not written: no picture");
    return false;
  }
  std::string bytes;
  if (!stbi_write_png_to_func(&AppendBytes, &bytes, image.Width, image.Height, 4, image.Rgba.data(), image.Width * 4)) {
    Log::Line("Screenshot not written: PNG encoding failed");
    return false;
  }
  return WriteFileAtomic(path, bytes);
}

}  // namespace engine
