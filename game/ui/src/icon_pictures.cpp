/*
 * Draws the interface icons in code as grey RGBA pictures and registers them by name with the
 * image registry. Small functions build shapes as signed distances and combine them into new ones;
 * Canvas::Fill turns a distance into soft-edged coverage and blends it over what is already there.
 * Each icon function is therefore a list of fills in which later ones cover earlier ones.
 * DrawIconPictures gives every icon a fresh canvas, and RegisterIconPictures hands the results
 * over once.
 */
#include "game/ui/icon_pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/glm.hpp>

#include "engine/render/ui_draw.h"

namespace game {
namespace {

// Signed distances in picture units (0..1 across, y down): negative inside.
using Shape = std::function<float(glm::vec2)>;

// Captures by value, as the other shape makers do, so the returned function stays valid after its
// arguments are gone.
Shape Circle(glm::vec2 c, float r) {
  return [c, r](glm::vec2 p) { return glm::length(p - c) - r; };
}
Shape Box(glm::vec2 c, glm::vec2 half, float round = 0.0f) {
  return [c, half, round](glm::vec2 p) {
    const glm::vec2 q = glm::abs(p - c) - half + round;
    return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - round;
  };
}
Shape Capsule(glm::vec2 a, glm::vec2 b, float r) {
  return [a, b, r](glm::vec2 p) {
    const glm::vec2 pa = p - a, ba = b - a;
    // The nearest point on the segment, held between its ends, which is what makes the caps round.
    // The ends must differ, or this divides by zero.
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
  };
}
// A convex polygon, corners in either winding.
Shape Polygon(std::vector<glm::vec2> corners) {
  return [corners](glm::vec2 p) {
    float inside = -1e9f;
    float area = 0.0f;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const glm::vec2 a = corners[i], b = corners[(i + 1) % corners.size()];
      area += a.x * b.y - b.x * a.y;
    }
    // The sign of the summed area tells the winding and flips the normals to point outward, so the
    // corners may be listed either way round.
    const float s = area > 0.0f ? 1.0f : -1.0f;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const glm::vec2 a = corners[i], b = corners[(i + 1) % corners.size()];
      // Neighbouring corners must differ, since a zero-length edge has no direction to normalise.
      const glm::vec2 e = glm::normalize(b - a);
      const glm::vec2 n = s * glm::vec2(e.y, -e.x);  // outward
      const float d = glm::dot(p - a, n);
      // A point is inside only if it is behind every edge, so the largest edge distance decides.
      inside = std::max(inside, d);
    }
    return inside;
  };
}
// Leaves a band centred on the edge, reaching half to either side. The ring of radius 0.43 with
// half 0.055 covers 0.375 to 0.485, just short of the picture's border at 0.5.
Shape Outline(Shape s, float half) {
  return [s, half](glm::vec2 p) { return std::fabs(s(p)) - half; };
}
// Negating the hole's distance swaps its inside and outside; the maximum then keeps what is in s
// and not in the hole.
Shape Cut(Shape s, Shape hole) {
  return [s, hole](glm::vec2 p) { return std::max(s(p), -hole(p)); };
}

