#pragma once
// The touch-controls kit: named buttons ("Shoot", "Jump"...), named axes ("Horizontal",
// "LookHor"...) and a look pad, queried once per frame. Every source feeds the same names:
//   - on-screen touch controls: buttons, a stick and the look pad laid out in reference units,
//     multi-touch, each finger owned by the control it went down on (or, for a control with its
//     swipe-in flag set, the one it slid into). On a screen of another shape the controls keep
//     their distance from the nearest edges, scaled by the screen's height (as the interface's
//     canvases are), so the thumbs find them in the same corners on every phone; a stretched
//     control (the look pad) covers the same fraction of the screen.
//   - keyboard and mouse, through key, mouse-button and mouse-look bindings
//   - a gamepad, through pad-button and pad-axis bindings
//   - a script (the headless runner): press, release, axis values, look deltas
// The platform layer calls the Feed* operations from its events; the kit turns them into this
// frame's state in PollInput (the first thing of every frame). Main thread only.
//
// Look axes are rates: a mouse or finger movement of d pixels in a frame of t seconds reads as
// d / t * LookScale, so code that turns by axis * t * speed turns by d * LookScale * speed.

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/input/keys.h"

namespace engine {

struct Rect {
  glm::vec2 Center{0.0f};  // reference units, origin at the bottom left
  glm::vec2 Size{0.0f};
  bool Contains(glm::vec2 p) const {
    glm::vec2 d = glm::abs(p - Center);
    return d.x <= Size.x * 0.5f && d.y <= Size.y * 0.5f;
  }
};

// One on-screen button, or the stick, or the look pad.
struct TouchControl {
  enum class Kind { Button, Stick, LookPad };
  std::string Name;
  Kind Type = Kind::Button;
  Rect Area;
  bool Visible = true;
  bool SwipeIn = false;
  bool Stretch = false;  // the area scales with the screen in both directions
  // Stick only: the axes it drives and the radius (reference units) of full deflection.
  std::string AxisX, AxisY;
  float Radius = 120.0f;
};

class InputKit final : public EngineSystem {
public:
  explicit InputKit(Engine& engine) : m_Engine(&engine) {}

  // --- What game code asks, every frame.
  bool GetButtonDown(std::string_view name) const;  // pressed this frame
  bool GetButtonUp(std::string_view name) const;    // released this frame
  bool GetButton(std::string_view name) const;      // held
  float GetAxis(std::string_view name) const;
  bool GetKey(Key key) const;      // held
  bool GetKeyDown(Key key) const;  // pressed this frame

  // --- The on-screen controls.
  void SetReferenceSize(glm::vec2 size) { m_Reference = size; }
  glm::vec2 ReferenceSize() const { return m_Reference; }
  void SetScreenSize(glm::vec2 pixels) { m_Screen = pixels; }
  glm::vec2 ScreenSize() const { return m_Screen; }
  // Where a control sits on the screen: its centre and size in pixels, origin at the top left.
  struct ScreenArea {
    glm::vec2 Center{0.0f};
    glm::vec2 Size{0.0f};
    bool Contains(glm::vec2 p) const {
      glm::vec2 d = glm::abs(p - Center);
      return d.x <= Size.x * 0.5f && d.y <= Size.y * 0.5f;
    }
  };
  ScreenArea AreaOnScreen(const TouchControl& control) const;
  // Pixels per reference unit for controls that do not stretch.
  float ScreenScale() const;
  TouchControl& AddControl(TouchControl control);
  TouchControl* FindControl(std::string_view name);
  const std::vector<TouchControl>& Controls() const { return m_Controls; }
  void SetVisible(std::string_view name, bool visible);
  void SetSize(std::string_view name, glm::vec2 size);
  void SetSwipeIn(std::string_view name, bool swipeIn);
  bool TouchControlsShown() const { return m_TouchShown; }

  // Where the player's last press or push came from, so hints can name the right key or button.
  enum class Source { KeyboardMouse, Pad, Touch };
  Source LastSource() const { return m_LastSource; }
  void SetTouchControlsShown(bool shown) { m_TouchShown = shown; }

