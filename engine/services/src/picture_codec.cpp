/*
 * Decodes PNG and JPEG bytes into 8-bit RGBA pixels under caller-given limits, and encodes such
 * pixels as PNG. DecodePicture picks the format from the leading bytes, then DecodePng or
 * DecodeJpeg sets up the library and leaves the work to ReadPng or ReadJpeg. Errors inside the
 * libraries long-jump back to the setjmp in those readers, which return false; the outer function
 * then frees the library state and turns the noted error into the report. The picture and row
 * table belong to the outer function, since a jump runs no destructors. Pixels are allocated only
 * after the header's size has passed the limits.
 */
#include "engine/services/picture_codec.h"

// libjpeg's header wants FILE and size_t declared first.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>

namespace engine {
namespace {

constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool IsPng(std::string_view bytes) {
  return bytes.size() >= sizeof(PngSignature) && std::memcmp(bytes.data(), PngSignature, sizeof(PngSignature)) == 0;
}

bool IsJpeg(std::string_view bytes) {
  return bytes.size() >= 3 && static_cast<std::uint8_t>(bytes[0]) == 0xFF &&
         static_cast<std::uint8_t>(bytes[1]) == 0xD8 && static_cast<std::uint8_t>(bytes[2]) == 0xFF;
}

// Goes through unsigned bytes because char may be signed; the bytes 00 00 01 2C give 300.
std::uint32_t ReadBigEndian32(const char* p) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(p);
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

void Fail(PictureDecodeReport& report, PictureError error, std::string message) {
  report.Error = error;
  report.Message = std::move(message);
}

// Checks a header's claim before pixels are allocated. The 64-bit product of two 32-bit sides
// cannot overflow, and it catches pictures whose sides each fit: with MaxPixels at 1,000,000, 2000
// x 1000 is refused even if both sides are allowed. A refusal is written to the report here, and
// the decoders keep it.
bool WithinLimits(std::uint64_t width, std::uint64_t height, const PictureLimits& limits, PictureDecodeReport& report) {
  if (width == 0 || height == 0) {
    Fail(report, PictureError::Corrupt, "picture has no pixels");
    return false;
  }
  if (width > static_cast<std::uint64_t>(limits.MaxWidth) || height > static_cast<std::uint64_t>(limits.MaxHeight) ||
      width * height > limits.MaxPixels) {
    Fail(report, PictureError::TooLarge,
         "picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is over the limit");
    return false;
  }
  return true;
}

// ---- PNG -------------------------------------------------------------------------------------

struct PngContext {
  std::string_view Bytes;
  std::size_t Offset = 0;
  const PictureLimits* Limits = nullptr;
  PictureDecodeReport* Report = nullptr;
  // Bytes handed to libpng and not yet freed; block headers are not counted.
  std::size_t Held = 0;
  // Highest value Held reached; unlike Held it survives the cleanup.
  std::size_t Peak = 0;
  // Corrupt unless a callback finds a more exact cause before it jumps.
  PictureError Error = PictureError::Corrupt;
  std::string Message;
};

// Every block libpng (and zlib under it) allocates carries its size in front, so the working
// memory can be counted and capped.
constexpr std::size_t BlockHeader = alignof(std::max_align_t);

png_voidp PngMalloc(png_structp png, png_alloc_size_t size) {
  auto* ctx = static_cast<PngContext*>(png_get_mem_ptr(png));
  // The size is tested alone first, so a huge request cannot wrap the sum past the check. With a
  // cap of 1000 and 900 held, a request for 200 is refused and the total stays at 900.
  if (size > ctx->Limits->MaxLibraryBytes || ctx->Held + size > ctx->Limits->MaxLibraryBytes) {
    ctx->Error = PictureError::TooLarge;
    return nullptr;  // libpng turns this into an error
  }
  void* raw = std::malloc(size + BlockHeader);
  if (!raw) return nullptr;
  std::memcpy(raw, &size, sizeof(size));
  ctx->Held += size;
  ctx->Peak = std::max(ctx->Peak, ctx->Held);
  // The header takes a full alignment unit, so this address is aligned as strictly as malloc's
  // own.
  return static_cast<char*>(raw) + BlockHeader;
}

void PngFree(png_structp png, png_voidp block) {
  if (!block) return;
  auto* ctx = static_cast<PngContext*>(png_get_mem_ptr(png));
  char* raw = static_cast<char*>(block) - BlockHeader;
  png_alloc_size_t size = 0;
  std::memcpy(&size, raw, sizeof(size));
  ctx->Held -= size;
  std::free(raw);
}

// libpng requires its error handler not to return, so this jumps to the setjmp in ReadPng. The
// library gives only text, so a cause of TooLarge is recognised by its wording; other errors keep
// the cause noted earlier.
[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
  ctx->Message = message ? message : "PNG error";
  if (ctx->Message.find("limit") != std::string::npos || ctx->Message.find("too large") != std::string::npos)
    ctx->Error = PictureError::TooLarge;
  png_longjmp(png, 1);
}

// libpng only warns when a text chunk fails (too large once decompressed, or broken) and goes
// on; a picture carrying such a chunk is refused instead, since that is what a bomb looks like.
// A header over the size limits is warned about before the error that follows it; the warning
// says why.
void PngWarning(png_structp png, png_const_charp message) {
  std::string_view text = message ? message : "";
  if (text.starts_with("tEXt") || text.starts_with("zTXt") || text.starts_with("iTXt") ||
      text.find("exceeds user limit") != std::string_view::npos) {
    auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
    ctx->Error = PictureError::TooLarge;
    ctx->Message = std::string(text);
    png_longjmp(png, 1);
  }
}

void PngRead(png_structp png, png_bytep out, png_size_t length) {
  auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
  // Offset never exceeds the size, so the subtraction cannot wrap. With 100 bytes and Offset at
  // 90, a request for 12 finds 10 left and ends as Truncated.
  if (length > ctx->Bytes.size() - ctx->Offset) {
    ctx->Error = PictureError::Truncated;
    ctx->Message = "PNG data ends early";
    png_longjmp(png, 1);
  }
  std::memcpy(out, ctx->Bytes.data() + ctx->Offset, length);
  ctx->Offset += length;
}

// Everything that can long-jump lives here; the state it changes is reached through pointers,
// so nothing of this frame is read after a jump.
bool ReadPng(png_structp png, png_infop info, PngContext* ctx, Picture* out, std::vector<png_bytep>* rows) {
  // Has to come before the calls below, which may fail by jumping; the second return, after a
  // jump, ends the read.
  if (setjmp(png_jmpbuf(png))) return false;

  png_set_read_fn(png, ctx, PngRead);
  png_set_user_limits(png, static_cast<png_uint_32>(ctx->Limits->MaxWidth),
                      static_cast<png_uint_32>(ctx->Limits->MaxHeight));
  png_set_chunk_malloc_max(png, ctx->Limits->MaxChunkBytes);
  png_set_chunk_cache_max(png, 64);
  // Skip every ancillary chunk unread, except the text chunks: those are decompressed (under the
  // chunk limit) so that a bomb is noticed and refused.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  // Five bytes per name, four letters and a zero; the literal's own ending zero completes the
  // third.
  static const png_byte TextChunks[] = "tEXt\0zTXt\0iTXt";
  // Comes after the blanket rule so that it overrides it for these three.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, TextChunks, 3);

  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!WithinLimits(width, height, *ctx->Limits, *ctx->Report)) return false;

