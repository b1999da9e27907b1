#pragma once
// SDL's keys, buttons and pad controls as the input kit names them.

#include <SDL.h>

#include "engine/input/keys.h"

namespace engine::platform_detail {

Key KeyFromScancode(SDL_Scancode code);
bool PadButtonFrom(Uint8 sdlButton, PadButton& out);
bool PadAxisFrom(Uint8 sdlAxis, PadAxis& out);

}  // namespace engine::platform_detail
