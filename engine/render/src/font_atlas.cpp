/*
 * Rasterises characters on demand into one single-channel sheet and remembers where each went.
 * Glyph looks in the cache, picks a font through FontFor, finds room with Pack, draws the bitmap
 * and widens the range of dirty rows that MarkUploaded later empties. When the sheet runs out of
 * room, m_Full is set and the next BeginFrame wipes everything. Call BeginFrame before the frame's
 * first Glyph, since a wipe voids the positions handed out earlier.
 */
#include "engine/render/font_atlas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/services/assets.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace engine {

struct FontAtlas::Font {
  // Info points into these bytes, so they must live as long as it does and not change.
  std::string Bytes;
  stbtt_fontinfo Info{};
  float Ascent = 0, Descent = 0, LineGap = 0;  // font units
};

namespace {

constexpr int WhiteSize = 4;
constexpr int Padding = 1;
constexpr const char* LatinRegular = "DejaVuSans.ttf";
constexpr const char* LatinBold = "DejaVuSans-Bold.ttf";
constexpr const char* CjkFile = "wqy-microhei.ttc";

// Rounds to whole pixels, 1 to 512, so 23.6 and 24 share one cached glyph. Glyph, Metrics and
// Kerning all go through it, which keeps their scales equal.
std::uint16_t SizeKey(float pixelSize) {
  return static_cast<std::uint16_t>(std::clamp(static_cast<int>(std::lround(pixelSize)), 1, 512));
}

}  // namespace

// Reads the character at i, which must be inside the text, and moves i on by at least one byte, so
// a loop over bad text still ends. The bytes C3 A9 give 3, then (3 << 6) | 0x29 = 0xE9. Malformed
// input yields U+FFFD.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int extra = 0;
  char32_t cp = 0;
  if ((c & 0xe0) == 0xc0) {
    extra = 1;
    cp = c & 0x1fu;
  } else if ((c & 0xf0) == 0xe0) {
    extra = 2;
    cp = c & 0x0fu;
  } else if ((c & 0xf8) == 0xf0) {
    extra = 3;
    cp = c & 0x07u;
  } else {
    ++i;
    return 0xfffd;
  }
  if (i + static_cast<std::size_t>(extra) >= text.size()) {
    i = text.size();
    return 0xfffd;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char cc = byte(i + static_cast<std::size_t>(k));
    if ((cc & 0xc0) != 0x80) {
      // Stops on the offending byte without consuming it, as it may begin a character of its own.
      i += static_cast<std::size_t>(k);
      return 0xfffd;
    }
    cp = (cp << 6) | (cc & 0x3fu);
  }
  i += static_cast<std::size_t>(extra) + 1;
  if (cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0xfffd;
  return cp;
}

FontAtlas::FontAtlas() : m_Pixels(static_cast<std::size_t>(AtlasSize) * AtlasSize, 0) {
  // Slot 0 is Latin regular, 1 Latin bold, 2 CJK.
  m_Fonts.resize(3);
  Wipe();
}

// Defined here because Font is a complete type only in this source.
FontAtlas::~FontAtlas() = default;

namespace {

// The fonts travel with the game's assets, under fonts/.
std::unique_ptr<FontAtlas::Font> LoadFontFile(const char* file) {
  const std::string name = std::string("fonts/") + file;
  std::string error;
  std::optional<std::string> bytes = ReadAsset(name, 64u << 20, &error);
  if (!bytes) {
    Log::Line("Font not read: ", error);
    return nullptr;
  }
  auto font = std::make_unique<FontAtlas::Font>();
  font->Bytes = std::move(*bytes);
  // Taken after the move into font->Bytes, as moving a string may change where its data lies.
  const auto* data = reinterpret_cast<const unsigned char*>(font->Bytes.data());
  // Index 0 is the first face of a collection (.ttc) and the sole face of a plain .ttf.
  const int offset = stbtt_GetFontOffsetForIndex(data, 0);
  if (offset < 0 || !stbtt_InitFont(&font->Info, data, offset)) {
    Log::Line("Font ", AssetLocation(name), " could not be read");
    return nullptr;
  }
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font->Info, &ascent, &descent, &gap);
  font->Ascent = static_cast<float>(ascent);
  font->Descent = static_cast<float>(descent);
  font->LineGap = static_cast<float>(gap);
  return font;
}

}  // namespace