class Canvas {
public:
  // All zero means fully transparent, four bytes a texel, rows from the top.
  Canvas() : m_Rgba(static_cast<std::size_t>(IconPictureSize * IconPictureSize * 4), 0) {}
  // Paints shape in grey value `grey` (1 white) over what is there, with a one-texel soft edge.
  void Fill(const Shape& shape, float grey, float alpha = 1.0f) {
    const float texel = 1.0f / IconPictureSize;
    for (int y = 0; y < IconPictureSize; ++y)
      for (int x = 0; x < IconPictureSize; ++x) {
        const glm::vec2 p{(static_cast<float>(x) + 0.5f) * texel, (static_cast<float>(y) + 0.5f) * texel};
        // Distance in texels becomes coverage: a texel centre on the edge gets 0.5, half a texel
        // inside gets 1, half a texel outside gets 0.
        const float cover = std::clamp(0.5f - shape(p) / texel, 0.0f, 1.0f) * alpha;
        if (cover <= 0.0f) continue;
        std::uint8_t* px = &m_Rgba[static_cast<std::size_t>((y * IconPictureSize + x) * 4)];
        const float a0 = static_cast<float>(px[3]) / 255.0f;
        // The three colour bytes are equal, so reading the first is enough.
        const float c0 = a0 > 0.0f ? static_cast<float>(px[0]) / 255.0f : 0.0f;
        const float a = cover + a0 * (1.0f - cover);
        // Dividing by the new alpha keeps the grey unmultiplied. White at coverage 0.5 on an empty
        // texel is stored as grey 255 with alpha 128, so soft edges do not darken.
        const float c = a > 0.0f ? (grey * cover + c0 * a0 * (1.0f - cover)) / a : 0.0f;
        const auto g = static_cast<std::uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
        px[0] = px[1] = px[2] = g;
        px[3] = static_cast<std::uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f + 0.5f);
      }
  }
  // Moves the buffer out, so this must be the last call on a canvas.
  std::vector<std::uint8_t> Take() { return std::move(m_Rgba); }

private:
  std::vector<std::uint8_t> m_Rgba;
};

// Stored as bytes these come to 89, 158 and 255.
constexpr float Dark = 0.35f, Mid = 0.62f, Light = 1.0f;

void Dynamite(Canvas& c) {
  for (float x : {0.3f, 0.5f, 0.7f}) {
    c.Fill(Box({x, 0.6f}, {0.09f, 0.26f}, 0.04f), Light);
    // The bands go on after the stick, because a fill covers what was painted before it.
    c.Fill(Box({x, 0.42f}, {0.09f, 0.025f}), Mid);
    c.Fill(Box({x, 0.78f}, {0.09f, 0.025f}), Mid);
  }
  c.Fill(Capsule({0.5f, 0.34f}, {0.58f, 0.2f}, 0.018f), Dark);
  c.Fill(Capsule({0.58f, 0.2f}, {0.68f, 0.16f}, 0.018f), Dark);
  c.Fill(Polygon({{0.72f, 0.04f}, {0.78f, 0.13f}, {0.88f, 0.14f}, {0.8f, 0.2f}, {0.84f, 0.3f}, {0.74f, 0.23f}}), Light);
  c.Fill(Circle({0.74f, 0.16f}, 0.05f), Light);
}

void Lamp(Canvas& c) {
  c.Fill(Outline(Circle({0.5f, 0.16f}, 0.08f), 0.02f), Mid);
  c.Fill(Box({0.5f, 0.27f}, {0.2f, 0.04f}, 0.02f), Mid);
  c.Fill(Box({0.5f, 0.55f}, {0.17f, 0.24f}, 0.06f), Light);
  c.Fill(Polygon({{0.5f, 0.4f}, {0.58f, 0.6f}, {0.5f, 0.7f}, {0.42f, 0.6f}}), Mid);
  c.Fill(Box({0.5f, 0.84f}, {0.22f, 0.05f}, 0.02f), Mid);
  for (float x : {0.35f, 0.65f}) c.Fill(Box({x, 0.55f}, {0.015f, 0.24f}), Dark);
}

void Battery(Canvas& c) {
  // The outline's right side reaches x = 0.845 and the terminal begins at 0.82, so the two join
  // without a gap.
  c.Fill(Outline(Box({0.47f, 0.5f}, {0.34f, 0.2f}, 0.05f), 0.035f), Light);
  c.Fill(Box({0.86f, 0.5f}, {0.04f, 0.09f}, 0.02f), Light);
  for (float x : {0.27f, 0.47f, 0.67f}) c.Fill(Box({x, 0.5f}, {0.07f, 0.12f}, 0.015f), Light);
}

