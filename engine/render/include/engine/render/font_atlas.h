#pragma once
// FontAtlas: TrueType fonts rasterised on demand (stb_truetype) into one 8-bit coverage atlas
// that the renderer uploads as a texture. Latin text comes from DejaVu Sans (regular and bold);
// any character DejaVu lacks (Chinese, Japanese, Korean) falls back to WenQuanYi Micro Hei.
// Glyphs are cached per font, character and whole pixel size. Main thread only.
//
// The atlas keeps a small white square at its origin, so plain rectangles and text can share one
// texture (and one draw call).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class FontStyle : std::uint8_t { Regular = 0, Bold = 1 };

struct GlyphInfo {
  // In the atlas, pixels.
  int AtlasX = 0, AtlasY = 0, Width = 0, Height = 0;
  // From the pen position on the baseline to the bitmap's top-left corner, pixels (y down).
  float OffsetX = 0.0f, OffsetY = 0.0f;
  float Advance = 0.0f;
  bool Valid = false;
};

struct FontMetrics {
  float Ascent = 0.0f;   // above the baseline, pixels
  float Descent = 0.0f;  // below the baseline, pixels (positive)
  float LineHeight = 0.0f;
};

class FontAtlas {
public:
  static constexpr int AtlasSize = 2048;

  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Loads the Latin fonts from the assets' fonts/ folder (the build copies them there). The CJK
  // font is loaded the first time a character needs it. False (and a log line) when no font
  // could be read; text then measures as empty and draws nothing.
  bool LoadSystemFonts();
  bool HasFonts() const;

  FontMetrics Metrics(float pixelSize, FontStyle style = FontStyle::Regular) const;
  // The glyph of a character at a pixel size, rasterised into the atlas if new. A character no
  // font has gives the fallback box of the Latin font.
  const GlyphInfo& Glyph(char32_t codepoint, float pixelSize, FontStyle style = FontStyle::Regular);
  // Whether some font (loading the CJK one if needed) has a real glyph for the character.
  bool HasGlyph(char32_t codepoint);
  float Kerning(char32_t left, char32_t right, float pixelSize, FontStyle style = FontStyle::Regular) const;

  // The atlas pixels (AtlasSize x AtlasSize coverage bytes) and the rows changed since the last
  // MarkUploaded; the renderer uploads them.
  const std::vector<std::uint8_t>& Pixels() const { return m_Pixels; }
  bool IsDirty() const { return m_DirtyMaxY > m_DirtyMinY; }
  int DirtyMinY() const { return m_DirtyMinY; }
  int DirtyMaxY() const { return m_DirtyMaxY; }
  void MarkUploaded();
  std::uint64_t Generation() const { return m_Generation; }  // bumps when the atlas is wiped
  // The white square's centre in atlas UV.
  glm::vec2 WhiteUv() const;

  // Starts a frame: a full atlas is wiped here (never in the middle of a frame's drawing).
  void BeginFrame();

  struct Font;  // one loaded font file (defined in the source)

private:
  struct Key {
    std::uint32_t Codepoint;
    std::uint16_t Size;
    std::uint8_t Style;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::uint64_t>()((static_cast<std::uint64_t>(k.Codepoint) << 24) ^
                                        (static_cast<std::uint64_t>(k.Size) << 8) ^ k.Style);
    }
  };

  Font* LatinFont(FontStyle style) const;
  Font* FontFor(char32_t codepoint, FontStyle style);
  bool LoadCjk();
  bool Pack(int w, int h, int& x, int& y);
  void Wipe();

  std::vector<std::unique_ptr<Font>> m_Fonts;  // [0] regular, [1] bold (may be null), [2] CJK
  bool m_CjkTried = false;
  std::unordered_map<Key, GlyphInfo, KeyHash> m_Glyphs;
  std::vector<std::uint8_t> m_Pixels;
  int m_ShelfX = 0, m_ShelfY = 0, m_ShelfHeight = 0;
  int m_DirtyMinY = 0, m_DirtyMaxY = 0;
  bool m_Full = false;
  std::uint64_t m_Generation = 1;
  GlyphInfo m_Empty;
};

// Decodes one UTF-8 character at text[i] and advances i; malformed bytes give U+FFFD.
char32_t DecodeUtf8(std::string_view text, std::size_t& i);

}  // namespace engine
