#pragma once
// LookSettings: what the look controls and the camera read, kept in the preferences with the
// other settings and changed from the settings panel.
//   LookSpeedScale()  the multiplier of the look speed: the stored sensitivity (1 is the speed
//                     the movement was tuned for); the movement code multiplies its look rate by it
//   InvertLook()      vertical look inverted (preference "InvertLook", 0 or 1)
//   FieldOfView()     the player camera's vertical field of view in degrees (preference
//                     "FieldOfView", default 60, kept within 50 to 100)
//   ReduceMotion()    no camera kick, blast shake, sway or bob (preference "ReduceMotion", 0 or 1)
// Main thread; the values are read from the preferences on every call, so they follow changes
// at once.

namespace game {

class LookSettings {
public:
  LookSettings() = delete;

  static constexpr float DefaultFieldOfView = 60.0f;
  static constexpr float MinFieldOfView = 50.0f;
  static constexpr float MaxFieldOfView = 100.0f;

  static float LookSpeedScale();
  static bool InvertLook();
  static void SetInvertLook(bool invert);
  static float FieldOfView();
  static void SetFieldOfView(float degrees);
  static bool ReduceMotion();
  static void SetReduceMotion(bool reduce);
};

}  // namespace game