// Only the regular face decides the result; without the bold one, LatinFont falls back to regular.
bool FontAtlas::LoadSystemFonts() {
  if (!m_Fonts[0]) m_Fonts[0] = LoadFontFile(LatinRegular);
  if (!m_Fonts[1]) m_Fonts[1] = LoadFontFile(LatinBold);
  if (!m_Fonts[0]) {
    Log::Line("No Latin font found (", LatinRegular, "); text will not be drawn");
    return false;
  }
  return true;
}

bool FontAtlas::HasFonts() const { return m_Fonts[0] != nullptr; }

bool FontAtlas::LoadCjk() {
  if (m_CjkTried) return m_Fonts[2] != nullptr;
  // Set before loading, so a missing file is tried and logged once, not for each character.
  m_CjkTried = true;
  m_Fonts[2] = LoadFontFile(CjkFile);
  if (!m_Fonts[2]) Log::Line("No CJK font found (", CjkFile, "); Chinese text shows as boxes");
  return m_Fonts[2] != nullptr;
}

FontAtlas::Font* FontAtlas::LatinFont(FontStyle style) const {
  if (style == FontStyle::Bold && m_Fonts[1]) return m_Fonts[1].get();
  return m_Fonts[0].get();
}

// Latin comes first, and the CJK file is read only when a character from U+2E80 up is missing
// there. Glyph index 0 means the font lacks the character.
FontAtlas::Font* FontAtlas::FontFor(char32_t codepoint, FontStyle style) {
  Font* latin = LatinFont(style);
  if (!latin) return nullptr;
  if (stbtt_FindGlyphIndex(&latin->Info, static_cast<int>(codepoint)) != 0) return latin;
  if (codepoint >= 0x2e80 && LoadCjk() && stbtt_FindGlyphIndex(&m_Fonts[2]->Info, static_cast<int>(codepoint)) != 0)
    return m_Fonts[2].get();
  return latin;  // its missing-glyph box
}

bool FontAtlas::HasGlyph(char32_t codepoint) {
  Font* font = FontFor(codepoint, FontStyle::Regular);
  // Checked again because FontFor also returns the Latin font for characters nobody has.
  return font && stbtt_FindGlyphIndex(&font->Info, static_cast<int>(codepoint)) != 0;
}

FontMetrics FontAtlas::Metrics(float pixelSize, FontStyle style) const {
  const Font* font = LatinFont(style);
  if (!font) return {};
  const float scale = stbtt_ScaleForPixelHeight(&font->Info, static_cast<float>(SizeKey(pixelSize)));
  FontMetrics m;
  m.Ascent = font->Ascent * scale;
  // stb_truetype gives the descent as a negative number below the baseline. With an ascent of
  // 1900, a descent of -500 and no gap, size 24 scales by 24 / 2400 = 0.01: ascent 19, descent 5,
  // line height 24.
  m.Descent = -font->Descent * scale;
  m.LineHeight = (font->Ascent - font->Descent + font->LineGap) * scale;
  return m;
}

float FontAtlas::Kerning(char32_t left, char32_t right, float pixelSize, FontStyle style) const {
  const Font* font = LatinFont(style);
  if (!font || left > 0x2e7f || right > 0x2e7f) return 0.0f;
  const float scale = stbtt_ScaleForPixelHeight(&font->Info, static_cast<float>(SizeKey(pixelSize)));
  return static_cast<float>(
             stbtt_GetCodepointKernAdvance(&font->Info, static_cast<int>(left), static_cast<int>(right))) *
         scale;
}

// Empties the sheet but for a white block in the corner, which plain shapes sample. Packing
// resumes just right of it, all rows become dirty, and the new generation number marks older
// positions as void.
void FontAtlas::Wipe() {
  std::fill(m_Pixels.begin(), m_Pixels.end(), std::uint8_t{0});
  for (int y = 0; y < WhiteSize; ++y)
    for (int x = 0; x < WhiteSize; ++x)
      m_Pixels[static_cast<std::size_t>(y) * AtlasSize + static_cast<std::size_t>(x)] = 255;
  m_Glyphs.clear();
  m_ShelfX = WhiteSize + Padding;
  m_ShelfY = 0;
  m_ShelfHeight = WhiteSize + Padding;
  m_DirtyMinY = 0;
  m_DirtyMaxY = AtlasSize;
  m_Full = false;
  ++m_Generation;
}

