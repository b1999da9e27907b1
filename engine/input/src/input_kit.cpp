/*
 * Device, touch and script calls record raw state as events arrive, and PollInput folds it into
 * the named buttons and axes that the GetButton family and GetAxis read. Presses are also latched
 * between polls, so a tap that begins and ends before the next PollInput is still reported. Motion
 * deltas add up in the same way until a poll consumes them. Fingers remember controls by index
 * into m_Controls, and AddControl keeps those indexes valid by replacing in place or appending.
 */
#include "engine/input/input_kit.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace engine {
namespace {
constexpr std::size_t Index(Key k) { return static_cast<std::size_t>(k); }
constexpr std::size_t Index(MouseButton b) { return static_cast<std::size_t>(b); }
constexpr std::size_t Index(PadButton b) { return static_cast<std::size_t>(b); }
constexpr std::size_t Index(PadAxis a) { return static_cast<std::size_t>(a); }
}  // namespace

// An unknown name reads as false without adding an entry. The flag is the one stored by the last
// PollInput and stays up until the next.
bool InputKit::GetButtonDown(std::string_view name) const {
  auto it = m_Buttons.find(name);
  return it != m_Buttons.end() && it->second.Down;
}
bool InputKit::GetButtonUp(std::string_view name) const {
  auto it = m_Buttons.find(name);
  return it != m_Buttons.end() && it->second.Up;
}
bool InputKit::GetButton(std::string_view name) const {
  auto it = m_Buttons.find(name);
  return it != m_Buttons.end() && it->second.Held;
}
float InputKit::GetAxis(std::string_view name) const {
  auto it = m_Axes.find(name);
  return it != m_Axes.end() ? it->second : 0.0f;
}
// This is the live state written by FeedKey, so it can change between polls, while GetKeyDown
// reads the copy PollInput took.
bool InputKit::GetKey(Key key) const { return m_Keys[Index(key)]; }
bool InputKit::GetKeyDown(Key key) const { return m_KeysDown[Index(key)]; }

TouchControl& InputKit::AddControl(TouchControl control) {
  for (TouchControl& c : m_Controls)
    if (c.Name == control.Name) return c = std::move(control);
  m_Controls.push_back(std::move(control));
  return m_Controls.back();
}

TouchControl* InputKit::FindControl(std::string_view name) {
  for (TouchControl& c : m_Controls)
    if (c.Name == name) return &c;
  return nullptr;
}

// Visibility matters when ControlAt looks for a control. A finger already holding one keeps it
// until the finger lifts.
void InputKit::SetVisible(std::string_view name, bool visible) {
  if (TouchControl* c = FindControl(name)) c->Visible = visible;
}
void InputKit::SetSize(std::string_view name, glm::vec2 size) {
  if (TouchControl* c = FindControl(name)) c->Area.Size = size;
}
void InputKit::SetSwipeIn(std::string_view name, bool swipeIn) {
  if (TouchControl* c = FindControl(name)) c->SwipeIn = swipeIn;
}

void InputKit::BindKey(Key key, std::string button) { m_KeyButtons[key] = std::move(button); }
// Bindings accumulate, so one key can drive several axes, and opposite keys bound at 1 and -1
// cancel to 0 when both are held.
void InputKit::BindKeyAxis(Key key, std::string axis, float value) {
  m_KeyAxes.push_back({key, {std::move(axis), value}});
}
void InputKit::BindMouseButton(MouseButton button, std::string name) { m_MouseButtons[button] = std::move(name); }
void InputKit::BindMouseLook(std::string axisX, std::string axisY) {
  m_MouseLookX = std::move(axisX);
  m_MouseLookY = std::move(axisY);
}
void InputKit::BindPadButton(PadButton button, std::string name) { m_PadButtons[button] = std::move(name); }
void InputKit::BindPadAxis(PadAxis axis, std::string name, float scale, float deadZone) {
  m_PadAxes.push_back({axis, std::move(name), scale, deadZone});
}

