/*
 * Keeps UI images by id and turns shapes, images and text into vertices, indices and draw
 * commands. Begin empties the list for a new frame; after that each visible shape calls Use to
 * pick the command for its texture and the current clip, then adds geometry, whose indices are
 * counted on the last command. Texture 0 is the font atlas, which also holds a white spot, so
 * plain shapes and glyphs can share a command. MeasureText and Text both rely on LayoutLines.
 */
#include "engine/render/ui_draw.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/render/mesh.h"

namespace engine {

// ---- images -----------------------------------------------------------------------------------

UiImageId UiImageRegistry::Add(int width, int height, std::vector<std::uint8_t> rgba) {
  // The pixels must be exactly four bytes each, so a 2 by 2 image needs 16; anything else is
  // refused with 0, the value that stands for no image.
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u)
    return 0;
  const UiImageId id = m_Next++;
  // The revision counter is shared by the whole registry and also moves on in Update, so an id's
  // number changes whenever its pixels are replaced.
  m_Images[id] = UiImageData{width, height, std::move(rgba), m_Revision++};
  return id;
}

bool UiImageRegistry::Update(UiImageId id, int width, int height, std::vector<std::uint8_t> rgba) {
  auto it = m_Images.find(id);
  // A refused update leaves the old pixels and their revision in place.
  if (it == m_Images.end() || width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u)
    return false;
  it->second = UiImageData{width, height, std::move(rgba), m_Revision++};
  return true;
}

void UiImageRegistry::Remove(UiImageId id) {
  m_Images.erase(id);
  // Names of the image go with it, so FindByName cannot hand out an id that was removed.
  std::erase_if(m_Names, [id](const auto& entry) { return entry.second == id; });
}

void UiImageRegistry::SetName(std::string name, UiImageId id) {
  if (m_Images.find(id) == m_Images.end()) return;
  // Giving a used name to another image moves the name; one image may have several names.
  m_Names[std::move(name)] = id;
}

UiImageId UiImageRegistry::FindByName(std::string_view name) const {
  auto it = m_Names.find(name);
  return it == m_Names.end() ? 0 : it->second;
}

// The pointer leads into the registry's own entry, so do not hold it across a Remove of that id.
const UiImageData* UiImageRegistry::Find(UiImageId id) const {
  auto it = m_Images.find(id);
  return it == m_Images.end() ? nullptr : &it->second;
}

// ---- the draw list ----------------------------------------------------------------------------