  const png_byte colorType = png_get_color_type(png, info);
  // These transforms together bring the colour types to four bytes per pixel, and they have to be
  // requested before png_read_update_info works out the new row size.
  png_set_expand(png);  // palette to RGB, low-bit grey to 8 bits, tRNS to alpha
  png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // Opaque alpha is added only where neither the colour type nor tRNS supplies one, as expansion
  // already makes a tRNS entry into an alpha channel.
  if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The row pointers below assume exactly width * 4 bytes, 400 for a width of 100; a longer row
  // would be written over its neighbour and past the end of the last one.
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4) {
    ctx->Error = PictureError::Corrupt;
    ctx->Message = "unexpected PNG row layout";
    return false;
  }

  out->Width = static_cast<int>(width);
  out->Height = static_cast<int>(height);
  out->Rgba.resize(static_cast<std::size_t>(width) * height * 4);
  ctx->Report->PixelsAllocated = true;
  rows->resize(height);
  // Each pointer aims into the one pixel buffer: at width 100, row 10 starts at byte 4000. Filled
  // after the resize, which may move the buffer.
  for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = out->Rgba.data() + static_cast<std::size_t>(y) * width * 4;
  png_read_image(png, rows->data());
  // The chunks after the pixels are not read: nothing there is needed.
  return true;
}

