/*
 * Translates SDL's scancodes, controller buttons and controller axes into the engine's own enums,
 * and keys and buttons back again. The forward functions are the only tables; the two reverse
 * functions hold no table of their own but try SDL's codes in rising order until the forward
 * function gives the wanted value. A new case in a forward mapping is therefore picked up in
 * reverse too, and where several SDL codes share one engine value the lowest code wins. Nothing
 * here keeps state.
 */
#include "sdl_input.h"

namespace engine::platform_detail {

Key KeyFromScancode(SDL_Scancode code) {
  // The three range checks work by offset, so Key must list A to Z, Num1 to Num9 and F1 to F12
  // without gaps and in SDL's order. SDL_SCANCODE_C is two past SDL_SCANCODE_A, so it gives the
  // enumerator two past Key::A.
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Num1) + (code - SDL_SCANCODE_1));
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
  switch (code) {
    // SDL places 0 after 9, outside the 1 to 9 range above, so it needs its own case.
    case SDL_SCANCODE_0:
      return Key::Num0;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
      return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL:
      return Key::RightCtrl;
    case SDL_SCANCODE_LALT:
      return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
      return Key::RightAlt;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_RETURN:
      return Key::Enter;
    // Shares Key::Enter with the main key; the reverse search meets SDL_SCANCODE_RETURN first and
    // returns that.
    case SDL_SCANCODE_KP_ENTER:
      return Key::Enter;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:  // a phone's back key, and the browser's back gesture
      return Key::Escape;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    default:
      return Key::Unknown;
  }
}

// Writes out only when it returns true; on false the caller's variable keeps whatever it held.
bool PadButtonFrom(Uint8 b, PadButton& out) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      out = PadButton::South;
      return true;
    case SDL_CONTROLLER_BUTTON_B:
      out = PadButton::East;
      return true;
    case SDL_CONTROLLER_BUTTON_X:
      out = PadButton::West;
      return true;
    case SDL_CONTROLLER_BUTTON_Y:
      out = PadButton::North;
      return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      out = PadButton::LeftShoulder;
      return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      out = PadButton::RightShoulder;
      return true;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      out = PadButton::LeftStick;
      return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      out = PadButton::RightStick;
      return true;
    case SDL_CONTROLLER_BUTTON_START:
      out = PadButton::Start;
      return true;
    case SDL_CONTROLLER_BUTTON_BACK:
      out = PadButton::Back;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      out = PadButton::DPadUp;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      out = PadButton::DPadDown;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      out = PadButton::DPadLeft;
      return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      out = PadButton::DPadRight;
      return true;
    // Buttons without a PadButton counterpart, such as the guide button, end here.
    default:
      return false;
  }
}

bool PadAxisFrom(Uint8 a, PadAxis& out) {
  switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      out = PadAxis::LeftX;
      return true;
    case SDL_CONTROLLER_AXIS_LEFTY:
      out = PadAxis::LeftY;
      return true;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      out = PadAxis::RightX;
      return true;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      out = PadAxis::RightY;
      return true;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      out = PadAxis::LeftTrigger;
      return true;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      out = PadAxis::RightTrigger;
      return true;
    default:
      return false;
  }
}

// The test against Key::Unknown matters: without it, that key would match the first scancode the
// forward mapping doesn't know.
SDL_Scancode ScancodeFromKey(Key key) {
  // Every scancode the forward mapping knows, searched backwards: the key list is short.
  for (int code = SDL_SCANCODE_A; code < SDL_NUM_SCANCODES; ++code)
    if (KeyFromScancode(static_cast<SDL_Scancode>(code)) == key && key != Key::Unknown)
      return static_cast<SDL_Scancode>(code);
  return SDL_SCANCODE_UNKNOWN;
}

SDL_GameControllerButton SdlPadButtonFrom(PadButton button) {
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    // Left uninitialised on purpose of the order below: mapped is read only after PadButtonFrom
    // has returned true and so set it.
    PadButton mapped;
    if (PadButtonFrom(static_cast<Uint8>(b), mapped) && mapped == button)
      return static_cast<SDL_GameControllerButton>(b);
  }
  return SDL_CONTROLLER_BUTTON_INVALID;
}

}  // namespace engine::platform_detail
