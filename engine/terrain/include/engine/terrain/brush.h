#pragma once
// Brushes: what a modification request does to the samples, as plain data the workers own.
//   MakeStroke      checks a request and copies what the workers need (refuses a broken one)
//   BrushDistance   the brush's signed distance at a world point, world units, negative inside
//   StrokeBounds    the world box a stroke can change (the shape and the density band around it)
//   ApplyStroke     carves or adds one chunk's samples
//
// Shapes, centred on the request's Position, Size being half extents on each axis:
//   Sphere        an ellipsoid with radii Size
//   HalfSphere    its lower half: a bowl whose flat top lies at Position (dig: a bowl-shaped pit;
//                 add: fills a hollow up to that level)
//   RoundedCube   a box with half extents Size, edges rounded by a quarter of its smallest side
//   Stalagmite    a cone with base radii Size.x, Size.z at Position.y - Size.y and its tip at
//                 Position.y + Size.y; upside down, the base is on top
//   Custom        the custom brush's shape in the unit box scaled by Size
// Densities: dig keeps the matter outside the brush (the density never rises), add joins the
// brush's matter (it never falls). Opacity in [0, 1]:
//   OpacityIsTarget false: each request moves a sample the Opacity fraction of the way to the
//                          full result, so repeated weak strokes converge on a full one
//   OpacityIsTarget true:  Opacity is the level reached: add brings the brush's inside up to
//                          matter Opacity, dig down to matter 1 - Opacity; repeated strokes add
//                          nothing more
// The texture index is written on the matter a dig leaves within two voxels of the brush (the
// walls of the hole) and on every sample an add gives more matter. Samples the generator marks
// immutable (bedrock) are never touched.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/terrain/chunk_voxels.h"
#include "engine/terrain/custom_brush.h"
#include "engine/terrain/terrain_api.h"
#include "engine/terrain/terrain_generator.h"

namespace engine::terrain {

struct BrushStroke {
  BrushType Brush = BrushType::Sphere;
  ActionType Action = ActionType::Dig;
  glm::vec3 Center{0.0f};
  glm::vec3 Size{1.0f};
  float Opacity = 1.0f;
  bool OpacityIsTarget = false;
  bool UpsideDown = false;
  std::uint8_t Texture = 1;
  std::shared_ptr<const CustomBrushShape> Custom;
};

// Null (and the reason in error) for a request no brush can carry out: an unknown kind or action,
// a position, size or opacity that is not a finite number, a size not above zero, a texture index
// outside 0..255, a custom brush kind without a brush.
std::optional<BrushStroke> MakeStroke(const ModifyRequest& request, std::string& error);

float BrushDistance(const BrushStroke& stroke, glm::vec3 world);

void StrokeBounds(const BrushStroke& stroke, float voxelSize, glm::vec3& min, glm::vec3& max);

// firstSample: the chunk's sample 0, global. editableEnd: one past the last global sample a
// stroke may change on each axis (the samples the terrain's chunks own). True when a sample changed.
bool ApplyStroke(const BrushStroke& stroke, const TerrainGenerator& generator, glm::ivec3 firstSample,
                 glm::ivec3 editableEnd, ChunkVoxels& voxels);

}  // namespace engine::terrain