std::optional<Picture> DecodePng(std::string_view bytes, const PictureLimits& limits, PictureDecodeReport& report) {
  // The header's claim, for the report, before libpng looks at it.
  if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
    report.HeaderWidth = static_cast<int>(std::min<std::uint32_t>(ReadBigEndian32(bytes.data() + 16), INT32_MAX));
    report.HeaderHeight = static_cast<int>(std::min<std::uint32_t>(ReadBigEndian32(bytes.data() + 20), INT32_MAX));
  }
  PngContext ctx;
  ctx.Bytes = bytes;
  ctx.Limits = &limits;
  ctx.Report = &report;
  png_structp png =
      png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &ctx, PngError, PngWarning, &ctx, PngMalloc, PngFree);
  if (!png) {
    Fail(report, PictureError::TooLarge, "cannot start the PNG decoder");
    return std::nullopt;
  }
  png_infop info = png_create_info_struct(png);
  Picture picture;
  std::vector<png_bytep> rows;
  const bool ok = info && ReadPng(png, info, &ctx, &picture, &rows);
  // Runs after success and failure alike. It frees through PngFree, which reads ctx, so ctx has to
  // be alive here; Peak is read afterwards and is not lowered by the frees.
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  report.PeakLibraryBytes = ctx.Peak;
  if (!ok) {
    // WithinLimits may have filled in the report already; its reason is kept over the context's
    // default.
    if (report.Error == PictureError::None) Fail(report, ctx.Error, ctx.Message.empty() ? "PNG error" : ctx.Message);
    return std::nullopt;
  }
  return picture;
}

// ---- JPEG ------------------------------------------------------------------------------------

struct JpegErrorManager {
  // Has to stay the first member: libjpeg hands back a pointer to this part, and the handlers cast
  // it to the whole struct.
  jpeg_error_mgr Pub;
  std::jmp_buf Jump;
  PictureError Error = PictureError::Corrupt;
  char Message[JMSG_LENGTH_MAX] = {};
};

struct JpegProgress {
  jpeg_progress_mgr Pub;
  int MaxScans = 0;
};

// libjpeg requires that error_exit does not return. The text is formatted before the jump, into
// the fixed buffer, and an error other than these two codes keeps the cause already set.
[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, manager->Message);
  if (cinfo->err->msg_code == JERR_OUT_OF_MEMORY || cinfo->err->msg_code == JERR_TOO_LITTLE_DATA)
    manager->Error = cinfo->err->msg_code == JERR_OUT_OF_MEMORY ? PictureError::TooLarge : PictureError::Truncated;
  std::longjmp(manager->Jump, 1);
}

// Warnings are printed by default; they are silent here, except the one for data that ends
// early, which refuses the picture (libjpeg would fill the rest with grey).
void JpegEmitMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    manager->Error = PictureError::Truncated;
    (*cinfo->err->format_message)(cinfo, manager->Message);
    std::longjmp(manager->Jump, 1);
  }
}

void JpegProgressMonitor(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* progress = reinterpret_cast<JpegProgress*>(cinfo->progress);
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > progress->MaxScans) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    manager->Error = PictureError::TooLarge;
    std::snprintf(manager->Message, sizeof(manager->Message), "more than %d scans", progress->MaxScans);
    std::longjmp(manager->Jump, 1);
  }
}

