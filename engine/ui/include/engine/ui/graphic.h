#pragma once
// Graphic: what draws. Image (a sprite or a plain rectangle, optionally filled in part) and Text
// (a localised or literal string). A graphic with RaycastTarget set takes touches over its
// rectangle; the touch goes to the nearest button, slider or toggle on it or above it.

#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/ui/ui_types.h"

namespace engine {
class Engine;
}

namespace engine::ui {

class Graphic : public Component {
public:
  glm::vec4 Colour{1.0f};
  bool RaycastTarget = true;
};

class Image : public Graphic {
public:
  // The picture's name as the renderer knows it; empty draws a plain rectangle of Colour.
  std::string Sprite;
  FillMethod Fill = FillMethod::None;
  int FillOrigin = 0;
  bool FillClockwise = true;
  float FillAmount() const { return m_FillAmount; }
  // Clamped to 0..1.
  void SetFillAmount(float amount);

private:
  float m_FillAmount = 1.0f;
};

class Text : public Graphic {
public:
  Text() { RaycastTarget = false; }

  float FontSize = 28.0f;  // canvas units
  TextAlign Align = TextAlign::Centre;
  TextVerticalAlign VerticalAlign = TextVerticalAlign::Middle;
  bool Bold = false;
  bool Wrap = false;
  // When set, every text the game sets goes to the trace as a "text" event with this name
  // (the first set always, later ones when the text changes).
  std::string TraceName;

  const std::string& Value() const { return m_Text; }
  // A literal string (a number, a price). Main thread.
  void SetText(std::string text);
  // The localised text of a phrase, through the localisation lookup (the phrase name itself
  // when it has none); kept, so Relocalise() can follow a change of language. A pattern puts
  // the phrase's text in place of its "{}" ("+ {}", "5$ {}"), so a text the code formats
  // follows the language too.
  void SetPhrase(std::string phrase, std::string pattern = {});
  const std::string& Phrase() const { return m_Phrase; }
  // Looks the phrase up again (nothing for a literal text).
  void Relocalise();
  // The text a layout starts with (a literal, or a phrase when one is given). Not traced.
  void SetInitial(std::string text, std::string phrase = {});

private:
  void Store(std::string text);

  std::string m_Text;
  std::string Lookup() const;

  std::string m_Phrase;
  std::string m_Pattern;
  bool m_SetByCode = false;
};

// Looks every phrase text of the active and the persistent scene up again (hidden ones too), after
// a change of language. The event system calls it when the localisation lookup says so.
void RelocaliseAll(Engine& engine);

}  // namespace engine::ui
