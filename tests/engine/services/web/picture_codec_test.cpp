/*
 * Checks that PNG and JPEG bytes decode to RGBA, that PNG encoding round-trips, and that
 * oversized, damaged or foreign input is refused with the right error. Fixtures are made by
 * calling libpng and libjpeg directly, so the decoder is not tested against its own encoder alone;
 * headers with absurd sizes are assembled by hand from chunks. The refusal tests read the decode
 * report to learn why a picture was rejected and how much memory had been used by then. MD5
 * digests are checked at the end.
 */
#include "engine/services/picture_codec.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "engine/services/md5.h"

namespace {

using engine::DecodePicture;
using engine::EncodePng;
using engine::Picture;
using engine::PictureDecodeReport;
using engine::PictureError;

// ---- fixtures written with the libraries directly ---------------------------------------------

struct PngSpec {
  int Width = 2;
  int Height = 2;
  int ColorType = PNG_COLOR_TYPE_RGB;
  int BitDepth = 8;
  int Interlace = PNG_INTERLACE_NONE;
  std::vector<std::uint8_t> Pixels;  // rows as the colour type lays them out
  std::vector<png_color> Palette;
  std::vector<png_byte> Transparency;  // tRNS for palette entries
  std::string HugeText;                // written as one compressed zTXt chunk before the pixels
};

// Called by libpng for each piece of output; the io pointer is the string handed to
// png_set_write_fn.
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

std::string WritePngFile(const PngSpec& spec) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, so cleanup for the whole function sits
  // here. The caller then gets an empty string along with the recorded test failure.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "fixture PNG could not be written";
    return {};
  }
  png_set_write_fn(png, &out, AppendPng, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(spec.Width), static_cast<png_uint_32>(spec.Height), spec.BitDepth,
               spec.ColorType, spec.Interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!spec.Palette.empty()) png_set_PLTE(png, info, spec.Palette.data(), static_cast<int>(spec.Palette.size()));
  if (!spec.Transparency.empty())
    png_set_tRNS(png, info, spec.Transparency.data(), static_cast<int>(spec.Transparency.size()), nullptr);
  png_text text{};
  // A std::string supplies the writable characters that png_text's non-const key pointer asks for.
  std::string key = "Comment";
  if (!spec.HugeText.empty()) {
    text.compression = PNG_TEXT_COMPRESSION_zTXt;
    text.key = key.data();
    text.text = const_cast<char*>(spec.HugeText.c_str());
    text.text_length = spec.HugeText.size();
    png_set_text(png, info, &text, 1);
  }
  // Palette, transparency and text must be set before this call, which writes them ahead of the
  // pixels.
  png_write_info(png, info);
  // Dividing the bytes by the rows gives the row length for any colour type: a 2 x 2 RGB picture
  // has 12 bytes, so 6 per row. Pixels must therefore hold complete rows.
  const std::size_t stride = spec.Pixels.size() / static_cast<std::size_t>(spec.Height);
  std::vector<png_bytep> rows;
  for (int y = 0; y < spec.Height; ++y)
    rows.push_back(const_cast<png_bytep>(spec.Pixels.data() + static_cast<std::size_t>(y) * stride));
  // Taking the whole image at once lets libpng make the Adam7 passes itself when the picture is
  // interlaced.
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

void AppendJpeg(std::string& out, const unsigned char* data, unsigned long size) {
  out.append(reinterpret_cast<const char*>(data), size);
}