// A JPEG's entropy-coded data never holds the end-of-image marker (0xFF bytes there are
// followed by 0x00 or a restart code), so data without FF D9 after its first scan header was
// cut short. Checking that first refuses a truncated file before the decoder allocates anything.
bool JpegLooksComplete(std::string_view bytes) {
  // Starts past the two-byte start-of-image marker.
  std::size_t i = 2;
  while (i + 4 <= bytes.size()) {
    if (static_cast<std::uint8_t>(bytes[i]) != 0xFF) return false;
    const auto marker = static_cast<std::uint8_t>(bytes[i + 1]);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      i += 2;
      continue;
    }
    // The length counts its own two bytes, so it cannot be below 2. A segment at 2 with length 16
    // puts the next marker at 20.
    const std::size_t length =
        (std::size_t{static_cast<std::uint8_t>(bytes[i + 2])} << 8) | static_cast<std::uint8_t>(bytes[i + 3]);
    if (length < 2) return false;
    i += 2 + length;
    if (marker == 0xDA) break;  // start of scan: the entropy-coded data follows
  }
  if (i >= bytes.size()) return false;
  // Segments before the scan were stepped over by length, so an end marker inside one, such as an
  // embedded thumbnail's, does not count.
  for (std::size_t j = i; j + 1 < bytes.size(); ++j)
    if (static_cast<std::uint8_t>(bytes[j]) == 0xFF && static_cast<std::uint8_t>(bytes[j + 1]) == 0xD9) return true;
  return false;
}

bool ReadJpeg(jpeg_decompress_struct* cinfo, JpegErrorManager* errors, std::string_view bytes,
              const PictureLimits* limits, PictureDecodeReport* report, Picture* out) {
  if (setjmp(errors->Jump)) return false;

  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = static_cast<long>(limits->MaxLibraryBytes);
  jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
    errors->Error = PictureError::Truncated;
    std::snprintf(errors->Message, sizeof(errors->Message), "JPEG header incomplete");
    return false;
  }
  report->HeaderWidth = static_cast<int>(cinfo->image_width);
  report->HeaderHeight = static_cast<int>(cinfo->image_height);
  if (!WithinLimits(cinfo->image_width, cinfo->image_height, *limits, *report)) return false;

  // The extended colour space makes libjpeg write four bytes per pixel with opaque alpha. It is
  // set after jpeg_read_header, which would overwrite it with a default, and before
  // jpeg_start_decompress, which uses it.
  cinfo->out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(cinfo);
  if (cinfo->output_components != 4 || cinfo->output_width != cinfo->image_width ||
      cinfo->output_height != cinfo->image_height) {
    errors->Error = PictureError::Corrupt;
    std::snprintf(errors->Message, sizeof(errors->Message), "unexpected JPEG output layout");
    return false;
  }
  const std::size_t stride = static_cast<std::size_t>(cinfo->output_width) * 4;
  out->Width = static_cast<int>(cinfo->output_width);
  out->Height = static_cast<int>(cinfo->output_height);
  out->Rgba.resize(stride * cinfo->output_height);
  report->PixelsAllocated = true;
  // libjpeg advances output_scanline with each row it delivers, so it serves as both loop counter
  // and row index.
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = out->Rgba.data() + stride * cinfo->output_scanline;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) {
      errors->Error = PictureError::Truncated;
      std::snprintf(errors->Message, sizeof(errors->Message), "JPEG data ends early");
      return false;
    }
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

std::optional<Picture> DecodeJpeg(std::string_view bytes, const PictureLimits& limits, PictureDecodeReport& report) {
  if (!JpegLooksComplete(bytes)) {
    Fail(report, PictureError::Truncated, "JPEG data ends before the end-of-image marker");
    return std::nullopt;
  }
  // Zeroed so that jpeg_destroy_decompress has no stray pointers to follow if creation itself
  // jumps out.
  jpeg_decompress_struct cinfo{};
  JpegErrorManager errors{};
  cinfo.err = jpeg_std_error(&errors.Pub);
  errors.Pub.error_exit = JpegErrorExit;
  errors.Pub.emit_message = JpegEmitMessage;
  JpegProgress progress{};
  progress.Pub.progress_monitor = JpegProgressMonitor;
  progress.MaxScans = limits.MaxJpegScans;
  cinfo.progress = &progress.Pub;
  Picture picture;
  const bool ok = ReadJpeg(&cinfo, &errors, bytes, &limits, &report, &picture);
  jpeg_destroy_decompress(&cinfo);
  if (!ok) {
    if (report.Error == PictureError::None)
      Fail(report, errors.Error, errors.Message[0] ? errors.Message : "JPEG error");
    return std::nullopt;
  }
  return picture;
}