void Heart(Canvas& c) {
  const Shape lobes = [](glm::vec2 p) {
    // The smaller of two distances is the union of the shapes, here two overlapping circles filled
    // in one go.
    return std::min(glm::length(p - glm::vec2(0.34f, 0.38f)) - 0.19f, glm::length(p - glm::vec2(0.66f, 0.38f)) - 0.19f);
  };
  c.Fill(lobes, Light);
  c.Fill(Polygon({{0.16f, 0.44f}, {0.84f, 0.44f}, {0.5f, 0.86f}}), Light);
  c.Fill(Circle({0.33f, 0.34f}, 0.06f), Light, 0.0f);
  c.Fill(Capsule({0.28f, 0.36f}, {0.34f, 0.29f}, 0.025f), 0.85f);
}

void Pick(Canvas& c) {
  c.Fill(Capsule({0.22f, 0.86f}, {0.66f, 0.3f}, 0.045f), Mid);  // the handle
  // The head: an arc across the top end of the handle, pointed both ways.
  const Shape arc = Cut(Circle({0.52f, 0.62f}, 0.5f), Circle({0.52f, 0.7f}, 0.47f));
  const Shape band = Box({0.66f, 0.22f}, {0.4f, 0.14f});
  // The larger of two distances is the overlap: only the part of the crescent within the band
  // remains. At x = 0.52 it runs from y = 0.12 to 0.23.
  c.Fill([arc, band](glm::vec2 p) { return std::max(arc(p), band(p)); }, Light);
  c.Fill(Box({0.66f, 0.24f}, {0.06f, 0.07f}, 0.02f), Dark);
}

void Bag(Canvas& c) {
  c.Fill(Circle({0.5f, 0.62f}, 0.3f), Light);
  c.Fill(Polygon({{0.36f, 0.18f}, {0.64f, 0.18f}, {0.58f, 0.38f}, {0.42f, 0.38f}}), Light);
  c.Fill(Box({0.5f, 0.36f}, {0.14f, 0.03f}, 0.02f), Dark);
  c.Fill(Outline(Circle({0.5f, 0.64f}, 0.11f), 0.025f), Mid);
  c.Fill(Capsule({0.5f, 0.5f}, {0.5f, 0.78f}, 0.02f), Mid);
}

void Jetpack(Canvas& c) {
  for (float x : {0.33f, 0.67f}) {
    c.Fill(Box({x, 0.45f}, {0.12f, 0.27f}, 0.11f), Light);
    c.Fill(Polygon({{x - 0.08f, 0.74f}, {x + 0.08f, 0.74f}, {x + 0.05f, 0.8f}, {x - 0.05f, 0.8f}}), Dark);
    c.Fill(Polygon({{x - 0.06f, 0.82f}, {x + 0.06f, 0.82f}, {x, 0.97f}}), Mid);
  }
  c.Fill(Box({0.5f, 0.42f}, {0.06f, 0.16f}, 0.02f), Mid);
  c.Fill(Box({0.5f, 0.3f}, {0.3f, 0.025f}), Dark);
}

void Advert(Canvas& c) {
  c.Fill(Box({0.5f, 0.5f}, {0.42f, 0.3f}, 0.08f), Light);
  c.Fill(Polygon({{0.42f, 0.35f}, {0.66f, 0.5f}, {0.42f, 0.65f}}), Dark);
}

void Coins(Canvas& c) {
  for (int i = 0; i < 3; ++i) {
    // The coins stack upwards, at y = 0.78, 0.64 and 0.5. The light face sits slightly higher than
    // the grey one, which leaves a grey rim 0.03 deep below it.
    const float y = 0.78f - 0.14f * static_cast<float>(i);
    c.Fill(Box({0.5f, y}, {0.3f, 0.06f}, 0.06f), Mid);
    c.Fill(Box({0.5f, y - 0.02f}, {0.3f, 0.05f}, 0.05f), Light);
  }
  c.Fill(Circle({0.5f, 0.3f}, 0.2f), Light);
  c.Fill(Outline(Circle({0.5f, 0.3f}, 0.14f), 0.02f), Mid);
}