// A solid-colour RGB JPEG.
std::string WriteJpegFile(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, bool progressive) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Starting from a null buffer makes libjpeg allocate the output with malloc and enlarge it as
  // needed; the caller has to free it.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  // Has to follow the defaults, which it modifies, and precede the start of compression.
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  for (int x = 0; x < width; ++x) {
    row[static_cast<std::size_t>(x) * 3] = r;
    row[static_cast<std::size_t>(x) * 3 + 1] = g;
    row[static_cast<std::size_t>(x) * 3 + 2] = b;
  }
  // jpeg_write_scanlines advances next_scanline. The same row serves each time because the picture
  // has one colour.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&cinfo, &p, 1);
  }
  // Finishing flushes the last bytes and sets the final buffer and size, so the output is copied
  // only after it.
  jpeg_finish_compress(&cinfo);
  std::string out;
  AppendJpeg(out, buffer, size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

// The checksum that PNG puts after each chunk, computed bit by bit without a table.
std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the polynomial
    // is applied only when the bit shifted out was 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

// Most significant byte first, as PNG stores its integers: 3000 becomes 00 00 0B B8.
void PutBigEndian32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The length counts the data alone, whereas the checksum covers the type and the data. A wrong
// checksum would let the decoder reject the file for another reason than the one under test.
std::string Chunk(const std::string& type, const std::string& data) {
  std::string out;
  PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  out += type + data;
  PutBigEndian32(out, Crc32(type + data));
  return out;
}

// A few dozen bytes that claim a width x height RGBA picture.
std::string PngClaiming(std::uint32_t width, std::uint32_t height) {
  std::string ihdr;
  PutBigEndian32(ihdr, width);
  PutBigEndian32(ihdr, height);
  // The length is passed because the literal contains zero bytes, at which a plain C string would
  // end.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  const std::string idat("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9);  // zlib of one zero byte
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", idat) + Chunk("IEND", "");
}

// ---- decoding ----------------------------------------------------------------------------------

struct PngCase {
  const char* Name;
  PngSpec Spec;
  std::vector<std::uint8_t> Rgba;  // expected, worked out from the format's rules
};

TEST(PictureCodec, PngLayoutsBecomeRgba) {
  std::vector<PngCase> cases;
  {
    PngCase c{"grey 8", {}, {}};
    c.Spec.ColorType = PNG_COLOR_TYPE_GRAY;
    c.Spec.Pixels = {0, 64, 128, 255};
    c.Rgba = {0, 0, 0, 255, 64, 64, 64, 255, 128, 128, 128, 255, 255, 255, 255, 255};
    cases.push_back(c);
  }
  {
    PngCase c{"grey with alpha", {}, {}};
    c.Spec.ColorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    c.Spec.Pixels = {10, 0, 20, 100, 30, 200, 40, 255};
    c.Rgba = {10, 10, 10, 0, 20, 20, 20, 100, 30, 30, 30, 200, 40, 40, 40, 255};
    cases.push_back(c);
  }
  {
    PngCase c{"RGB 16 bits keeps the high byte", {}, {}};
    c.Spec.BitDepth = 16;
    c.Spec.Width = 1;
    c.Spec.Height = 2;
    // Each sample is two bytes, high byte first, so 0x1234 becomes 0x12. Six bytes make one pixel
    // and the missing alpha becomes 255.
    c.Spec.Pixels = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00};
    c.Rgba = {0x12, 0x56, 0x9A, 255, 0xFF, 0x00, 0x80, 255};
    cases.push_back(c);
  }
  {
    PngCase c{"palette with transparency", {}, {}};
    c.Spec.ColorType = PNG_COLOR_TYPE_PALETTE;
    c.Spec.Palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Covers two of the three palette entries; an entry without a value is opaque, so index 2
    // decodes with alpha 255.
    c.Spec.Transparency = {0, 128};
    c.Spec.Pixels = {0, 1, 2, 1};
    c.Rgba = {255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255, 0, 255, 0, 128};
    cases.push_back(c);
  }
  {
    PngCase c{"interlaced RGBA", {}, {}};
    c.Spec.ColorType = PNG_COLOR_TYPE_RGB_ALPHA;
    c.Spec.Interlace = PNG_INTERLACE_ADAM7;
    c.Spec.Width = 3;
    c.Spec.Height = 3;
    // Every pixel differs, so one put in the wrong place by an interlace pass would show. Pixel 8
    // is 160, 161, 162 with alpha 95.
    for (int i = 0; i < 9; ++i) {
      const auto v = static_cast<std::uint8_t>(i * 20);
      c.Spec.Pixels.insert(c.Spec.Pixels.end(), {v, static_cast<std::uint8_t>(v + 1), static_cast<std::uint8_t>(v + 2),
                                                 static_cast<std::uint8_t>(255 - v)});
    }
    c.Rgba = c.Spec.Pixels;
    cases.push_back(c);
  }
  for (const PngCase& c : cases) {
    PictureDecodeReport report;
    std::optional<Picture> picture = DecodePicture(WritePngFile(c.Spec), {}, &report);
    ASSERT_TRUE(picture) << c.Name << ": " << report.Message;
    EXPECT_EQ(picture->Width, c.Spec.Width) << c.Name;
    EXPECT_EQ(picture->Height, c.Spec.Height) << c.Name;
    EXPECT_EQ(picture->Rgba, c.Rgba) << c.Name;
  }
}