void InputKit::FeedKey(Key key, bool down) {
  if (key == Key::Unknown || key == Key::Count) return;
  // Only the change from up to down latches a press; repeated down events for a held key do
  // nothing more.
  if (down && !m_Keys[Index(key)]) {
    m_LastSource = Source::KeyboardMouse;
    m_KeyPressedSincePoll[Index(key)] = true;
    if (auto it = m_KeyButtons.find(key); it != m_KeyButtons.end()) m_PressedSincePoll[it->second] = true;
  }
  m_Keys[Index(key)] = down;
}

void InputKit::FeedMouseButton(MouseButton button, bool down) {
  if (button == MouseButton::Count) return;
  if (down) m_LastSource = Source::KeyboardMouse;
  if (down && !m_Mouse[Index(button)])
    if (auto it = m_MouseButtons.find(button); it != m_MouseButtons.end()) m_PressedSincePoll[it->second] = true;
  m_Mouse[Index(button)] = down;
}

void InputKit::FeedMouseMotion(glm::vec2 deltaPixels) { m_MouseDelta += deltaPixels; }

void InputKit::FeedPadButton(PadButton button, bool down) {
  if (button == PadButton::Count) return;
  if (down) m_LastSource = Source::Pad;
  if (down && !m_Pad[Index(button)])
    if (auto it = m_PadButtons.find(button); it != m_PadButtons.end()) m_PressedSincePoll[it->second] = true;
  m_Pad[Index(button)] = down;
}

void InputKit::FeedPadAxis(PadAxis axis, float value) {
  if (axis == PadAxis::Count) return;
  m_PadAxis[Index(axis)] = std::clamp(value, -1.0f, 1.0f);
  if (std::abs(value) > 0.5f) m_LastSource = Source::Pad;  // a push, not a resting stick's drift
}

// Scale follows height alone: a 1080 reference on a 2160 screen gives 2. The floors of 1 prevent
// division by zero before a size is set.
float InputKit::ScreenScale() const { return std::max(m_Screen.y, 1.0f) / std::max(m_Reference.y, 1.0f); }

InputKit::ScreenArea InputKit::AreaOnScreen(const TouchControl& control) const {
  const glm::vec2 screen = glm::max(m_Screen, glm::vec2(1.0f));
  const glm::vec2 ref = glm::max(m_Reference, glm::vec2(1.0f));
  glm::vec2 centre, size;  // pixels, origin bottom-left for now
  if (control.Stretch) {
    centre = control.Area.Center / ref * screen;
    size = control.Area.Size / ref * screen;
  } else {
    // Anchored to the nearer edge on each axis: the offset from it keeps its reference length.
    const float s = ScreenScale();
    // With a 1920x1080 reference on a 2400x1080 screen, a centre at x 1720 anchors right and lands
    // at 2400 - 200 = 2200; stretched, it would land at 2150. A centre exactly halfway takes the
    // right or top edge.
    const glm::vec2 anchor(control.Area.Center.x < ref.x * 0.5f ? 0.0f : 1.0f,
                           control.Area.Center.y < ref.y * 0.5f ? 0.0f : 1.0f);
    centre = anchor * screen + (control.Area.Center - anchor * ref) * s;
    size = control.Area.Size * s;
  }
  // Reference units run up from the bottom; pixels run down from the top.
  return {{centre.x, screen.y - centre.y}, size};
}

// Returns an index into m_Controls, or -1 for none. Among overlapping controls the earliest added
// wins, with a look pad used only when nothing else matches.
int InputKit::ControlAt(glm::vec2 p, bool swipeInOnly) const {
  // Buttons and the stick sit on top of the look pad.
  int lookPad = -1;
  for (std::size_t i = 0; i < m_Controls.size(); ++i) {
    const TouchControl& c = m_Controls[i];
    if (!c.Visible || (swipeInOnly && !c.SwipeIn) || !AreaOnScreen(c).Contains(p)) continue;
    if (c.Type == TouchControl::Kind::LookPad) {
      if (lookPad < 0) lookPad = static_cast<int>(i);
      continue;
    }
    return static_cast<int>(i);
  }
  return lookPad;
}