void Fly(Canvas& c) {
  c.Fill(Polygon({{0.5f, 0.12f},
                  {0.82f, 0.48f},
                  {0.62f, 0.48f},
                  {0.62f, 0.88f},
                  {0.38f, 0.88f},
                  {0.38f, 0.48f},
                  {0.18f, 0.48f}}),
         Light);
}

void Sprint(Canvas& c) {
  for (float x : {0.3f, 0.56f})
    c.Fill(Polygon({{x, 0.2f}, {x + 0.12f, 0.2f}, {x + 0.32f, 0.5f}, {x + 0.12f, 0.8f}, {x, 0.8f}, {x + 0.2f, 0.5f}}),
           Light);
}

void Free(Canvas& c) {
  c.Fill(Polygon({{0.1f, 0.3f}, {0.7f, 0.3f}, {0.92f, 0.5f}, {0.7f, 0.7f}, {0.1f, 0.7f}}), Light);
  c.Fill(Circle({0.72f, 0.5f}, 0.05f), Dark);
}

void Marker(Canvas& c) {
  c.Fill(Outline(Circle({0.5f, 0.5f}, 0.36f), 0.05f), Light);
  c.Fill(Polygon({{0.5f, 0.26f}, {0.66f, 0.6f}, {0.5f, 0.52f}, {0.34f, 0.6f}}), Light);
}

// The countdown rings (the timed dig modes round their buttons, the strike round the crosshair):
// a radial fill shows the part of it that is left.
void Ring(Canvas& c) { c.Fill(Outline(Circle({0.5f, 0.5f}, 0.43f), 0.055f), Light); }

void Check(Canvas& c) {
  // Both strokes share the point (0.42, 0.74), so their round caps merge into a smooth corner.
  c.Fill(Capsule({0.2f, 0.52f}, {0.42f, 0.74f}, 0.07f), Light);
  c.Fill(Capsule({0.42f, 0.74f}, {0.82f, 0.28f}, 0.07f), Light);
}

}  // namespace

std::vector<IconPicture> DrawIconPictures() {
  // Pairs each registered name with its draw function; a new icon needs an entry here to be drawn
  // at all.
  const std::pair<const char*, void (*)(Canvas&)> icons[] = {
      {"ui/icon_dynamite", Dynamite}, {"ui/icon_lamp", Lamp},     {"ui/icon_battery", Battery},
      {"ui/icon_heart", Heart},       {"ui/icon_pick", Pick},     {"ui/icon_bag", Bag},
      {"ui/icon_jetpack", Jetpack},   {"ui/icon_ad", Advert},     {"ui/icon_coins", Coins},
      {"ui/icon_fly", Fly},           {"ui/icon_sprint", Sprint}, {"ui/icon_free", Free},
      {"ui/marker", Marker},          {"ui/check", Check},        {"ui/ring", Ring}};
  std::vector<IconPicture> out;
  for (const auto& [name, draw] : icons) {
    Canvas canvas;
    draw(canvas);
    out.push_back({name, canvas.Take()});
  }
  return out;
}

void RegisterIconPictures(engine::UiImageRegistry& images) {
  // This one name stands for the whole set. If it left the table in DrawIconPictures, each call
  // would draw and add every picture again.
  if (images.FindByName("ui/icon_dynamite")) return;  // drawn for an earlier scene
  for (IconPicture& icon : DrawIconPictures()) {
    // Only the pixels are moved out; the sprite name is still needed below, once the id is known.
    const engine::UiImageId id = images.Add(IconPictureSize, IconPictureSize, std::move(icon.Rgba));
    images.SetName(icon.Sprite, id);
  }
}

}  // namespace game
