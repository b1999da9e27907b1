#pragma once
// Selectable: the base of everything that takes input (Button, Toggle, Slider).
//   Interactable    its own switch; IsInteractable() also asks the canvas groups above it
//   TargetGraphic   the graphic tinted by the state (normal, highlighted, pressed, disabled);
//                   the graphic on its own object unless the layout names another
//   Navigable       whether the gamepad and the arrow keys can select it
// The event system calls the On* hooks; game code presses a button through Button::Press.

#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui_types.h"

namespace engine::ui {

class Graphic;

struct ColourTint {
  glm::vec4 Normal{1.0f};
  glm::vec4 Highlighted{0.9f, 0.9f, 0.9f, 1.0f};
  glm::vec4 Pressed{0.72f, 0.72f, 0.72f, 1.0f};
  glm::vec4 Disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Component {
public:
  Ref<Graphic> TargetGraphic;
  ColourTint Tint;
  bool Navigable = true;
  // When set, every interactable change the game makes goes to the trace as a "button" event
  // with this name (the first set always, later ones when the value changes).
  std::string TraceName;

  void Awake() override;

  bool Interactable() const { return m_Interactable; }
  void SetInteractable(bool interactable);
  // The value a layout starts with. Not traced.
  void SetInitialInteractable(bool interactable) { m_Interactable = interactable; }
  // Its own switch, the groups above it, and its object active.
  bool IsInteractable() const;

  // The tint of the current state, for drawing.
  glm::vec4 StateTint() const;

  // Input hooks, called by the event system with the pointer in canvas units. The press hooks
  // run only while IsInteractable().
  virtual void OnPointerDown(glm::vec2 /*canvasPoint*/) {}
  virtual void OnPointerDrag(glm::vec2 /*canvasPoint*/) {}
  virtual void OnPointerClick() {}
  virtual void OnSubmit() { OnPointerClick(); }
  // A navigation step while selected; true when the selectable used it (a slider moves).
  virtual bool OnMove(Direction /*direction*/) { return false; }

private:
  friend class EventSystem;
  bool m_Interactable = true;
  bool m_SetByCode = false;
  bool m_Hovered = false;
  bool m_Pressed = false;
  bool m_Selected = false;
};

}  // namespace engine::ui
