#pragma once

namespace game {

// The item in the player's hands.
enum class ToolType : int { BurrakTool = 0, Lamp = 1, Dynamite = 2 };

}  // namespace game
