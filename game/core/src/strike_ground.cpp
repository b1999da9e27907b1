/*
 * Turns a strike material into its name by indexing a table in enum order; values out of range
 * read as Soil.
 */
#include "game/core/strike_ground.h"

namespace game {

const char* StrikeMaterialName(StrikeMaterial material) {
  static constexpr const char* Names[StrikeMaterialCount] = {"Soil",     "Clay",    "Stone", "DarkStone",
                                                             "DeepRock", "Bedrock", "Magma"};
  const int i = static_cast<int>(material);
  return i >= 0 && i < StrikeMaterialCount ? Names[i] : "Soil";
}

}  // namespace game
