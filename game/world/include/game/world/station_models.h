#pragma once
// The station models, built from simple solids with vertex colours: the sell desk, the save
// station and the workbench, each about two units tall, centred on its origin at floor level,
// +Y up and facing -Z (the side the player uses it from). The station builders give each
// station its model as they make it.

#include "engine/render/mesh.h"

namespace game {

enum class StationKind { SellDesk = 0, SaveStation = 1, Workbench = 2 };

engine::MeshPtr StationModel(StationKind kind);

}  // namespace game
