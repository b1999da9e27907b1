#pragma once
// Console commands that work the player's controls, the way the headless runner's scripts and
// the bot drive the game (through the touch-controls kit's script source, never the role state):
//   press NAME             holds a button ("Shoot", "Jump", ...) from the next frame on
//   release NAME           lets it go
//   hold NAME SECONDS      holds it for that long (game time), then lets it go
//   axis NAME VALUE        sets an axis ("Horizontal", "Vertical", ...) until changed; -1..1
//   look DX DY             turns by DX degrees to the right and DY degrees up over the next frame
//   where                  the player's position and heading, and what the aim ray hits
//   face OBJECT            turns (over the next frame, as "look") to look at the middle of a
//                          scene object ("SellDesk", "SaveStation", ...)
//   drop KIND [DISTANCE]   an ore of that kind in the air where the player looks, DISTANCE
//                          (default 1.5) in front of the eye, to be picked up as a player does
//   teleport X Y Z [YAW]   puts the player's body there at rest (as a respawn does), turned to
//                          YAW degrees or as it was
//   carve X Y Z RADIUS [X2 Y2 Z2]  digs a ball of that radius there, or a tunnel of such balls
//                          on to the second point (the terrain's queue takes some 30 at a time)

#include "engine/input/input_kit.h"
#include "game/core/debug_console.h"

namespace game {

void RegisterControlCommands(DebugConsole& console, engine::InputKit& kit);

// The look input that turns the player by (yaw, pitch) degrees in one frame of frameTime seconds.
glm::vec2 LookInputFor(glm::vec2 degrees, float frameTime);

}  // namespace game
