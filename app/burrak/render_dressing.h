#pragma once
// What the desktop game adds to the game's "Digging" scene so that all of it can be seen, where
// the scene has not done so itself: the sky and the sun; the voxel terrain's meshes (or the
// renderer's sample ground where the scene has no voxel terrain); the player's camera with a head
// lamp and a tool in hand; the ore and station models and the glow of magma, given to objects
// that come without one as they appear; the hurt flash's red veil; a plain HUD while the game has
// no widgets.

#include "game/scenes/game_scenes.h"

namespace burrak {

// The extension to pass to RegisterGameScenes.
game::SceneExtensions RenderExtensions();

}  // namespace burrak