void InputKit::FeedTouch(long long finger, glm::vec2 pixels, bool down) {
  if (!m_TouchShown) return;
  const glm::vec2 p = pixels;
  m_LastSource = Source::Touch;
  auto it = m_Fingers.find(finger);
  if (!down) {
    if (it != m_Fingers.end()) m_Fingers.erase(it);
    return;
  }
  if (it == m_Fingers.end()) {
    Finger f;
    // The control is chosen once, on landing, and kept until the finger lifts, so a thumb may
    // drift outside a stick and still steer it.
    f.Control = ControlAt(p, false);
    f.Last = p;
    if (f.Control >= 0 && m_Controls[static_cast<std::size_t>(f.Control)].Type == TouchControl::Kind::Button)
      m_PressedSincePoll[m_Controls[static_cast<std::size_t>(f.Control)].Name] = true;
    m_Fingers.emplace(finger, f);
    return;
  }
  Finger& f = it->second;
  const glm::vec2 delta = p - f.Last;
  f.Last = p;
  // The first swipe-in control entered is also kept until the finger lifts.
  if (f.SwipeControl < 0) {
    int entered = ControlAt(p, true);
    if (entered >= 0 && entered != f.Control) f.SwipeControl = entered;
  }
  for (int c : {f.Control, f.SwipeControl}) {
    if (c >= 0 && m_Controls[static_cast<std::size_t>(c)].Type == TouchControl::Kind::LookPad) {
      m_TouchLookDelta += delta;
      // Stops after one look pad, so a finger linked to two does not count its motion twice.
      break;
    }
  }
}

// m_Buttons is left alone, so the next PollInput sees the device-held buttons drop and reports Up.
// Script presses and axes survive.
void InputKit::ReleaseAll() {
  m_Keys.fill(false);
  m_Mouse.fill(false);
  m_Pad.fill(false);
  m_PadAxis.fill(0.0f);
  m_Fingers.clear();
  m_MouseDelta = glm::vec2(0.0f);
}

void InputKit::ScriptPress(std::string_view button) {
  auto& held = m_ScriptHeld[std::string(button)];
  if (!held) m_PressedSincePoll[std::string(button)] = true;
  held = true;
}
void InputKit::ScriptRelease(std::string_view button) { m_ScriptHeld[std::string(button)] = false; }
// A script axis keeps its value until set again, whereas ScriptLook adds up and is spent by one
// poll.
void InputKit::ScriptAxis(std::string_view axis, float value) { m_ScriptAxes[std::string(axis)] = value; }
void InputKit::ScriptLook(glm::vec2 delta) { m_ScriptLook += delta; }

