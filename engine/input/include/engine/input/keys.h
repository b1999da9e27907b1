#pragma once
// Device-neutral names for the keys, mouse buttons and gamepad controls the input kit binds.
// The platform layer translates its events into these; game code never sees a device event.

namespace engine {

enum class Key : int {
  Unknown = 0,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Space,
  LeftShift,
  RightShift,
  LeftCtrl,
  RightCtrl,
  LeftAlt,
  RightAlt,
  Tab,
  Enter,
  Escape,
  Backspace,
  Up,
  Down,
  Left,
  Right,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count
};

enum class MouseButton : int { Left = 0, Right = 1, Middle = 2, Count };

enum class PadButton : int {
  South = 0,  // A on most pads
  East,
  West,
  North,
  LeftShoulder,
  RightShoulder,
  LeftStick,
  RightStick,
  Start,
  Back,
  DPadUp,
  DPadDown,
  DPadLeft,
  DPadRight,
  Count
};

enum class PadAxis : int { LeftX = 0, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

}  // namespace engine
