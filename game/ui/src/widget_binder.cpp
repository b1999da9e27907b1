/*
 * Looks up a layout's widgets by name below a root object. A missing one is logged with the
 * owner's path and replaced by an empty, inactive child, so callers get a reference in either
 * case.
 */
#include "game/ui/widget_binder.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"

namespace game {

WidgetBinder::WidgetBinder(engine::GameObject& root) : m_Root(&root), m_Owner(PathBelowCanvas(root)) {}

std::string WidgetBinder::PathBelowCanvas(const engine::GameObject& object) {
  std::string path = object.Name();
  for (const engine::Transform* t = object.GetTransform().Parent(); t; t = t->Parent()) {
    // Only a canvas at the very top is left out: Canvas/Shop/Row gives "Shop/Row", while a nested
    // canvas or a top object without one stays in the path.
    if (!t->Parent() && t->Owner().GetComponent<engine::ui::Canvas>()) break;
    path = t->Owner().Name() + "/" + path;
  }
  return path;
}

engine::GameObject& WidgetBinder::Object(std::string_view name) {
  if (engine::GameObject* found = engine::ui::FindDescendant(*m_Root, name)) return *found;
  return Missing(nullptr, name);
}

engine::GameObject& WidgetBinder::Missing(engine::GameObject* found, std::string_view name) {
  engine::Log::Line(m_Owner, ": the layout has no widget '", name,
                    "' of the kind the game needs; an empty one stands in");
  // An object the caller did find is handed back as it is, with no second child of that name.
  if (found) return *found;
  engine::GameObject* standIn = m_Root->GetScene().CreateObject(std::string(name), &m_Root->GetTransform());
  standIn->AddComponent<engine::ui::RectTransform>();
  standIn->SetActive(false);  // it has nothing to show
  return *standIn;
}

}  // namespace game
