#pragma once
// The immediate-mode drawing API of the user interface. Each frame the widgets (and the F3
// overlay, the touch controls) add shapes to the renderer's UiDrawList; the renderer draws the
// list over the 3D scene at the screen's full resolution and empties it.
//
// Coordinates are screen pixels with the origin at the top-left corner, y down. Colours are
// sRGB with straight alpha. Later additions draw over earlier ones.
//
//   UiDrawList& ui = renderer.Ui();
//   ui.Rect({10, 10, 200, 24}, {0, 0, 0, 0.5f});
//   ui.Image({10, 40, 64, 64}, icon, glm::vec4(1), {.Method = FillMethod::Radial360, .Amount = 0.25f});
//   ui.Text({10, 10, 200, 24}, "-12m", {.Size = 20, .Align = TextAlign::Centre});

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/font_atlas.h"

namespace engine {

struct UiRect {
  float X = 0, Y = 0, Width = 0, Height = 0;
  float Right() const { return X + Width; }
  float Bottom() const { return Y + Height; }
  bool Contains(glm::vec2 p) const { return p.x >= X && p.y >= Y && p.x < Right() && p.y < Bottom(); }
};

// Images the interface draws (icons, pictures from the web, the touch-control symbols), kept as
// RGBA8 pixels; the renderer uploads each when it is new or changed. 0 is no image (plain colour).
using UiImageId = std::uint32_t;

struct UiImageData {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgba;  // Width * Height * 4, top row first
  std::uint64_t Revision = 0;
};

class UiImageRegistry {
public:
  UiImageId Add(int width, int height, std::vector<std::uint8_t> rgba);
  // False for an unknown id or pixel data of the wrong size.
  bool Update(UiImageId id, int width, int height, std::vector<std::uint8_t> rgba);
  void Remove(UiImageId id);
  const UiImageData* Find(UiImageId id) const;
  // Names for images the widgets ask for by sprite name ("ui/icon_lamp", a remote picture's key).
  // A name given again moves to the new image; removing an image forgets its names.
  void SetName(std::string name, UiImageId id);
  UiImageId FindByName(std::string_view name) const;
  const std::unordered_map<UiImageId, UiImageData>& All() const { return m_Images; }

private:
  std::unordered_map<UiImageId, UiImageData> m_Images;
  std::map<std::string, UiImageId, std::less<>> m_Names;
  UiImageId m_Next = 1;
  std::uint64_t m_Revision = 1;
};

// How much of an image shows (a countdown, a charge bar). Origins: Horizontal 0 left, 1 right;
// Vertical 0 bottom, 1 top; Radial360 0 bottom, 1 right, 2 top, 3 left.
enum class FillMethod : std::uint8_t { None, Horizontal, Vertical, Radial360 };

struct ImageFill {
  FillMethod Method = FillMethod::None;
  int Origin = 0;
  float Amount = 1.0f;  // 0..1
  bool Clockwise = true;
};

enum class TextAlign : std::uint8_t { Left, Centre, Right };
enum class TextVerticalAlign : std::uint8_t { Top, Middle, Bottom };

struct TextStyle {
  float Size = 24.0f;  // pixel height of the font
  glm::vec4 Colour{1.0f};
  TextAlign Align = TextAlign::Left;
  TextVerticalAlign VerticalAlign = TextVerticalAlign::Middle;
  FontStyle Style = FontStyle::Regular;
  bool Wrap = false;  // break lines at spaces (and between CJK characters) to fit the width
  float LineSpacing = 1.0f;
};

struct UiVertex {
  glm::vec2 Position;
  glm::vec2 Uv;
  std::uint32_t Colour;  // RGBA8, straight alpha
};

// One draw: a texture (0: the font atlas, which holds the white square; else an image), a clip
// rectangle in pixels, and a range of indices.
struct UiDrawCommand {
  UiImageId Texture = 0;
  UiRect Clip;
  std::uint32_t FirstIndex = 0;
  std::uint32_t IndexCount = 0;
};

class UiDrawList {
public:
  UiDrawList(FontAtlas& fonts, UiImageRegistry& images) : m_Fonts(&fonts), m_Images(&images) {}

  // The renderer starts each frame with the screen size; everything added is cleared.
  void Begin(int screenWidth, int screenHeight);
  glm::vec2 ScreenSize() const { return m_Screen; }

  void PushClip(UiRect rect);  // intersected with the current clip
  void PopClip();

  void Rect(UiRect rect, glm::vec4 colour);
  void RectOutline(UiRect rect, glm::vec4 colour, float thickness = 1.0f);
  // Corners of the given radius (0: square).
  void RoundedRect(UiRect rect, float radius, glm::vec4 colour);
  void Circle(glm::vec2 centre, float radius, glm::vec4 colour);
  void Ring(glm::vec2 centre, float radius, float thickness, glm::vec4 colour);
  void Line(glm::vec2 a, glm::vec2 b, float thickness, glm::vec4 colour);
  // uv: the part of the image (x0, y0, x1, y1 in 0..1, y down). An unknown image draws the tint.
  void Image(UiRect rect, UiImageId image, glm::vec4 tint = glm::vec4(1.0f), ImageFill fill = {},
             glm::vec4 uv = {0.0f, 0.0f, 1.0f, 1.0f});
  // Lays the text out in the box by the style; a box of zero width starts at (X, Y) without wrapping.
  void Text(UiRect box, std::string_view utf8, const TextStyle& style);
  // Width and height of the laid-out text (maxWidth 0: no wrapping).
  glm::vec2 MeasureText(std::string_view utf8, const TextStyle& style, float maxWidth = 0.0f);

  const std::vector<UiVertex>& Vertices() const { return m_Vertices; }
  const std::vector<std::uint32_t>& Indices() const { return m_Indices; }
  const std::vector<UiDrawCommand>& Commands() const { return m_Commands; }
  std::size_t TriangleCount() const { return m_Indices.size() / 3; }
  FontAtlas& Fonts() { return *m_Fonts; }
  UiImageRegistry& Images() { return *m_Images; }

private:
  struct TextLine {
    std::size_t Begin, End;  // byte range
    float Width;
  };
  void LayoutLines(std::string_view text, const TextStyle& style, float maxWidth, std::vector<TextLine>& out);
  float Advance(std::string_view text, std::size_t begin, std::size_t end, const TextStyle& style);
  // Starts or continues a command for the texture under the current clip.
  void Use(UiImageId texture);
  std::uint32_t Vertex(glm::vec2 p, glm::vec2 uv, std::uint32_t colour);
  void Quad(glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1, std::uint32_t colour);
  void Polygon(const std::vector<glm::vec2>& points, std::uint32_t colour, glm::vec2 uv);  // convex fan

  FontAtlas* m_Fonts;
  UiImageRegistry* m_Images;
  glm::vec2 m_Screen{1280.0f, 720.0f};
  std::vector<UiRect> m_Clips;
  std::vector<UiVertex> m_Vertices;
  std::vector<std::uint32_t> m_Indices;
  std::vector<UiDrawCommand> m_Commands;
};

}  // namespace engine