namespace {

UiRect Intersect(const UiRect& a, const UiRect& b) {
  const float x0 = std::max(a.X, b.X), y0 = std::max(a.Y, b.Y);
  const float x1 = std::min(a.Right(), b.Right()), y1 = std::min(a.Bottom(), b.Bottom());
  // Rectangles that do not overlap give a zero size, not a negative one.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Exact float comparison is enough here: a near miss only costs one more draw command.
bool SameRect(const UiRect& a, const UiRect& b) {
  return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
}

// Marks the code points before which LayoutLines may break a line without a space, Hangul
// syllables and full-width forms among them.
bool IsCjk(char32_t c) {
  return (c >= 0x2e80 && c <= 0x9fff) || (c >= 0xac00 && c <= 0xd7af) || (c >= 0xf900 && c <= 0xfaff) ||
         (c >= 0xff00 && c <= 0xffef);
}

// Larger circles get more edges within fixed limits: radius 60 gives 36, anything up to 20 gives
// 12, and 120 or more gives 72.
int CircleSegments(float radius) { return std::clamp(static_cast<int>(radius * 0.6f), 12, 72); }

}  // namespace

void UiDrawList::Begin(int screenWidth, int screenHeight) {
  // At least one pixel each way, so the default clip is not empty even for a window of zero size.
  m_Screen = {static_cast<float>(std::max(1, screenWidth)), static_cast<float>(std::max(1, screenHeight))};
  m_Clips.clear();
  m_Vertices.clear();
  m_Indices.clear();
  m_Commands.clear();
}

void UiDrawList::PushClip(UiRect rect) {
  const UiRect current = m_Clips.empty() ? UiRect{0, 0, m_Screen.x, m_Screen.y} : m_Clips.back();
  // A nested clip can only shrink the area. The geometry itself is not cut; the rectangle is just
  // recorded with the commands.
  m_Clips.push_back(Intersect(current, rect));
}

void UiDrawList::PopClip() {
  // A pop without a matching push is ignored.
  if (!m_Clips.empty()) m_Clips.pop_back();
}

// Must run before any indices are added, because they are counted on the last command. Two rects
// under one clip share a command; a known image drawn between them makes it three, since order has
// to be kept.
void UiDrawList::Use(UiImageId texture) {
  const UiRect clip = m_Clips.empty() ? UiRect{0, 0, m_Screen.x, m_Screen.y} : m_Clips.back();
  if (!m_Commands.empty()) {
    UiDrawCommand& last = m_Commands.back();
    if (last.Texture == texture && SameRect(last.Clip, clip)) return;
    // A command without indices is left when a shape calls Use and then draws nothing, as Image
    // does with an amount of 0. It is retargeted instead of staying as an empty draw.
    if (last.IndexCount == 0) {
      last.Texture = texture;
      last.Clip = clip;
      return;
    }
  }
  m_Commands.push_back({texture, clip, static_cast<std::uint32_t>(m_Indices.size()), 0});
}

std::uint32_t UiDrawList::Vertex(glm::vec2 p, glm::vec2 uv, std::uint32_t colour) {
  m_Vertices.push_back({p, uv, colour});
  return static_cast<std::uint32_t>(m_Vertices.size() - 1);
}

void UiDrawList::Quad(glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1, std::uint32_t colour) {
  const std::uint32_t a = Vertex(p0, uv0, colour);
  Vertex({p1.x, p0.y}, {uv1.x, uv0.y}, colour);
  Vertex(p1, uv1, colour);
  Vertex({p0.x, p1.y}, {uv0.x, uv1.y}, colour);
  // The corners run clockwise on screen from p0, and both triangles share the diagonal from a to a
  // + 2.
  m_Indices.insert(m_Indices.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
  m_Commands.back().IndexCount += 6;
}

// Builds a fan from the first point, which is right only for convex outlines given in order. Five
// points make three triangles, so nine indices.
void UiDrawList::Polygon(const std::vector<glm::vec2>& points, std::uint32_t colour, glm::vec2 uv) {
  if (points.size() < 3) return;
  const auto base = static_cast<std::uint32_t>(m_Vertices.size());
  for (glm::vec2 p : points) Vertex(p, uv, colour);
  for (std::uint32_t i = 1; i + 1 < points.size(); ++i)
    m_Indices.insert(m_Indices.end(), {base, base + i, base + i + 1});
  m_Commands.back().IndexCount += static_cast<std::uint32_t>(points.size() - 2) * 3;
}

void UiDrawList::Rect(UiRect rect, glm::vec4 colour) {
  // Returning before Use keeps invisible shapes from splitting a batch.
  if (rect.Width <= 0 || rect.Height <= 0 || colour.a <= 0.0f) return;
  Use(0);
  // All four corners take the same uv, so the sampled texel is constant and only the vertex colour
  // shows.
  const glm::vec2 w = m_Fonts->WhiteUv();
  Quad({rect.X, rect.Y}, {rect.Right(), rect.Bottom()}, w, w, PackColour(colour));
}

void UiDrawList::RectOutline(UiRect r, glm::vec4 colour, float t) {
  Rect({r.X, r.Y, r.Width, t}, colour);
  Rect({r.X, r.Bottom() - t, r.Width, t}, colour);
  // The sides leave out the corners already covered by the top and bottom bars; drawn twice, they
  // would look denser in a translucent colour.
  Rect({r.X, r.Y + t, t, r.Height - 2 * t}, colour);
  Rect({r.Right() - t, r.Y + t, t, r.Height - 2 * t}, colour);
}

void UiDrawList::RoundedRect(UiRect r, float radius, glm::vec4 colour) {
  // Half the shorter side is the most a corner can take: a 100 by 20 box turns 18 into 10. An
  // empty box ends up at 0 or less and is turned away by Rect.
  radius = std::min({radius, r.Width * 0.5f, r.Height * 0.5f});
  if (radius <= 0.5f) {
    Rect(r, colour);
    return;
  }
  if (r.Width <= 0 || r.Height <= 0 || colour.a <= 0.0f) return;
  Use(0);
  std::vector<glm::vec2> pts;
  const int seg = std::max(3, CircleSegments(radius) / 4);
  // The corners go clockwise from the top right, and each arc starts a quarter turn after the
  // last, at -90 degrees (up) for the first. The arcs thus join into the single convex loop that
  // Polygon needs.
  const glm::vec2 centres[4] = {{r.Right() - radius, r.Y + radius},
                                {r.Right() - radius, r.Bottom() - radius},
                                {r.X + radius, r.Bottom() - radius},
                                {r.X + radius, r.Y + radius}};
  for (int c = 0; c < 4; ++c) {
    const float start = -glm::half_pi<float>() + static_cast<float>(c) * glm::half_pi<float>();
    for (int i = 0; i <= seg; ++i) {
      const float a = start + glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(seg);
      pts.push_back(centres[c] + glm::vec2(std::cos(a), std::sin(a)) * radius);
    }
  }
  Polygon(pts, PackColour(colour), m_Fonts->WhiteUv());
}

void UiDrawList::Circle(glm::vec2 centre, float radius, glm::vec4 colour) {
  if (radius <= 0 || colour.a <= 0.0f) return;
  Use(0);
  std::vector<glm::vec2> pts;
  const int seg = CircleSegments(radius);
  for (int i = 0; i < seg; ++i) {
    const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(seg);
    pts.push_back(centre + glm::vec2(std::cos(a), std::sin(a)) * radius);
  }
  Polygon(pts, PackColour(colour), m_Fonts->WhiteUv());
}

void UiDrawList::Ring(glm::vec2 centre, float radius, float thickness, glm::vec4 colour) {
  if (radius <= 0 || thickness <= 0 || colour.a <= 0.0f) return;
  Use(0);
  const std::uint32_t col = PackColour(colour);
  const glm::vec2 w = m_Fonts->WhiteUv();
  const int seg = CircleSegments(radius);
  // A thickness beyond the radius gives a full disc instead of an inner edge that crosses the
  // centre.
  const float inner = std::max(0.0f, radius - thickness);
  const auto base = static_cast<std::uint32_t>(m_Vertices.size());
  for (int i = 0; i < seg; ++i) {
    const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(seg);
    const glm::vec2 d(std::cos(a), std::sin(a));
    Vertex(centre + d * radius, w, col);
    Vertex(centre + d * inner, w, col);
  }
  for (int i = 0; i < seg; ++i) {
    const std::uint32_t o0 = base + static_cast<std::uint32_t>(i) * 2, i0 = o0 + 1;
    // Outer points sit at even offsets from base and inner ones at odd offsets; the modulo joins
    // the last segment to the first.
    const std::uint32_t o1 = base + static_cast<std::uint32_t>((i + 1) % seg) * 2, i1 = o1 + 1;
    m_Indices.insert(m_Indices.end(), {o0, o1, i1, o0, i1, i0});
  }
  m_Commands.back().IndexCount += static_cast<std::uint32_t>(seg) * 6;
}

void UiDrawList::Line(glm::vec2 a, glm::vec2 b, float thickness, glm::vec4 colour) {
  const glm::vec2 d = b - a;
  const float len = glm::length(d);
  if (len <= 0.0f || colour.a <= 0.0f) return;
  Use(0);
  // This is the line's perpendicular at half the thickness: from (0,0) to (10,0) with thickness 4
  // it is (0,2), so the strip spans y from -2 to 2.
  const glm::vec2 n = glm::vec2(-d.y, d.x) / len * (thickness * 0.5f);
  Polygon({a + n, b + n, b - n, a - n}, PackColour(colour), m_Fonts->WhiteUv());
}

void UiDrawList::Image(UiRect rect, UiImageId image, glm::vec4 tint, ImageFill fill, glm::vec4 uv) {
  if (rect.Width <= 0 || rect.Height <= 0 || tint.a <= 0.0f) return;
  // An unknown id does not fail; the rect is filled with the plain tint.
  const bool known = image != 0 && m_Images->Find(image) != nullptr;
  Use(known ? image : 0);
  const std::uint32_t col = PackColour(tint);
  const glm::vec2 white = m_Fonts->WhiteUv();
  // Maps a point of the rect to the image's (or the white square's) uv.
  auto uvAt = [&](glm::vec2 p) {
    if (!known) return white;
    // The fraction is taken over the whole rect, not the filled part, so a partial fill crops the
    // image and does not squeeze it.
    const float fx = (p.x - rect.X) / rect.Width, fy = (p.y - rect.Y) / rect.Height;
    return glm::vec2(uv.x + (uv.z - uv.x) * fx, uv.y + (uv.w - uv.y) * fy);
  };
  const float amount = std::clamp(fill.Amount, 0.0f, 1.0f);
  glm::vec2 p0(rect.X, rect.Y), p1(rect.Right(), rect.Bottom());
  switch (fill.Method) {
    case FillMethod::None:
      break;
    case FillMethod::Horizontal:
      // Origin 1 keeps the right edge fixed here and the top edge in the vertical case; other
      // values keep the left and the bottom.
      if (fill.Origin == 1)
        p0.x = rect.Right() - rect.Width * amount;
      else
        p1.x = rect.X + rect.Width * amount;
      break;
    case FillMethod::Vertical:
      if (fill.Origin == 1)
        p1.y = rect.Y + rect.Height * amount;
      else
        p0.y = rect.Bottom() - rect.Height * amount;
      break;
    case FillMethod::Radial360: {
      if (amount <= 0.0f) return;
      // A full circle is the whole rect, so it goes on to the plain quad below.
      if (amount >= 1.0f) break;
      // Angles in screen space (y down), so increasing angles turn clockwise.
      static constexpr float OriginAngles[4] = {90.0f, 0.0f, 270.0f, 180.0f};
      // Origins 0 to 3 start at the bottom, right, top and left. From the top, a clockwise quarter
      // runs from 270 to 360 degrees and covers the upper right part.
      const float start = OriginAngles[std::clamp(fill.Origin, 0, 3)];
      const float sweep = 360.0f * amount * (fill.Clockwise ? 1.0f : -1.0f);
      const glm::vec2 centre((p0 + p1) * 0.5f), half((p1 - p0) * 0.5f);
      std::vector<float> angles{start, start + sweep};
      // The fan needs a point at each corner of the rect within the sweep; without it, the edge
      // would cut straight across that corner.
      for (int k = -8; k <= 8; ++k) {
        const float corner = 45.0f + 90.0f * static_cast<float>(k);
        const float lo = std::min(start, start + sweep), hi = std::max(start, start + sweep);
        if (corner > lo && corner < hi) angles.push_back(corner);
      }
      for (float a = 0; a < 360.0f; a += 360.0f / 64.0f) {
        // The sweep can run below 0 or past 360 degrees, so each angle is also tried one turn
        // either way.
        for (float shifted : {a - 360.0f, a, a + 360.0f}) {
          const float lo = std::min(start, start + sweep), hi = std::max(start, start + sweep);
          if (shifted > lo && shifted < hi) angles.push_back(shifted);
        }
      }
      std::sort(angles.begin(), angles.end());
      // Puts the angles in order from start to end for both directions. An angle pushed by both
      // loops, such as 45, only adds a triangle with no area.
      if (!fill.Clockwise) std::reverse(angles.begin(), angles.end());
      std::vector<glm::vec2> pts{centre};
      for (float a : angles) {
        const glm::vec2 d(std::cos(glm::radians(a)), std::sin(glm::radians(a)));
        // Dividing by the larger component moves the direction onto the edge of a unit square: 45
        // degrees becomes (1,1), which half then scales to the rect's corner.
        const float s = 1.0f / std::max(std::abs(d.x), std::abs(d.y));
        pts.push_back(centre + d * s * half);
      }
      const auto base = static_cast<std::uint32_t>(m_Vertices.size());
      // Polygon gives all points one uv, while here each point needs its own, so the fan is built
      // by hand.
      for (glm::vec2 p : pts) Vertex(p, uvAt(p), col);
      for (std::uint32_t i = 1; i + 1 < pts.size(); ++i)
        m_Indices.insert(m_Indices.end(), {base, base + i, base + i + 1});
      m_Commands.back().IndexCount += static_cast<std::uint32_t>(pts.size() - 2) * 3;
      return;
    }
  }
  // A straight fill with amount 0 has no area left and stops here.
  if (p1.x <= p0.x || p1.y <= p0.y) return;
  Quad(p0, p1, uvAt(p0), uvAt(p1), col);
}

// Begin and end are byte offsets and must fall between characters, since DecodeUtf8 moves i past a
// whole one at a time.
float UiDrawList::Advance(std::string_view text, std::size_t begin, std::size_t end, const TextStyle& style) {
  float w = 0.0f;
  char32_t prev = 0;
  for (std::size_t i = begin; i < end;) {
    const char32_t c = DecodeUtf8(text, i);
    if (prev) w += m_Fonts->Kerning(prev, c, style.Size, style.Style);
    w += m_Fonts->Glyph(c, style.Size, style.Style).Advance;
    prev = c;
  }
  return w;
}

void UiDrawList::LayoutLines(std::string_view text, const TextStyle& style, float maxWidth,
                             std::vector<TextLine>& out) {
  out.clear();
  std::size_t lineStart = 0;
  // The comparison includes the end of the text, so a closing newline yields one more empty line:
  // "a\n" gives two lines, and an empty text gives one.
  while (lineStart <= text.size()) {
    std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    if (!style.Wrap || maxWidth <= 0.0f) {
      out.push_back({lineStart, lineEnd, Advance(text, lineStart, lineEnd, style)});
    } else {
      // Greedy: keep adding characters; break at the last space or CJK boundary that fits.
      std::size_t start = lineStart;
      while (start < lineEnd) {
        float width = 0.0f;
        std::size_t i = start, lastBreak = std::string_view::npos;
        float widthAtBreak = 0.0f;
        // No previous character at the start of a line, so kerning is not applied across a break.
        char32_t prev = 0;
        while (i < lineEnd) {
          const std::size_t at = i;
          const char32_t c = DecodeUtf8(text, i);
          float adv = m_Fonts->Glyph(c, style.Size, style.Style).Advance;
          if (prev) adv += m_Fonts->Kerning(prev, c, style.Size, style.Style);
          if (c == U' ') {
            lastBreak = at;
            // The width is noted before the space is added, so a line broken here is measured, and
            // later aligned, without it.
            widthAtBreak = width;
          } else if (IsCjk(c) && at > start) {
            lastBreak = at;
            widthAtBreak = width;
          }
          // The first character of a line is accepted even if it is too wide; otherwise start
          // would never advance and the loop would not end.
          if (width + adv > maxWidth && at > start) {
            i = at;
            break;
          }
          width += adv;
          prev = c;
        }
        if (i >= lineEnd) {
          out.push_back({start, lineEnd, width});
          break;
        }
        // With advances of 10 and a limit of 35, "ab cd" overflows at c: the line ends at the
        // space with width 20, and the next starts at c.
        if (lastBreak != std::string_view::npos && lastBreak > start) {
          out.push_back({start, lastBreak, widthAtBreak});
          start = lastBreak;
          if (text[start] == ' ') ++start;
        } else {
          // Without a break point the word itself is split before the character that did not fit.
          out.push_back({start, i, width});
          start = i;
        }
      }
      // The loop above does nothing for an empty line, which must still take up its height.
      if (lineStart == lineEnd) out.push_back({lineStart, lineEnd, 0.0f});
    }
    if (lineEnd >= text.size()) break;
    lineStart = lineEnd + 1;
  }
}

glm::vec2 UiDrawList::MeasureText(std::string_view utf8, const TextStyle& style, float maxWidth) {
  if (!m_Fonts->HasFonts() || utf8.empty()) return {0.0f, 0.0f};
  std::vector<TextLine> lines;
  TextStyle s = style;
  s.Wrap = style.Wrap && maxWidth > 0.0f;
  LayoutLines(utf8, s, maxWidth, lines);
  float w = 0.0f;
  for (const TextLine& l : lines) w = std::max(w, l.Width);
  const FontMetrics m = m_Fonts->Metrics(style.Size, style.Style);
  // The lines are one step apart, and the block adds a single ascent and descent: three lines with
  // step 20, ascent 15 and descent 5 are 60 high.
  const float h = m.LineHeight * style.LineSpacing * static_cast<float>(lines.size() - 1) + m.Ascent + m.Descent;
  return {w, h};
}

void UiDrawList::Text(UiRect box, std::string_view utf8, const TextStyle& style) {
  if (!m_Fonts->HasFonts() || utf8.empty() || style.Colour.a <= 0.0f) return;
  std::vector<TextLine> lines;
  // A box width of 0 turns wrapping and horizontal alignment off, and a height of 0 keeps the text
  // at the top of the box.
  LayoutLines(utf8, style, box.Width, lines);
  const FontMetrics m = m_Fonts->Metrics(style.Size, style.Style);
  const float lineStep = m.LineHeight * style.LineSpacing;
  const float total = lineStep * static_cast<float>(lines.size() - 1) + m.Ascent + m.Descent;
  float top = box.Y;
  if (box.Height > 0.0f) {
    if (style.VerticalAlign == TextVerticalAlign::Middle)
      top = box.Y + (box.Height - total) * 0.5f;
    else if (style.VerticalAlign == TextVerticalAlign::Bottom)
      top = box.Bottom() - total;
  }
  const std::uint32_t col = PackColour(style.Colour);
  const float inv = 1.0f / static_cast<float>(FontAtlas::AtlasSize);
  float baseline = top + m.Ascent;
  for (const TextLine& line : lines) {
    float pen = box.X;
    if (box.Width > 0.0f) {
      if (style.Align == TextAlign::Centre)
        pen = box.X + (box.Width - line.Width) * 0.5f;
      else if (style.Align == TextAlign::Right)
        pen = box.Right() - line.Width;
    }
    // Whole pixel positions let each atlas texel fall on one screen pixel, which keeps the glyphs
    // sharp.
    pen = std::round(pen);
    const float base = std::round(baseline);
    char32_t prev = 0;
    for (std::size_t i = line.Begin; i < line.End;) {
      const char32_t c = DecodeUtf8(utf8, i);
      if (prev) pen += m_Fonts->Kerning(prev, c, style.Size, style.Style);
      const GlyphInfo& g = m_Fonts->Glyph(c, style.Size, style.Style);
      // A glyph without a bitmap draws nothing but still moves the pen.
      if (g.Width > 0 && g.Height > 0) {
        // Calling this per glyph is cheap, as it returns at once when the command fits, and text
        // with nothing to show adds no command.
        Use(0);
        const glm::vec2 p0(std::round(pen + g.OffsetX), base + g.OffsetY);
        const glm::vec2 p1 = p0 + glm::vec2(static_cast<float>(g.Width), static_cast<float>(g.Height));
        const glm::vec2 uv0(static_cast<float>(g.AtlasX) * inv, static_cast<float>(g.AtlasY) * inv);
        const glm::vec2 uv1(static_cast<float>(g.AtlasX + g.Width) * inv,
                            static_cast<float>(g.AtlasY + g.Height) * inv);
        Quad(p0, p1, uv0, uv1, col);
      }
      pen += g.Advance;
      prev = c;
    }
    baseline += lineStep;
  }
}

}  // namespace engine