TEST(PictureCodec, EncodedPngDecodesToTheSamePixels) {
  Picture picture;
  picture.Width = 5;
  picture.Height = 3;
  // The values wrap at 256, for example 37 * 7 = 259 becomes 3. Alpha varies too, so multiplying
  // colours by alpha or dropping it would change the result.
  for (int i = 0; i < 15 * 4; ++i) picture.Rgba.push_back(static_cast<std::uint8_t>(i * 7));
  std::optional<std::string> png = EncodePng(picture);
  ASSERT_TRUE(png);
  std::optional<Picture> back = DecodePicture(*png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Width, 5);
  EXPECT_EQ(back->Height, 3);
  EXPECT_EQ(back->Rgba, picture.Rgba);

  Picture broken = picture;
  // Leaves 59 bytes where 5 x 3 x 4 = 60 are needed; the encoder has to notice the mismatch before
  // it reads rows.
  broken.Rgba.pop_back();
  std::string error;
  EXPECT_FALSE(EncodePng(broken, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(EncodePng(Picture{}));
}

TEST(PictureCodec, JpegDecodesBaselineAndProgressive) {
  for (bool progressive : {false, true}) {
    std::optional<Picture> picture = DecodePicture(WriteJpegFile(16, 8, 200, 40, 90, progressive));
    ASSERT_TRUE(picture) << progressive;
    EXPECT_EQ(picture->Width, 16);
    EXPECT_EQ(picture->Height, 8);
    for (std::size_t i = 0; i < picture->Rgba.size(); i += 4) {
      // JPEG is lossy even for one flat colour, hence the tolerance of 4. It carries no alpha, so
      // that channel must be exactly 255.
      EXPECT_NEAR(picture->Rgba[i], 200, 4);
      EXPECT_NEAR(picture->Rgba[i + 1], 40, 4);
      EXPECT_NEAR(picture->Rgba[i + 2], 90, 4);
      EXPECT_EQ(picture->Rgba[i + 3], 255);
    }
  }
}

// ---- refusals ----------------------------------------------------------------------------------

struct Refusal {
  const char* Name;
  std::string Bytes;
  PictureError Error;
};

// Every case must fail while the report still shows no pixel buffer and less than 1 MiB used by
// the library. That includes the two cut JPEGs, which are small but must also be refused before
// pixels are allocated.
TEST(PictureCodec, BombsAreRefusedBeforeAnyPixelMemory) {
  std::vector<Refusal> cases;
  cases.push_back({"PNG claiming 100000 x 100000", PngClaiming(100000, 100000), PictureError::TooLarge});
  cases.push_back({"PNG wider than the limit", PngClaiming(100000, 1), PictureError::TooLarge});
  cases.push_back({"PNG within each side but over the pixel count", PngClaiming(3000, 3000), PictureError::TooLarge});
  {
    PngSpec bomb;
    bomb.Width = 1;
    bomb.Height = 1;
    bomb.Pixels = {1, 2, 3};
    bomb.HugeText = std::string(32u << 20, 'A');  // 32 MB of text, a few tens of kilobytes compressed
    std::string bytes = WritePngFile(bomb);
    // Confirms that the file itself stays under 204800 bytes, so TooLarge has to come from the
    // expanding text and not from the input size.
    ASSERT_LT(bytes.size(), 200u << 10);
    cases.push_back({"PNG with a compressed-text bomb", bytes, PictureError::TooLarge});
  }
  {
    std::string jpeg = WriteJpegFile(32, 32, 1, 2, 3, false);
    cases.push_back({"JPEG cut in half", jpeg.substr(0, jpeg.size() / 2), PictureError::Truncated});
    cases.push_back({"JPEG cut inside its header", jpeg.substr(0, 40), PictureError::Truncated});
    // Patch the frame header to claim 60000 x 60000.
    std::size_t sof = jpeg.find("\xFF\xC0");
    // The frame header begins with this marker in a baseline file, which is why the fixture is not
    // progressive. Two length bytes and one precision byte follow, so height is at offsets 5 and 6
    // and width at 7 and 8; 0xEA60 is 60000.
    ASSERT_NE(sof, std::string::npos);
    std::string huge = jpeg;
    huge[sof + 5] = static_cast<char>(0xEA);
    huge[sof + 6] = 0x60;
    huge[sof + 7] = static_cast<char>(0xEA);
    huge[sof + 8] = 0x60;
    cases.push_back({"JPEG claiming 60000 x 60000", huge, PictureError::TooLarge});
  }
  for (const Refusal& c : cases) {
    PictureDecodeReport report;
    EXPECT_FALSE(DecodePicture(c.Bytes, {}, &report)) << c.Name;
    EXPECT_EQ(report.Error, c.Error) << c.Name << ": " << report.Message;
    EXPECT_FALSE(report.PixelsAllocated) << c.Name;
    EXPECT_LT(report.PeakLibraryBytes, 1u << 20) << c.Name;
    EXPECT_FALSE(report.Message.empty()) << c.Name;
  }
}

// The claimed size is reported even though the picture is refused, so a caller can say what was
// wrong.
TEST(PictureCodec, HeaderClaimIsReported) {
  PictureDecodeReport report;
  DecodePicture(PngClaiming(100000, 100000), {}, &report);
  EXPECT_EQ(report.HeaderWidth, 100000);
  EXPECT_EQ(report.HeaderHeight, 100000);
}

TEST(PictureCodec, TruncatedPngIsRefused) {
  PngSpec spec;
  spec.Width = 64;
  spec.Height = 64;
  // Consecutive rows of 192 bytes differ because the pattern repeats after 251: index 9 gives 279
  // % 251 = 28.
  for (int i = 0; i < 64 * 64 * 3; ++i) spec.Pixels.push_back(static_cast<std::uint8_t>(i * 31 % 251));
  std::string png = WritePngFile(spec);
  PictureDecodeReport report;
  EXPECT_FALSE(DecodePicture(png.substr(0, png.size() * 2 / 3), {}, &report));
  EXPECT_EQ(report.Error, PictureError::Truncated) << report.Message;
}

TEST(PictureCodec, WhatIsNoPictureIsRefused) {
  // Each input fails at a different stage: no bytes, no known signature, a signature with nothing
  // behind it, and 17 MiB that is over the input limit whatever it starts with. The explicit
  // lengths keep the literals independent of a terminating zero.
  const std::vector<Refusal> cases = {
      {"nothing", "", PictureError::Empty},
      {"an HTML page", "<html><body>Log in to the network</body></html>", PictureError::UnknownFormat},
      {"a PNG signature alone", std::string("\x89PNG\r\n\x1a\n", 8), PictureError::Truncated},
      {"more bytes than allowed", std::string("\xFF\xD8\xFF", 3) + std::string(17u << 20, '\0'),
       PictureError::TooLarge},
  };
  for (const Refusal& c : cases) {
    PictureDecodeReport report;
    EXPECT_FALSE(DecodePicture(c.Bytes, {}, &report)) << c.Name;
    EXPECT_EQ(report.Error, c.Error) << c.Name << ": " << report.Message;
  }
}

TEST(Md5, DigestsOfKnownTexts) {
  // RFC 1321's test suite, and UTF-8 text.
  EXPECT_EQ(engine::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(engine::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(engine::Md5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
  // The digest covers bytes, not characters, so this holds as long as the literal is compiled as
  // UTF-8.
  EXPECT_EQ(engine::Md5Hex("北京"), "692e92669c0ca340eff4fdcef32896ee");
}

}  // namespace
