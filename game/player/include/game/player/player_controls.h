#pragma once
// The player's controls on the touch-controls kit, and the one kit the game's components read.
//   SetUpPlayerControls(kit)   lays out the on-screen controls and binds keyboard, mouse and pad
//                              to the game's names; makes kit the one PlayerControls::Kit() returns
//   PlayerControls::Kit()      the kit of the running program, null when none was set up
//   PlayerControls::Release()  forgets the kit (its owner calls it before destroying it)
//
// Names (GameConfig): buttons "Shoot", "Interact", "Dynamite", "Lamp", "Jump", "Sprint"; axes
// "Horizontal", "Vertical" (the stick), "LookHor", "LookVer" (look pad, mouse, right stick);
// the look pad "TouchPad". Desktop: WASD, mouse look, left button Shoot, E Interact, 1 Dynamite,
// 2 Lamp, Space Jump, left Shift Sprint. Pad: left stick moves, right stick looks, right shoulder
// shoots, South jumps, West interacts, left stick click sprints, left shoulder and North take the
// dynamite and the lamp. The HUD's buttons: "Bag" (Tab, I; pad Back), "Store" (B; d-pad up),
// "MoneyPacks" (M; d-pad down), "ContinuousDig" (Q; d-pad left), "AutoDig" (R; d-pad right).

#include "engine/input/input_kit.h"

namespace game {

// Sizes of the Shoot button: shrunk to a point in the frame it goes down (so the thumb that
// pressed it slides on into the look pad and aims), full size otherwise. Reference units.
inline constexpr float ShootButtonSize = 208.0f;
inline constexpr float ShootButtonPressedSize = 1.0f;

void SetUpPlayerControls(engine::InputKit& kit);

class PlayerControls {
public:
  PlayerControls() = delete;
  static engine::InputKit* Kit() { return s_Kit; }
  static void Use(engine::InputKit* kit) { s_Kit = kit; }
  // Forgets kit if it is the current one.
  static void Release(const engine::InputKit* kit) {
    if (s_Kit == kit) s_Kit = nullptr;
  }

private:
  static inline engine::InputKit* s_Kit = nullptr;
};

}  // namespace game
