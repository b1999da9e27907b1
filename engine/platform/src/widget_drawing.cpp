/*
 * Translates a widget draw list into the renderer's interface list, one command at a time and in
 * the same order. Text commands become a styled text call; all others become a registered picture
 * when the sprite name is found, or else a built-in shape whose corner radius comes from the name
 * and the short side. Nothing is kept between calls.
 */
#include "engine/platform/widget_drawing.h"

#include <algorithm>

namespace engine {
namespace {

FillMethod ToFill(ui::FillMethod f) {
  switch (f) {
    case ui::FillMethod::Horizontal:
      return FillMethod::Horizontal;
    case ui::FillMethod::Vertical:
      return FillMethod::Vertical;
    case ui::FillMethod::Radial360:
      return FillMethod::Radial360;
    case ui::FillMethod::None:
      break;
  }
  return FillMethod::None;
}

TextAlign ToAlign(ui::TextAlign a) {
  return a == ui::TextAlign::Left ? TextAlign::Left : a == ui::TextAlign::Right ? TextAlign::Right : TextAlign::Centre;
}

TextVerticalAlign ToVertical(ui::TextVerticalAlign a) {
  return a == ui::TextVerticalAlign::Top      ? TextVerticalAlign::Top
         : a == ui::TextVerticalAlign::Bottom ? TextVerticalAlign::Bottom
                                              : TextVerticalAlign::Middle;
}

// The part of a rectangle a linear fill leaves visible (radial fills go through Image).
UiRect LinearFill(UiRect r, const ui::DrawCommand& c) {
  // A bar 200 wide at X 10 with amount 0.25 and origin 1 ends up 50 wide at X 160, so its right
  // edge stays put.
  const float a = std::clamp(c.FillAmount, 0.0f, 1.0f);
  if (c.Fill == ui::FillMethod::Horizontal) {
    if (c.FillOrigin == 1) r.X += r.Width * (1.0f - a);
    r.Width *= a;
  } else if (c.Fill == ui::FillMethod::Vertical) {
    // Here origin 1 keeps the edge at Y, and other values keep the one at Y + Height.
    if (c.FillOrigin != 1) r.Y += r.Height * (1.0f - a);
    r.Height *= a;
  }
  return r;
}

void DrawImage(const ui::DrawCommand& c, UiDrawList& out) {
  const UiRect area{c.Area.X, c.Area.Y, c.Area.Width, c.Area.Height};
  if (!c.Sprite.empty()) {
    // A registered picture wins over a built-in shape of the same name.
    if (const UiImageId id = out.Images().FindByName(c.Sprite)) {
      out.Image(area, id, c.Colour, {ToFill(c.Fill), c.FillOrigin, c.FillAmount, c.FillClockwise});
      return;
    }
  }
  // The built-in shapes: rounded panels and buttons, bars with round ends, discs.
  float radius = 0.0f;
  const float shortSide = std::min(area.Width, area.Height);
  if (c.Sprite == "ui/panel")
    radius = std::min(14.0f, shortSide * 0.2f);
  else if (c.Sprite == "ui/button")
    radius = std::min(10.0f, shortSide * 0.25f);
  else if (c.Sprite == "ui/bar")
    radius = shortSide * 0.5f;
  else if (c.Sprite == "ui/round")
    radius = shortSide * 0.5f;
  // Only a rounded shape with a linear fill gets past this block; square-cornered and radial ones
  // leave the fill to Image.
  if (c.Fill == ui::FillMethod::Radial360 || c.Fill == ui::FillMethod::None || radius <= 0.0f) {
    if (radius > 0.0f && c.Fill == ui::FillMethod::None) {
      out.RoundedRect(area, radius, c.Colour);
      return;
    }
    out.Image(area, 0, c.Colour, {ToFill(c.Fill), c.FillOrigin, c.FillAmount, c.FillClockwise});
    return;
  }
  const UiRect filled = LinearFill(area, c);
  // A 200 x 20 bar has radius 10, but filled to 10 wide it must drop to 5 or the corners would
  // overlap.
  if (filled.Width > 0.0f && filled.Height > 0.0f)
    out.RoundedRect(filled, std::min(radius, std::min(filled.Width, filled.Height) * 0.5f), c.Colour);
}

}  // namespace

void DrawWidgets(const ui::DrawList& widgets, UiDrawList& out) {
  for (const ui::DrawCommand& c : widgets.Commands) {
    if (c.Colour.a <= 0.0f) continue;
    if (c.Type == ui::DrawCommand::Kind::Text) {
      TextStyle style;
      style.Size = c.FontSize > 0.0f ? c.FontSize : 24.0f;
      style.Colour = c.Colour;
      style.Align = ToAlign(c.Align);
      style.VerticalAlign = ToVertical(c.VerticalAlign);
      style.Style = c.Bold ? FontStyle::Bold : FontStyle::Regular;
      style.Wrap = c.Wrap;
      out.Text({c.Area.X, c.Area.Y, c.Area.Width, c.Area.Height}, c.Text, style);
    } else {
      DrawImage(c, out);
    }
  }
}

}  // namespace engine
