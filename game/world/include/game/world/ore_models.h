#pragma once
// The ore models, built from simple solids with vertex colours (no model files). Each kind has
// its own silhouette as well as its own colour, so the kinds can be told apart without colour.
// A model is `size` world units across (the ore's size), centred on its origin, +Y up.
//   OreModel(type, size)   the mesh of one kind; the ore templates build one per kind, once
//   OreColour(type)        the kind's base colour
//   OreMaterial(type)      how it is shaded: lit, with a glinting rim and facets, more for dearer kinds

#include <glm/glm.hpp>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "game/core/ore_type.h"

namespace game {

engine::MeshPtr OreModel(OreType type, float size = 1.0f);
glm::vec3 OreColour(OreType type);
engine::Material OreMaterial(OreType type);

}  // namespace game
