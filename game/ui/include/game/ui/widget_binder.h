#pragma once
// WidgetBinder: how a panel finds the widgets of its layout. A panel's fields are named after the
// widget objects of its layout file (m_SellBtn is the object "m_SellBtn" somewhere under the
// panel), so a designer can move or regroup widgets freely. A widget the layout lacks is logged
// and replaced by an empty, inactive stand-in, so the panel still works (it just shows nothing
// there).
//
// Every text and button it binds is named for the trace ("SellPanel/m_TotalTxt"), which is how
// the headless runner reports the texts and the interactable changes the game sets.

#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace game {

class WidgetBinder {
public:
  // The trace names start with the root's path below its canvas.
  explicit WidgetBinder(engine::GameObject& root);
  WidgetBinder(engine::GameObject& root, std::string traceOwner) : m_Root(&root), m_Owner(std::move(traceOwner)) {}

  // The widget object of that name under the root (a stand-in when there is none).
  engine::GameObject& Object(std::string_view name);
  // A component of type T on the widget object of that name.
  template <class T>
  T* Widget(std::string_view name) {
    engine::GameObject* object = engine::ui::FindDescendant(*m_Root, name);
    T* widget = object ? object->GetComponent<T>() : nullptr;
    if (!widget) {
      object = &Missing(object, name);
      widget = object->GetComponent<T>();
      if (!widget) widget = object->AddComponent<T>();
    }
    Name(widget, name);
    return widget;
  }
  // A component on the root itself (added when the layout gave it none).
  template <class T>
  T* Own() {
    T* own = m_Root->GetComponent<T>();
    return own ? own : m_Root->AddComponent<T>();
  }

  std::string TraceName(std::string_view field) const { return m_Owner + "/" + std::string(field); }

  // The path of an object below its canvas ("SellPanel/Content/SellItem0").
  static std::string PathBelowCanvas(const engine::GameObject& object);

private:
  template <class T>
  void Name(T* widget, std::string_view name) {
    if constexpr (std::is_base_of_v<engine::ui::Text, T> || std::is_base_of_v<engine::ui::Selectable, T>)
      widget->TraceName = TraceName(name);
  }
  // Logs the missing widget and returns the object to put the stand-in component on.
  engine::GameObject& Missing(engine::GameObject* found, std::string_view name);

  engine::GameObject* m_Root;
  std::string m_Owner;
};

}  // namespace game
