#pragma once
// InputEvents: a person's input handed to the platform layer, which delivers it through its own
// event queue exactly as it delivers the devices' events (the widgets first, then the input kit).
// The desktop game's scripts and end-to-end tests drive the game this way, so a scripted key
// press takes the whole path a real one does. The platform layer implements it; the game only
// sees this interface.
//
// Positions are window pixels, origin at the top left. Names for keys and pad buttons:
//   KeyFromName("w"), KeyFromName("space"), KeyFromName("enter"), KeyFromName("f3") ...
//   PadButtonFromName("a"), PadButtonFromName("start"), PadButtonFromName("dpup") ...

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/input/keys.h"

namespace engine {

enum class TouchPhase { Down, Move, Up };

class InputEvents {
public:
  virtual ~InputEvents() = default;
  // Down or up now; a tap goes down now and up one frame later.
  virtual void Key(engine::Key key, bool down) = 0;
  virtual void KeyTap(engine::Key key) = 0;
  // A relative movement: looks while the pointer is captured, moves the free pointer otherwise.
  virtual void MouseMove(glm::vec2 delta) = 0;
  virtual void MouseButton(engine::MouseButton button, bool down) = 0;
  // Moves the free pointer there, presses the left button, and lets it go one frame later.
  virtual void MouseClick(glm::vec2 windowPixels) = 0;
  virtual void PadButton(engine::PadButton button, bool down) = 0;
  virtual void Touch(TouchPhase phase, long long finger, glm::vec2 windowPixels) = 0;
  // The window as a person changes it: dragged to a new size (or a phone turned), and the
  // window losing or getting the keyboard's focus (another window clicked, the game clicked again).
  virtual void WindowSize(glm::ivec2 windowPixels) = 0;
  virtual void WindowFocus(bool focused) = 0;
  // Screen (drawable) pixels per window pixel: above 1 on a high-density display.
  virtual glm::vec2 ScreenPixelsPerWindowPixel() const = 0;
};

// Lower-case names: letters, digits ("1"), "space", "enter" ("return"), "escape" ("esc"), "tab",
// "backspace", "shift"/"lshift"/"rshift", "ctrl"/"lctrl"/"rctrl", "alt"/"lalt"/"ralt", "up",
// "down", "left", "right", "f1".."f12". Upper case works too. Unknown: Key::Unknown.
Key KeyFromName(std::string_view name);
// "a"/"south", "b"/"east", "x"/"west", "y"/"north", "lb"/"leftshoulder", "rb"/"rightshoulder",
// "leftstick", "rightstick", "start", "back", "dpup", "dpdown", "dpleft", "dpright".
// False for anything else.
bool PadButtonFromName(std::string_view name, engine::PadButton& out);

}  // namespace engine
