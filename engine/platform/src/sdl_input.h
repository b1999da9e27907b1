#pragma once
// SDL's keys, buttons and pad controls as the input kit names them.

#include <SDL.h>

#include "engine/input/keys.h"

namespace engine::platform_detail {

Key KeyFromScancode(SDL_Scancode code);
bool PadButtonFrom(Uint8 sdlButton, PadButton& out);
bool PadAxisFrom(Uint8 sdlAxis, PadAxis& out);
// The other way, for input pushed into SDL's queue: SDL_SCANCODE_UNKNOWN / SDL_CONTROLLER_BUTTON_INVALID
// for what has no SDL counterpart.
SDL_Scancode ScancodeFromKey(Key key);
SDL_GameControllerButton SdlPadButtonFrom(PadButton button);

}  // namespace engine::platform_detail
