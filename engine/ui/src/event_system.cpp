/*
 * Routes touch, mouse and gamepad input to the selectables and turns the canvases into a flat list
 * of draw commands. Hit testing and drawing share one ordered canvas list and one layout pass,
 * then walk the object tree in opposite directions, so what is drawn later is tested earlier.
 * Pressed, hovered and selected are held here as references and mirrored as flags on the
 * selectables; the two must change together. Gamepad navigation uses hit testing to learn what is
 * reachable and stays inside the topmost open modal.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/services/services.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/vertical_layout_group.h"

namespace engine::ui {
namespace {

// The selectable a touch on this object goes to: the nearest one on it or above it. A
// selectable that is not interactable still takes the touch (and ignores it).
Selectable* HandlerOf(GameObject& object) {
  for (Transform* t = &object.GetTransform(); t; t = t->Parent()) {
    Selectable* s = t->Owner().GetComponent<Selectable>();
    if (s && s->Enabled()) return s;
  }
  return nullptr;
}

bool IsUnder(const GameObject& object, const GameObject& ancestor) {
  return &object == &ancestor || object.GetTransform().IsChildOf(ancestor.GetTransform());
}

struct HitWalk {
  glm::vec2 Point;
  Hit Found;

  // Goes depth first, last child first, and tests the object after its children: the reverse of
  // DrawWalk, so the first match is the one drawn on top. True ends the whole walk. A child
  // outside its parent's rectangle is still tested.
  bool Visit(GameObject& object, bool parentBlocks) {
    if (!object.ActiveSelf() || object.IsDestroyPending()) return false;
    bool blocks = parentBlocks;
    // A group that ignores its parents can block again below one that turned blocking off, which
    // is why the walk goes on into the children even when blocks is false.
    if (const CanvasGroup* group = object.GetComponent<CanvasGroup>(); group && group->Enabled())
      blocks = group->IgnoreParentGroups ? group->BlocksRaycasts : (parentBlocks && group->BlocksRaycasts);
    const std::vector<Transform*>& children = object.GetTransform().Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if (Visit((*it)->Owner(), blocks)) return true;
    if (!blocks) return false;
    const RectTransform* rect = object.GetComponent<RectTransform>();
    if (!rect) return false;
    for (const auto& component : object.Components()) {
      auto* graphic = dynamic_cast<Graphic*>(component.get());
      if (!graphic || !graphic->RaycastTarget || !graphic->IsActiveAndEnabled()) continue;
      // The graphics of one object share its rectangle, so a miss for one settles it for the rest.
      if (!rect->CanvasRect().Contains(Point)) return false;
      Found.Target = graphic;
      // Stays null when there is no enabled selectable on or above the object. Such a graphic
      // still keeps the touch from what lies behind it.
      Found.Handler = HandlerOf(object);
      return true;
    }
    return false;
  }
};

// Canvas y grows upwards and screen y downwards, so the top edge gives the screen y. Min (10, 20)
// and Size (100, 50) with scale 2 and height 1080 have Max().y 70, which gives x 20, y 1080 - 140
// = 940, width 200 and height 100.
ScreenRect ToScreen(const Rect& r, float scale, float screenHeight) {
  return {r.Min.x * scale, screenHeight - r.Max().y * scale, r.Size.x * scale, r.Size.y * scale};
}

// Appends one canvas's commands to Out, parents before children and earlier siblings before later
// ones, so later commands belong on top. Out is borrowed.
struct DrawWalk {
  DrawList* Out;
  float Scale;
  float ScreenHeight;

  // parentAlpha is the product of the fades above: a group at 0.5 inside another at 0.5 draws at
  // 0.25.
  void Visit(const GameObject& object, float parentAlpha) {
    if (!object.ActiveSelf() || object.IsDestroyPending()) return;
    float alpha = parentAlpha;
    if (const CanvasGroup* group = object.GetComponent<CanvasGroup>(); group && group->Enabled())
      alpha = group->IgnoreParentGroups ? group->Alpha : parentAlpha * group->Alpha;
    if (alpha <= 0.0f) {
      // Nothing of this draws, except what lies under a group that ignores the groups above.
      for (const Transform* child : object.GetTransform().Children()) VisitIgnoring(child->Owner());
      return;
    }
    const Selectable* selectable = object.GetComponent<Selectable>();
    if (const RectTransform* rect = object.GetComponent<RectTransform>()) {
      for (const auto& component : object.Components()) {
        auto* graphic = dynamic_cast<const Graphic*>(component.get());
        if (!graphic || !graphic->IsActiveAndEnabled()) continue;
        glm::vec4 colour = graphic->Colour;
        if (selectable && selectable->TargetGraphic.Get() == graphic) colour *= selectable->StateTint();
        colour.a *= alpha;
        // Hit testing does not look at colour, so a fully transparent graphic is not drawn but can
        // still take touches.
        if (colour.a <= 0.0f) continue;
        DrawCommand command;
        command.Colour = colour;
        command.Area = ToScreen(rect->CanvasRect(), Scale, ScreenHeight);
        command.Source = &object;
        if (const auto* image = dynamic_cast<const Image*>(graphic)) {
          command.Type = DrawCommand::Kind::Image;
          command.Sprite = image->Sprite;
          command.Fill = image->Fill;
          command.FillOrigin = image->FillOrigin;
          command.FillAmount = image->FillAmount();
          command.FillClockwise = image->FillClockwise;
        } else if (const auto* text = dynamic_cast<const Text*>(graphic)) {
          if (text->Value().empty()) continue;
          command.Type = DrawCommand::Kind::Text;
          command.Text = text->Value();
          command.FontSize = text->FontSize * Scale * rect->ToCanvas().Scale.y;
          command.Align = text->Align;
          command.VerticalAlign = text->VerticalAlign;
          command.Bold = text->Bold;
          command.Wrap = text->Wrap;
        } else {
          continue;
        }
        Out->Commands.push_back(std::move(command));
      }
    }
    // A button that cannot be pressed fades its label and icon with it, not only its face.
    if (selectable && !selectable->IsInteractable()) alpha *= selectable->Tint.Disabled.a;
    for (const Transform* child : object.GetTransform().Children()) Visit(child->Owner(), alpha);
  }
  // Under a transparent group: looks for groups that ignore it.
  void VisitIgnoring(const GameObject& object) {
    if (!object.ActiveSelf() || object.IsDestroyPending()) return;
    if (const CanvasGroup* group = object.GetComponent<CanvasGroup>();
        group && group->Enabled() && group->IgnoreParentGroups) {
      Visit(object, 1.0f);
      return;
    }
    for (const Transform* child : object.GetTransform().Children()) VisitIgnoring(child->Owner());
  }
};

// The active canvases on the scene's root objects (an object's first canvas), in scene order.
void CollectCanvases(const Scene& scene, std::vector<Canvas*>& out) {
  if (!scene.IsLive()) return;
  // Entries already in out keep their places; the sort covers those added from here on.
  const std::size_t first = out.size();
  for (Canvas* canvas : Canvas::Enabled()) {
    const GameObject& object = canvas->GetGameObject();
    if (&object.GetScene() != &scene || object.GetTransform().Parent() || object.IsDestroyPending() ||
        !object.ActiveSelf() || !canvas->IsActiveAndEnabled() || object.GetComponent<Canvas>() != canvas)
      continue;
    out.push_back(canvas);
  }
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), [](const Canvas* a, const Canvas* b) {
    return a->GetGameObject().SceneOrder() < b->GetGameObject().SceneOrder();
  });
}

}  // namespace

EventSystem& EventSystem::Current() {
  if (EventSystem* found = Find()) return *found;
  GameObject* object = Engine::Get().PersistentScene().CreateObject("EventSystem");
  return *object->AddComponent<EventSystem>();
}

EventSystem* EventSystem::Find() { return s_Current.Get(); }

void EventSystem::Awake() {
  if (!s_Current) s_Current = this;
  // A change of language reaches every text at once, hidden panels included.
  if (Services* services = Services::TryGet())
    m_LanguageListener =
        services->Lang().OnLanguageChanged.Subscribe([](const std::string&) { RelocaliseAll(Engine::Get()); });
}

void EventSystem::OnDestroy() {
  if (s_Current == this) s_Current.Reset();
  // Zero means no subscription. The services are looked up again because they may be gone by now.
  if (m_LanguageListener)
    if (Services* services = Services::TryGet()) services->Lang().OnLanguageChanged.Unsubscribe(m_LanguageListener);
  m_LanguageListener = 0;
}

// Lists the canvases from back to front. The stable sort keeps the collected order for equal
// SortOrder, so the persistent scene lies above the active one: A (0) and B (5) in the active
// scene and P (0) in the persistent one give A, P, B.
std::vector<Canvas*> EventSystem::Canvases() const {
  std::vector<Canvas*> canvases;
  Engine& engine = Engine::Get();
  if (const Scene* active = engine.ActiveScene()) CollectCanvases(*active, canvases);
  CollectCanvases(engine.PersistentScene(), canvases);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->SortOrder < b->SortOrder; });
  return canvases;
}

// The inverse of ToCanvas: with scale 2 and a screen 1080 high, canvas point (100, 500) is pixel
// (200, 80), and the other way round.
glm::vec2 EventSystem::ToPixels(const Canvas& canvas, glm::vec2 canvasPoint) const {
  const float scale = canvas.ScaleFactor(m_Screen);
  return {canvasPoint.x * scale, m_Screen.y - canvasPoint.y * scale};
}

glm::vec2 EventSystem::ToCanvas(const Canvas& canvas, glm::vec2 pixels) const {
  const float scale = canvas.ScaleFactor(m_Screen);
  return {pixels.x / scale, (m_Screen.y - pixels.y) / scale};
}

void EventSystem::RefreshLayouts() {
  for (Canvas* canvas : Canvases()) {
    std::vector<VerticalLayoutGroup*> groups;
    canvas->GetGameObject().GetComponentsInChildren<VerticalLayoutGroup>(groups);
    for (VerticalLayoutGroup* group : groups) group->Apply();
  }
}

// Searches the canvases from front to back and stops at the first with a target under the point.
// The point is converted per canvas, because scales can differ. Layouts are refreshed first so the
// rectangles are current.
Hit EventSystem::HitTest(glm::vec2 pixels) {
  RefreshLayouts();
  std::vector<Canvas*> canvases = Canvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    HitWalk walk{ToCanvas(**it, pixels), {}};
    if (walk.Visit((*it)->GetGameObject(), true)) {
      walk.Found.OnCanvas = *it;
      return walk.Found;
    }
  }
  return {};
}

// Reachable means that a touch on the centre of the rectangle would go to this selectable, so one
// whose centre is covered is not. blockedBy receives the hit found there, also on success, but
// stays untouched on the early return.
bool EventSystem::IsReachable(const Selectable& selectable, Hit* blockedBy) {
  const GameObject& object = selectable.GetGameObject();
  const RectTransform* rect = object.GetComponent<RectTransform>();
  const Canvas* canvas = rect ? rect->RootCanvas() : nullptr;
  if (!rect || !canvas || !object.ActiveInHierarchy()) return false;
  Hit hit = HitTest(ToPixels(*canvas, rect->CanvasRect().Center()));
  if (blockedBy) *blockedBy = hit;
  return hit.Handler == &selectable;
}

bool EventSystem::IsPointerOverUi(glm::vec2 pixels) { return static_cast<bool>(HitTest(pixels)); }

// Clears the old flag before setting the new one, so pressing the same selectable again leaves its
// flag set.
void EventSystem::SetPressed(PointerState& state, Selectable* selectable) {
  if (Selectable* old = state.Pressed.Get()) old->m_Pressed = false;
  state.Pressed = selectable;
  if (selectable) selectable->m_Pressed = true;
}

bool EventSystem::FeedPointerDown(long long pointer, glm::vec2 pixels) {
  Hit hit = HitTest(pixels);
  PointerState& state = m_Pointers[pointer];
  // Ends a press still held under this id, in case a second down comes without an up between.
  SetPressed(state, nullptr);
  SetSelected(nullptr);  // a touch or a click ends gamepad selection
  if (hit.Handler && hit.Handler->IsInteractable()) {
    SetPressed(state, hit.Handler);
    hit.Handler->OnPointerDown(ToCanvas(*hit.OnCanvas, pixels));
  }
  return static_cast<bool>(hit);
}

// The pressed selectable keeps getting drags after the pointer leaves its rectangle, in the units
// of its own root canvas. Hover is followed for the mouse alone.
bool EventSystem::FeedPointerMove(long long pointer, glm::vec2 pixels) {
  auto it = m_Pointers.find(pointer);
  Selectable* pressed = it != m_Pointers.end() ? it->second.Pressed.Get() : nullptr;
  if (pressed && pressed->IsInteractable()) {
    if (const RectTransform* rect = pressed->GetGameObject().GetComponent<RectTransform>())
      if (const Canvas* canvas = rect->RootCanvas()) pressed->OnPointerDrag(ToCanvas(*canvas, pixels));
  }
  if (pointer != MousePointer) return pressed != nullptr;
  Hit hit = HitTest(pixels);
  Selectable* hovered = hit.Handler;
  if (m_Hovered.Get() != hovered) {
    if (Selectable* old = m_Hovered.Get()) old->m_Hovered = false;
    m_Hovered = hovered;
    if (hovered) hovered->m_Hovered = true;
  }
  return pressed != nullptr || static_cast<bool>(hit);
}

// A click needs the release to land on the selectable that took the press, which must still be
// interactable. A release elsewhere gives no click but still counts as used by the UI.
bool EventSystem::FeedPointerUp(long long pointer, glm::vec2 pixels) {
  auto it = m_Pointers.find(pointer);
  Ref<Selectable> pressed = it != m_Pointers.end() ? it->second.Pressed : Ref<Selectable>();
  if (it != m_Pointers.end()) {
    // The press is cleared and its entry erased before OnPointerClick runs, so a click handler
    // that cancels or feeds pointers does not meet the old press. The copy in pressed outlives the
    // erase.
    SetPressed(it->second, nullptr);
    m_Pointers.erase(it);
  }
  Hit hit = HitTest(pixels);
  if (Selectable* s = pressed.Get(); s && hit.Handler == s && s->IsInteractable()) s->OnPointerClick();
  return static_cast<bool>(hit) || static_cast<bool>(pressed);
}

void EventSystem::CancelPointers() {
  for (auto& [id, state] : m_Pointers) SetPressed(state, nullptr);
  m_Pointers.clear();
}

void EventSystem::SetSelected(Selectable* selectable) {
  if (Selectable* old = m_Selected.Get()) old->m_Selected = false;
  m_Selected = selectable;
  if (selectable) selectable->m_Selected = true;
}

// Returns the cached modal while the checks below find no change. SortOrder, Modal, BlocksRaycasts
// and IgnoreParentGroups are plain fields that can be written without changing the hierarchy
// version, so the values last seen are compared one by one.
CanvasGroup* EventSystem::TopModal() const {
  ModalCache& cache = m_Modal;
  const Scene* active = Engine::Get().ActiveScene();
  // Version and scene must be compared first: the stored canvas and group pointers are followed
  // only while same holds, and after a change of structure they may be stale.
  bool same = cache.Valid && cache.Version == HierarchyVersion() && cache.ActiveScene == active;
  for (std::size_t i = 0; same && i < cache.Canvases.size(); ++i)
    same = cache.Canvases[i].Seen->SortOrder == cache.Canvases[i].SortOrder;
  for (std::size_t i = 0; same && i < cache.Groups.size(); ++i) {
    const ModalCache::SeenGroup& seen = cache.Groups[i];
    same = seen.Group->Modal == seen.Modal && seen.Group->BlocksRaycasts == seen.BlocksRaycasts &&
           seen.Group->IgnoreParentGroups == seen.IgnoreParentGroups;
  }
  if (same) return cache.Top;
  cache.Top = FindTopModal();
  cache.Version = HierarchyVersion();
  cache.ActiveScene = active;
  cache.Valid = true;
  return cache.Top;
}

// Scans from back to front, so the last open modal found is the topmost. It records closed groups
// too, because a change to one of them can open a modal.
CanvasGroup* EventSystem::FindTopModal() const {
  ModalCache& cache = m_Modal;
  cache.Canvases.clear();
  cache.Groups.clear();
  CanvasGroup* top = nullptr;
  std::vector<CanvasGroup*> groups;
  for (Canvas* canvas : Canvases()) {
    cache.Canvases.push_back({canvas, canvas->SortOrder});
    groups.clear();
    canvas->GetGameObject().GetComponentsInChildren<CanvasGroup>(groups);
    for (CanvasGroup* group : groups) {
      cache.Groups.push_back({group, group->Modal, group->BlocksRaycasts, group->IgnoreParentGroups});
      if (group->IsOpenModal()) top = group;  // later in drawing order is on top
    }
  }
  return top;
}

bool EventSystem::AnyModalOpen() const { return TopModal() != nullptr; }

// Lists what the gamepad may select. The cheaper tests come first, as IsReachable runs a layout
// pass and a hit test. Alpha is tested separately because hit testing ignores it, and the modal
// test drops selectables that could still be touched beside an open modal.
std::vector<Selectable*> EventSystem::ReachableSelectables() {
  std::vector<Selectable*> out;
  const CanvasGroup* modal = TopModal();
  for (Canvas* canvas : Canvases()) {
    std::vector<Selectable*> all;
    canvas->GetGameObject().GetComponentsInChildren<Selectable>(all);
    for (Selectable* s : all) {
      if (!s->Navigable || !s->IsInteractable()) continue;
      if (CanvasGroup::EffectiveAlpha(s->GetGameObject()) <= 0.0f) continue;
      if (modal && !IsUnder(s->GetGameObject(), modal->GetGameObject())) continue;
      if (IsReachable(*s)) out.push_back(s);
    }
  }
  return out;
}

// Without a starting point this picks a first selection, otherwise the best candidate in the
// direction, or null if none lies that way. Candidates have passed IsReachable and so have a
// RectTransform; from needs one too, and FeedNavigate passes only a reachable selection.
Selectable* EventSystem::FindNavigationTarget(const Selectable* from, Direction direction) {
  std::vector<Selectable*> candidates = ReachableSelectables();
  if (!from) {
    // Where the open groups say the first step goes, the topmost group first.
    std::vector<CanvasGroup*> groups;
    for (Canvas* canvas : Canvases()) canvas->GetGameObject().GetComponentsInChildren<CanvasGroup>(groups);
    for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
      if ((*g)->FirstSelected.empty() || !(*g)->IsOpen()) continue;
      // Tried in list order, so a later entry can stand in for an earlier one that cannot be
      // reached now.
      for (const Ref<Selectable>& first : (*g)->FirstSelected)
        if (std::find(candidates.begin(), candidates.end(), first.Get()) != candidates.end()) return first.Get();
    }
    // Else the one nearest the top-left corner: highest first, then leftmost.
    Selectable* best = nullptr;
    glm::vec2 bestPoint{0.0f};
    for (Selectable* s : candidates) {
      glm::vec2 c = s->GetGameObject().GetComponent<RectTransform>()->CanvasRect().Center();
      // Centres within half a unit in height count as one row. With the best at (200, 300), a
      // candidate at (50, 300.3) wins by being further left.
      if (!best || c.y > bestPoint.y + 0.5f || (std::abs(c.y - bestPoint.y) <= 0.5f && c.x < bestPoint.x)) {
        best = s;
        bestPoint = c;
      }
    }
    return best;
  }
  const glm::vec2 dir = direction == Direction::Up     ? glm::vec2(0, 1)
                        : direction == Direction::Down ? glm::vec2(0, -1)
                        : direction == Direction::Left ? glm::vec2(-1, 0)
                                                       : glm::vec2(1, 0);
  const glm::vec2 origin = from->GetGameObject().GetComponent<RectTransform>()->CanvasRect().Center();
  Selectable* best = nullptr;
  float bestScore = 0.0f;
  for (Selectable* s : candidates) {
    if (s == from) continue;
    const glm::vec2 d = s->GetGameObject().GetComponent<RectTransform>()->CanvasRect().Center() - origin;
    const float along = glm::dot(dir, d);
    // Drops what lies behind or exactly sideways, and also a centre equal to origin, which would
    // make the division below one by zero.
    if (along <= 0.0f) continue;
    // Nearer and straighter wins: the cosine to the direction over the distance.
    const float score = along / glm::dot(d, d);
    // Moving right, an offset of (100, 0) scores 100 / 10000 = 0.01 and one of (80, 80) scores 80
    // / 12800 = 0.00625, so the straight one wins. On a tie the earlier candidate stays.
    if (score > bestScore) {
      bestScore = score;
      best = s;
    }
  }
  return best;
}

// An unusable selection is dropped for this step only; m_Selected changes once a target is found.
// A usable selection with nowhere to go still returns true, so the press counts as used.
bool EventSystem::FeedNavigate(Direction direction) {
  Selectable* selected = m_Selected.Get();
  if (selected && (!selected->IsInteractable() || !IsReachable(*selected))) selected = nullptr;
  // A panel opened over the selection: start again inside it.
  if (const CanvasGroup* modal = TopModal();
      selected && modal && !IsUnder(selected->GetGameObject(), modal->GetGameObject()))
    selected = nullptr;
  if (selected && selected->OnMove(direction)) return true;
  Selectable* target = FindNavigationTarget(selected, direction);
  if (target) SetSelected(target);
  return target != nullptr || selected != nullptr;
}

// Tests the selection again at the press, since it may have been disabled or covered after it was
// made.
bool EventSystem::FeedSubmit() {
  Selectable* selected = m_Selected.Get();
  if (!selected || !selected->IsInteractable() || !IsReachable(*selected)) return false;
  selected->OnSubmit();
  return true;
}

bool EventSystem::FeedCancel() {
  if (CanvasGroup* modal = TopModal()) {
    if (auto* button = dynamic_cast<Button*>(modal->CancelButton.Get()); button && button->IsInteractable()) {
      button->Press();
      return true;
    }
  }
  // Not used by a panel: the game sees it as the back key in the next frame.
  m_CancelFrame = Engine::Get().Time().FrameCount() + 1;
  m_HasCancel = true;
  return false;
}

// Tests for equality, so a cancel lasts one frame: fed in frame 41, it shows in 42 and is gone in
// 43. m_HasCancel keeps the initial m_CancelFrame from matching.
bool EventSystem::CancelPressedThisFrame() const {
  return m_HasCancel && m_CancelFrame == Engine::Get().Time().FrameCount();
}

// Refills out with the back canvas first. The layout pass must precede the walks, which read the
// rectangles.
void EventSystem::BuildDrawList(DrawList& out) {
  out.Clear();
  out.ScreenSize = m_Screen;
  RefreshLayouts();
  for (Canvas* canvas : Canvases()) {
    DrawWalk walk{&out, canvas->ScaleFactor(m_Screen), m_Screen.y};
    walk.Visit(canvas->GetGameObject(), 1.0f);
  }
}

// Searches breadth first, so the match nearest to root wins. root itself is not compared, and an
// object about to be destroyed is skipped with its subtree.
GameObject* FindDescendant(GameObject& root, std::string_view name) {
  std::vector<GameObject*> queue{&root};
  for (std::size_t i = 0; i < queue.size(); ++i) {
    for (Transform* child : queue[i]->GetTransform().Children()) {
      GameObject& o = child->Owner();
      if (o.IsDestroyPending()) continue;
      if (o.Name() == name) return &o;
      queue.push_back(&o);
    }
  }
  return nullptr;
}

namespace {

// A segment may lie at any depth below the one before, so "Panel/Ok" also finds Panel/Row/Ok. The
// first match for a segment is final, with no return to try another Panel. Empty segments are
// skipped.
GameObject* Descend(GameObject& start, std::string_view rest) {
  GameObject* at = &start;
  while (at && !rest.empty()) {
    const std::size_t slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (!segment.empty()) at = FindDescendant(*at, segment);
  }
  return at;
}

GameObject* FindIn(const Scene& scene, std::string_view head, std::string_view rest) {
  // Roots first, then any object of that name.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& object : scene.Objects()) {
      if (object->IsDestroyPending() || object->Name() != head) continue;
      // Pass 0 keeps roots and pass 1 the other objects. If rest is not found under one object,
      // the next of the same name is tried.
      if ((pass == 0) != (object->GetTransform().Parent() == nullptr)) continue;
      if (GameObject* found = Descend(*object, rest)) return found;
    }
  }
  return nullptr;
}

}  // namespace

// The active scene wins over the persistent one for equal paths. A path starting with a slash has
// an empty head and finds nothing.
GameObject* FindWidgetObject(Engine& engine, std::string_view path) {
  const std::size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  if (head.empty()) return nullptr;
  if (const Scene* active = engine.ActiveScene())
    if (GameObject* found = FindIn(*active, head, rest)) return found;
  return FindIn(engine.PersistentScene(), head, rest);
}

// Joins the names from the root down, as in Canvas/Panel/Ok. Where names repeat, FindWidgetObject
// may return another object for the same path.
std::string WidgetPath(const GameObject& object) {
  std::string path = object.Name();
  for (const Transform* t = object.GetTransform().Parent(); t; t = t->Parent()) path = t->Owner().Name() + "/" + path;
  return path;
}

}  // namespace engine::ui
