#pragma once
// Scenes the desktop game shows where the game has not registered its own yet: a "MenuUI" over
// the renderer's sample dig site (Enter starts a new game, C continues), and a "Digging" made of
// the sample site alone. Each is registered only when the name is still free.

#include "engine/core/engine.h"
#include "engine/input/input_kit.h"

namespace burrak {

// input: the program's kit, which the stand-in menu reads (may be null).
void RegisterStandInScenes(engine::Engine& engine, engine::InputKit* input);

}  // namespace burrak
