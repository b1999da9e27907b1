#pragma once
// The station models, built from simple solids with vertex colours, so each reads as what it is
// from across the yard: the sell desk (a shop counter under a striped awning, with a till and a
// scale), the workbench (a bench with a vice, a pegboard of tools and a battery charger) and the
// save station (a kiosk whose screen shows the save icon). Each is about two and a half metres
// tall at most (the name plate floats above), centred on its origin at floor level, +Y up and
// facing -Z, the side the player uses it from. Submesh 0 is lit; submesh 1, the displays, gauges
// and screens, glows: draw it with StationMaterials(). The station builders give each station its
// model as they make it.

#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace game {

enum class StationKind { SellDesk = 0, SaveStation = 1, Workbench = 2 };

engine::MeshPtr StationModel(StationKind kind);
std::vector<engine::Material> StationMaterials();

}  // namespace game