// ---- PNG encoding ----------------------------------------------------------------------------

struct PngWriteContext {
  std::string* Out = nullptr;
  std::string Message;
};

[[noreturn]] void PngWriteError(png_structp png, png_const_charp message) {
  auto* ctx = static_cast<PngWriteContext*>(png_get_error_ptr(png));
  ctx->Message = message ? message : "PNG error";
  png_longjmp(png, 1);
}

void PngWriteWarning(png_structp, png_const_charp) {}

void PngWriteData(png_structp png, png_bytep data, png_size_t length) {
  auto* ctx = static_cast<PngWriteContext*>(png_get_io_ptr(png));
  ctx->Out->append(reinterpret_cast<const char*>(data), length);
}

// Nothing to flush: the data is already in the string.
void PngFlush(png_structp) {}

bool WritePng(png_structp png, png_infop info, const Picture* picture, PngWriteContext* ctx,
              std::vector<png_bytep>* rows) {
  // The row table comes from the caller so that its memory is released even when libpng jumps back
  // here.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, ctx, PngWriteData, PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture->Width), static_cast<png_uint_32>(picture->Height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  rows->resize(static_cast<std::size_t>(picture->Height));
  const std::size_t stride = static_cast<std::size_t>(picture->Width) * 4;
  for (std::size_t y = 0; y < rows->size(); ++y)
    (*rows)[y] = const_cast<png_bytep>(picture->Rgba.data() + y * stride);  // libpng does not write through it
  // libpng keeps only the pointer, so rows has to stay unchanged until png_write_png is done.
  png_set_rows(png, info, rows->data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

}  // namespace

const char* PictureErrorName(PictureError error) {
  switch (error) {
    case PictureError::None:
      return "none";
    case PictureError::Empty:
      return "empty";
    case PictureError::UnknownFormat:
      return "unknown format";
    case PictureError::TooLarge:
      return "too large";
    case PictureError::Truncated:
      return "truncated";
    case PictureError::Corrupt:
      return "corrupt";
  }
  return "unknown";
}

std::optional<Picture> DecodePicture(std::string_view bytes, const PictureLimits& limits, PictureDecodeReport* report) {
  PictureDecodeReport local;
  PictureDecodeReport& r = report ? *report : local;
  // Clears what an earlier decode left in the caller's report, since the decoders add a cause only
  // where none is set.
  r = PictureDecodeReport{};
  if (bytes.empty()) {
    Fail(r, PictureError::Empty, "no picture data");
    return std::nullopt;
  }
  if (bytes.size() > limits.MaxInputBytes) {
    Fail(r, PictureError::TooLarge, "picture data of " + std::to_string(bytes.size()) + " bytes is over the limit");
    return std::nullopt;
  }
  if (IsPng(bytes)) return DecodePng(bytes, limits, r);
  if (IsJpeg(bytes)) return DecodeJpeg(bytes, limits, r);
  Fail(r, PictureError::UnknownFormat, "neither PNG nor JPEG");
  return std::nullopt;
}

std::optional<std::string> EncodePng(const Picture& picture, std::string* error) {
  // WritePng reads Height rows of Width * 4 bytes with no checks of its own, so a 2 x 3 picture
  // must hold exactly 24 bytes.
  if (picture.Width <= 0 || picture.Height <= 0 ||
      picture.Rgba.size() != static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height) * 4) {
    if (error) *error = "picture is empty or its pixels do not match its size";
    return std::nullopt;
  }
  std::string out;
  PngWriteContext ctx;
  ctx.Out = &out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &ctx, PngWriteError, PngWriteWarning);
  if (!png) {
    if (error) *error = "cannot start the PNG encoder";
    return std::nullopt;
  }
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  const bool ok = info && WritePng(png, info, &picture, &ctx, &rows);
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (!ok) {
    if (error) *error = ctx.Message.empty() ? "PNG encoding failed" : ctx.Message;
    return std::nullopt;
  }
  return out;
}

}  // namespace engine