// Each call consumes the latches and deltas, so a second call in the same frame would clear the
// Down and Up flags before they were read.
void InputKit::PollInput() {
  // Which named buttons are held now, from every source.
  std::set<std::string, std::less<>> held;
  for (const auto& [key, name] : m_KeyButtons)
    if (m_Keys[Index(key)]) held.insert(name);
  for (const auto& [button, name] : m_MouseButtons)
    if (m_Mouse[Index(button)]) held.insert(name);
  for (const auto& [button, name] : m_PadButtons)
    if (m_Pad[Index(button)]) held.insert(name);
  for (const auto& [name, on] : m_ScriptHeld)
    if (on) held.insert(name);
  for (const auto& [id, f] : m_Fingers)
    if (f.Control >= 0 && m_Controls[static_cast<std::size_t>(f.Control)].Type == TouchControl::Kind::Button)
      held.insert(m_Controls[static_cast<std::size_t>(f.Control)].Name);

  std::set<std::string, std::less<>> names(held.begin(), held.end());
  // Buttons already known must be visited too, or a released one would never get its Up or lose
  // old flags.
  for (const auto& [name, state] : m_Buttons) names.insert(name);
  for (const auto& [name, pressed] : m_PressedSincePoll) names.insert(name);
  for (const std::string& name : names) {
    ButtonState& s = m_Buttons[name];
    const bool was = s.Held;
    const bool now = held.count(name) > 0;
    const bool flashed = m_PressedSincePoll.count(name) > 0;  // pressed and maybe released since
    s.Held = now;
    // A tap wholly between polls has was and now false but flashed true, giving Down and Up
    // together with Held false.
    s.Down = (now && !was) || (flashed && !was);
    s.Up = (!now && was) || (flashed && !now);
  }
  m_PressedSincePoll.clear();

  // Axes.
  for (auto& [name, value] : m_Axes) value = 0.0f;
  for (const auto& [key, binding] : m_KeyAxes)
    if (m_Keys[Index(key)]) m_Axes[binding.first] += binding.second;
  for (const PadBinding& b : m_PadAxes) {
    float v = m_PadAxis[Index(b.Axis)];
    // Values beyond the dead zone are not rescaled: with a zone of 0.2, 0.19 becomes 0 and 0.25
    // stays 0.25.
    v = std::abs(v) < b.DeadZone ? 0.0f : v;
    m_Axes[b.Name] += v * b.Scale;
  }
  for (const TouchControl& c : m_Controls) {
    if (c.Type != TouchControl::Kind::Stick) continue;
    for (const auto& [id, f] : m_Fingers) {
      if (f.Control < 0 || &m_Controls[static_cast<std::size_t>(f.Control)] != &c) continue;
      const ScreenArea area = AreaOnScreen(c);
      // For radius 100 at scale 2, a finger 100 pixels above the centre gives -0.5, flipped below
      // to 0.5. Past the radius only direction counts.
      glm::vec2 d = (f.Last - area.Center) / std::max(c.Radius * ScreenScale(), 1.0f);
      d.y = -d.y;  // pixels run down; the stick's up is positive
      if (glm::length(d) > 1.0f) d = glm::normalize(d);
      if (!c.AxisX.empty()) m_Axes[c.AxisX] += d.x;
      if (!c.AxisY.empty()) m_Axes[c.AxisY] += d.y;
    }
  }
  for (const auto& [name, value] : m_ScriptAxes) m_Axes[name] += value;
  // A key and a pad both giving 1 end at 1, not 2. Look axes are exempt because they carry rates.
  for (auto& [name, value] : m_Axes)
    if (name != m_MouseLookX && name != m_MouseLookY) value = std::clamp(value, -1.0f, 1.0f);

  // Look: pixel deltas become rates, so turning is independent of the frame time.
  const float dt = std::max(m_Engine->Time().UnscaledDeltaTime(), 1e-4f);
  glm::vec2 look = (m_MouseDelta + m_TouchLookDelta) / dt * LookScale;
  look.y = -look.y;  // screen y runs down; looking up is positive
  // Script look is added after the division and flip, so it is already a rate with up positive.
  look += m_ScriptLook;
  if (!m_MouseLookX.empty()) m_Axes[m_MouseLookX] += look.x;
  if (!m_MouseLookY.empty()) {
    float& y = m_Axes[m_MouseLookY];
    y += look.y;
    // The whole axis flips, including key, pad and script contributions.
    if (InvertLook) y = -y;
  }
  m_MouseDelta = m_TouchLookDelta = m_ScriptLook = glm::vec2(0.0f);

  for (std::size_t i = 0; i < m_KeysDown.size(); ++i) m_KeysDown[i] = m_KeyPressedSincePoll[i];
  m_KeyPressedSincePoll.fill(false);
}

}  // namespace engine