  // --- Bindings of the desktop and gamepad sources.
  void BindKey(Key key, std::string button);
  void BindKeyAxis(Key key, std::string axis, float value);
  void BindMouseButton(MouseButton button, std::string name);
  void BindMouseLook(std::string axisX, std::string axisY);
  void BindPadButton(PadButton button, std::string name);
  void BindPadAxis(PadAxis axis, std::string name, float scale = 1.0f, float deadZone = 0.15f);
  float LookScale = 0.01f;   // axis units per (pixel per second)
  float PadLookRate = 1.5f;  // look axis value at full right-stick deflection
  bool InvertLook = false;

  // --- Feeds, from the platform layer's events (pixels with the origin at the top left).
  void FeedKey(Key key, bool down);
  void FeedMouseButton(MouseButton button, bool down);
  void FeedMouseMotion(glm::vec2 deltaPixels);
  void FeedPadButton(PadButton button, bool down);
  void FeedPadAxis(PadAxis axis, float value);                    // sticks -1..1, triggers 0..1
  void FeedTouch(long long finger, glm::vec2 pixels, bool down);  // down, move (down again), up
  void ReleaseAll();                                              // focus lost: nothing stays held

  // --- The script source (headless runner and tests).
  void ScriptPress(std::string_view button);
  void ScriptRelease(std::string_view button);
  void ScriptAxis(std::string_view axis, float value);  // stays until changed
  void ScriptLook(glm::vec2 delta);                     // one frame of look, in axis units

  void PollInput() override;

private:
  struct ButtonState {
    bool Held = false;
    bool Down = false;
    bool Up = false;
  };
  struct Finger {
    int Control = -1;       // the control it went down on (index into m_Controls), -1 for none
    int SwipeControl = -1;  // a swipe-in control it slid into later
    glm::vec2 Last{0.0f};   // pixels
  };
  struct PadBinding {
    PadAxis Axis;
    std::string Name;
    float Scale;
    float DeadZone;
  };
  int ControlAt(glm::vec2 pixels, bool swipeInOnly) const;
  int HeldCount(std::string_view name) const;

  Engine* m_Engine;
  glm::vec2 m_Reference{1920.0f, 1080.0f};
  glm::vec2 m_Screen{1920.0f, 1080.0f};
  std::vector<TouchControl> m_Controls;
  bool m_TouchShown = true;
  Source m_LastSource = Source::KeyboardMouse;

  std::map<Key, std::string> m_KeyButtons;
  std::vector<std::pair<Key, std::pair<std::string, float>>> m_KeyAxes;
  std::map<MouseButton, std::string> m_MouseButtons;
  std::string m_MouseLookX, m_MouseLookY;
  std::map<PadButton, std::string> m_PadButtons;
  std::vector<PadBinding> m_PadAxes;

  // Raw source state, changed by the feeds between frames.
  std::array<bool, static_cast<std::size_t>(Key::Count)> m_Keys{};
  std::array<bool, static_cast<std::size_t>(Key::Count)> m_KeyPressedSincePoll{};
  std::array<bool, static_cast<std::size_t>(MouseButton::Count)> m_Mouse{};
  std::array<bool, static_cast<std::size_t>(PadButton::Count)> m_Pad{};
  std::array<float, static_cast<std::size_t>(PadAxis::Count)> m_PadAxis{};
  glm::vec2 m_MouseDelta{0.0f};
  glm::vec2 m_TouchLookDelta{0.0f};
  std::map<long long, Finger> m_Fingers;
  std::map<std::string, bool, std::less<>> m_ScriptHeld;
  std::map<std::string, float, std::less<>> m_ScriptAxes;
  glm::vec2 m_ScriptLook{0.0f};
  // Presses that began and ended between two polls still count as pressed that frame.
  std::map<std::string, bool, std::less<>> m_PressedSincePoll;

  // This frame's state.
  std::map<std::string, ButtonState, std::less<>> m_Buttons;
  std::map<std::string, float, std::less<>> m_Axes;
  std::array<bool, static_cast<std::size_t>(Key::Count)> m_KeysDown{};
};

}  // namespace engine
