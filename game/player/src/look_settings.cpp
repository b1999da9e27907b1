/*
 * Reads and writes the player's view preferences through the engine's preference store, holding no
 * copy, so a change shows on the next read. Flags are stored as integers, where 0 or a missing key
 * means off and another value means on.
 */
#include "game/player/look_settings.h"

#include <cmath>

#include "engine/services/services.h"
#include "game/core/game_config.h"

namespace game {
namespace {

constexpr const char* InvertLookKey = "InvertLook";
constexpr const char* FieldOfViewKey = "FieldOfView";
constexpr const char* ReduceMotionKey = "ReduceMotion";

float ClampFieldOfView(float degrees) {
  // NaN fails both comparisons below and would pass through as if in range, so it is caught first.
  // Infinities need no such test, since they clamp to a limit.
  if (std::isnan(degrees)) return LookSettings::DefaultFieldOfView;
  return degrees < LookSettings::MinFieldOfView   ? LookSettings::MinFieldOfView
         : degrees > LookSettings::MaxFieldOfView ? LookSettings::MaxFieldOfView
                                                  : degrees;
}

}  // namespace

float LookSettings::LookSpeedScale() {
  const float s = GameConfig::Sensitivity();
  // A stored value the slider cannot produce (edited by hand, say) must not freeze or flip the view.
  return std::isfinite(s) && s > 0.0f ? s : 1.0f;
}

bool LookSettings::InvertLook() { return engine::Services::Get().Prefs().GetInt(InvertLookKey, 0) != 0; }

void LookSettings::SetInvertLook(bool invert) { engine::Services::Get().Prefs().SetInt(InvertLookKey, invert ? 1 : 0); }

float LookSettings::FieldOfView() {
  // Clamped on reading as well as on writing, because the stored number may not have come through
  // SetFieldOfView.
  return ClampFieldOfView(engine::Services::Get().Prefs().GetFloat(FieldOfViewKey, DefaultFieldOfView));
}

void LookSettings::SetFieldOfView(float degrees) {
  engine::Services::Get().Prefs().SetFloat(FieldOfViewKey, ClampFieldOfView(degrees));
}

bool LookSettings::ReduceMotion() { return engine::Services::Get().Prefs().GetInt(ReduceMotionKey, 0) != 0; }

void LookSettings::SetReduceMotion(bool reduce) {
  engine::Services::Get().Prefs().SetInt(ReduceMotionKey, reduce ? 1 : 0);
}

}  // namespace game
