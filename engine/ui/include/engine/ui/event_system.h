#pragma once
// EventSystem: where input meets the widgets, and where the renderer reads what to draw. One
// lives in the persistent scene (EventSystem::Current() finds or makes it).
//
// Input, from the platform layer (pixels, origin top-left, y down), between frames:
//   FeedPointerDown/Move/Up(id, pixels)   mouse (any id, say MousePointer) and every finger
//   FeedNavigate(direction)               gamepad d-pad / stick, arrow keys
//   FeedSubmit()                          gamepad south button, Enter
//   FeedCancel()                          gamepad east button, Escape, the phone's back key
// Each returns whether the interface took it; what it did not take belongs to the game (look,
// shoot). A touch goes to the topmost widget under it whose canvas groups block raycasts: the
// canvases from the highest sort order down, and in each the widgets from the last drawn up.
// A button is clicked when the pointer goes down and up on it while it is interactable.
//
// Navigation moves the selection to the nearest navigable, interactable selectable in that
// direction that a touch at its centre would reach (so a panel open on top keeps the selection
// inside it). The first step with nothing selected goes to the first reachable one the topmost
// open group names as FirstSelected, else to the one nearest the top-left corner.
//
// Drawing: BuildDrawList() lays out and lists every visible widget of every active canvas.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/ui_types.h"

namespace engine {
class Engine;
class GameObject;
class Scene;
}  // namespace engine

namespace engine::ui {

class Canvas;
class CanvasGroup;
class Graphic;
class Selectable;

// What a hit test found: the graphic that took the touch and the selectable it goes to.
struct Hit {
  Graphic* Target = nullptr;
  Selectable* Handler = nullptr;
  Canvas* OnCanvas = nullptr;
  explicit operator bool() const { return Target != nullptr; }
};

class EventSystem : public Component {
public:
  static constexpr long long MousePointer = -1;

  // The event system of the running engine: found, or made in the persistent scene.
  static EventSystem& Current();
  // The one that exists, or null.
  static EventSystem* Find();

  void Awake() override;
  void OnDestroy() override;

  // The screen, in pixels. Headless programs keep the default.
  void SetScreenSize(glm::vec2 pixels) { m_Screen = pixels; }
  glm::vec2 ScreenSize() const { return m_Screen; }

  bool FeedPointerDown(long long pointer, glm::vec2 pixels);
  bool FeedPointerMove(long long pointer, glm::vec2 pixels);
  bool FeedPointerUp(long long pointer, glm::vec2 pixels);
  bool FeedNavigate(Direction direction);
  bool FeedSubmit();
  bool FeedCancel();
  // Releases every pointer without a click (focus lost).
  void CancelPointers();

  // True in the frame after a FeedCancel (the menu reads it as the back key).
  bool CancelPressedThisFrame() const;
  // Whether the pointer is over a widget that would take it.
  bool IsPointerOverUi(glm::vec2 pixels);
  // A modal panel is open (the game then leaves the gamepad's buttons to the interface).
  bool AnyModalOpen() const;

  Selectable* Selected() const { return m_Selected.Get(); }
  void SetSelected(Selectable* selectable);

  // The topmost widget at a point in screen pixels.
  Hit HitTest(glm::vec2 pixels);
  // Whether a touch at the centre of the selectable would reach it, and if not, what it reaches.
  bool IsReachable(const Selectable& selectable, Hit* blockedBy = nullptr);
  // Canvas units of a canvas <-> screen pixels.
  glm::vec2 ToPixels(const Canvas& canvas, glm::vec2 canvasPoint) const;
  glm::vec2 ToCanvas(const Canvas& canvas, glm::vec2 pixels) const;

  // Brings every enabled vertical layout group of every active canvas up to date.
  void RefreshLayouts();
  void BuildDrawList(DrawList& out);

  // The active canvases, in drawing order (lowest sort order first, then scene order).
  std::vector<Canvas*> Canvases() const;

private:
  struct PointerState {
    Ref<Selectable> Pressed;
  };
  Selectable* FindNavigationTarget(const Selectable* from, Direction direction);
  std::vector<Selectable*> ReachableSelectables();
  // The topmost open modal group, or null. Kept from the last walk while nothing it depends on
  // changed (see ModalCache).
  CanvasGroup* TopModal() const;
  CanvasGroup* FindTopModal() const;
  void SetPressed(PointerState& state, Selectable* selectable);

  // What the last walk for the topmost modal group saw. It holds while the hierarchy is the same
  // (HierarchyVersion) and no canvas's sort order or group's Modal, BlocksRaycasts or
  // IgnoreParentGroups field (public fields, written without a call) differs from what was seen;
  // every group that can decide the answer is in Groups, since a group outside it sits under an
  // inactive object and can only come into play through a hierarchy change.
  struct ModalCache {
    struct SeenCanvas {
      const Canvas* Seen;
      int SortOrder;
    };
    struct SeenGroup {
      const CanvasGroup* Group;
      bool Modal;
      bool BlocksRaycasts;
      bool IgnoreParentGroups;
    };
    bool Valid = false;
    std::uint64_t Version = 0;
    const Scene* ActiveScene = nullptr;
    std::vector<SeenCanvas> Canvases;
    std::vector<SeenGroup> Groups;
    CanvasGroup* Top = nullptr;
  };

  static inline Ref<EventSystem> s_Current;
  mutable ModalCache m_Modal;

  glm::vec2 m_Screen{1920.0f, 1080.0f};
  std::map<long long, PointerState> m_Pointers;
  Ref<Selectable> m_Hovered;
  Ref<Selectable> m_Selected;
  std::uint64_t m_CancelFrame = 0;
  bool m_HasCancel = false;
  int m_LanguageListener = 0;
};

// The object at a path of names, "Panel/Button": the first segment is any object of the active
// scene (then the persistent one) by that name, each later one a descendant by that name at any
// depth (the nearest first). Null when there is none.
GameObject* FindWidgetObject(Engine& engine, std::string_view path);
// The nearest descendant of root (not root itself) of that name, breadth first; null when none.
GameObject* FindDescendant(GameObject& root, std::string_view name);
// The path of an object from its tree's root, "Canvas/Panel/Button".
std::string WidgetPath(const GameObject& object);

}  // namespace engine::ui
