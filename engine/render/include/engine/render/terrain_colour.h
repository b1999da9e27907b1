#pragma once
// The colour a terrain shows at a point of its surface, for effects that should look like the
// ground they come from (the chips a pick knocks loose): the material of the mesh vertex nearest
// the point, in its palette's average colour (the top layer where the surface faces up). Reads
// the chunk meshes the renderer draws; main thread only. A few microseconds to a few tens.

#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "engine/render/terrain_mesh.h"

namespace engine {

struct TerrainColours {
  glm::vec3 Surface;  // what the surface shows there (the top layer where it faces up)
  glm::vec3 Body;     // the material's own colour, what lies under that surface
};
// Nothing when no chunk of the view has surface within a unit of the point.
std::optional<TerrainColours> TerrainColourAt(const TerrainView& view, glm::vec3 point, glm::vec3 normal);
// The average colour (sRGB) of one layer of a palette (the plain palette's when it is null or
// empty), worked out once per palette and layer.
glm::vec3 TerrainLayerColour(const std::shared_ptr<const TerrainPalette>& palette, int layer);

}  // namespace engine