glm::vec2 FontAtlas::WhiteUv() const {
  // The block's centre, two texels in, so that filtering between neighbouring texels still reads
  // pure white.
  const float c = static_cast<float>(WhiteSize) * 0.5f / static_cast<float>(AtlasSize);
  return {c, c};
}

void FontAtlas::BeginFrame() {
  if (m_Full) Wipe();
}

void FontAtlas::MarkUploaded() {
  m_DirtyMinY = 0;
  m_DirtyMaxY = 0;
}

// Fills shelves from left to right, each as tall as its tallest glyph plus padding. After a wipe,
// a 10 x 14 glyph lands at (5, 0); the next starts at x = 16 on a shelf now 15 high.
bool FontAtlas::Pack(int w, int h, int& x, int& y) {
  if (w + Padding > AtlasSize || h + Padding > AtlasSize) return false;
  if (m_ShelfX + w + Padding > AtlasSize) {
    m_ShelfY += m_ShelfHeight;
    m_ShelfX = 0;
    m_ShelfHeight = 0;
  }
  if (m_ShelfY + h + Padding > AtlasSize) return false;
  x = m_ShelfX;
  y = m_ShelfY;
  m_ShelfX += w + Padding;
  m_ShelfHeight = std::max(m_ShelfHeight, h + Padding);
  return true;
}

const GlyphInfo& FontAtlas::Glyph(char32_t codepoint, float pixelSize, FontStyle style) {
  const Key key{static_cast<std::uint32_t>(codepoint), SizeKey(pixelSize), static_cast<std::uint8_t>(style)};
  if (auto it = m_Glyphs.find(key); it != m_Glyphs.end()) return it->second;
  Font* font = FontFor(codepoint, style);
  if (!font) return m_Empty;

  const float scale = stbtt_ScaleForPixelHeight(&font->Info, static_cast<float>(key.Size));
  const int glyph = stbtt_FindGlyphIndex(&font->Info, static_cast<int>(codepoint));
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&font->Info, glyph, &advance, &bearing);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&font->Info, glyph, scale, scale, &x0, &y0, &x1, &y1);

  GlyphInfo info;
  info.Advance = static_cast<float>(advance) * scale;
  info.Width = x1 - x0;
  info.Height = y1 - y0;
  info.OffsetX = static_cast<float>(x0);
  info.OffsetY = static_cast<float>(y0);
  info.Valid = true;
  if (info.Width > 0 && info.Height > 0) {
    int ax = 0, ay = 0;
    if (!Pack(info.Width, info.Height, ax, ay)) {
      // Full: this frame draws the character as empty space; the atlas is wiped next frame.
      m_Full = true;
      m_Empty = info;
      // The advance stays, so the text keeps its layout. The result is not cached, so the
      // character is tried again later; m_Empty is shared, and the next failure overwrites it.
      m_Empty.Width = m_Empty.Height = 0;
      return m_Empty;
    }
    info.AtlasX = ax;
    info.AtlasY = ay;
    stbtt_MakeGlyphBitmap(&font->Info,
                          &m_Pixels[static_cast<std::size_t>(ay) * AtlasSize + static_cast<std::size_t>(ax)],
                          info.Width, info.Height, AtlasSize, scale, scale, glyph);
    // An empty range starts afresh: a 14-row glyph at row 40 marks rows 40 to 54, where merging
    // with the 0 left by MarkUploaded would mark 0 to 54.
    if (m_DirtyMaxY <= m_DirtyMinY) {
      m_DirtyMinY = ay;
      m_DirtyMaxY = ay + info.Height;
    } else {
      m_DirtyMinY = std::min(m_DirtyMinY, ay);
      m_DirtyMaxY = std::max(m_DirtyMaxY, ay + info.Height);
    }
  } else {
    // Blank characters such as the space take no room but are cached for their advance.
    info.Width = info.Height = 0;
  }
  return m_Glyphs.emplace(key, info).first->second;
}

}  // namespace engine
