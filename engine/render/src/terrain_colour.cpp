/*
 * Finds the average colour of the terrain near a point, both as its surface shows it and as the
 * material beneath. TerrainColourAt searches the chunk meshes for the nearest vertex, takes its
 * material and passes the layer numbers to TerrainLayerColour, which averages a palette's layers
 * once and remembers them. Both functions keep static storage without a lock, so calls must not
 * overlap between threads.
 */
#include "engine/render/terrain_colour.h"

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace engine {
namespace {

constexpr int SamplesPerSide = 6;
constexpr float NearEnough = 1.0f;  // how far from a chunk's box the point may lie

// The weak pointer lets a cached palette die, and shows when its address has been taken over by
// another.
struct LayerAverages {
  std::weak_ptr<const TerrainPalette> Owner;
  std::vector<glm::vec3> Colours;
};

// Samples the centres of a 6 by 6 grid, from 0.083 to 0.917, clamped as the texels are.
glm::vec3 Average(const TerrainLayer& layer) {
  if (!layer.Colour) return glm::vec3(0.5f);
  glm::vec3 sum(0.0f);
  for (int i = 0; i < SamplesPerSide; ++i)
    for (int j = 0; j < SamplesPerSide; ++j)
      sum += glm::clamp(layer.Colour((static_cast<float>(i) + 0.5f) / SamplesPerSide,
                                     (static_cast<float>(j) + 0.5f) / SamplesPerSide),
                        glm::vec3(0.0f), glm::vec3(1.0f));
  return sum / static_cast<float>(SamplesPerSide * SamplesPerSide);
}

}  // namespace

// A null or empty palette falls back to the plain one, and a layer out of range is clamped to the
// nearest valid one.
glm::vec3 TerrainLayerColour(const std::shared_ptr<const TerrainPalette>& wanted, int layer) {
  static std::map<const TerrainPalette*, LayerAverages> cache;
  static const std::shared_ptr<const TerrainPalette> plain = PlainTerrainPalette();
  const std::shared_ptr<const TerrainPalette>& palette = wanted && !wanted->Layers.empty() ? wanted : plain;
  LayerAverages& entry = cache[palette.get()];
  // A palette that died left its entry; a new one at its address is another palette.
  if (entry.Owner.lock() != palette) {
    entry.Owner = palette;
    entry.Colours.clear();
    for (const TerrainLayer& l : palette->Layers) entry.Colours.push_back(Average(l));
  }
  if (entry.Colours.empty()) return glm::vec3(0.5f);
  return entry.Colours[static_cast<std::size_t>(std::clamp(layer, 0, static_cast<int>(entry.Colours.size()) - 1))];
}

std::optional<TerrainColours> TerrainColourAt(const TerrainView& view, glm::vec3 point, glm::vec3 normal) {
  if (!view.Source) return std::nullopt;
  static std::vector<TerrainChunkInfo> chunks;
  chunks.clear();
  view.Source->ListChunks(chunks);
  float best = NearEnough * NearEnough;
  int material = -1;
  for (const TerrainChunkInfo& info : chunks) {
    const glm::vec3 nearest = glm::clamp(point, info.WorldBounds.Min, info.WorldBounds.Max);
    // The limit shrinks with each nearer vertex: once one is found 0.5 away, a box 0.6 away is
    // skipped before its mesh is fetched.
    if (glm::dot(nearest - point, nearest - point) > best) continue;
    TerrainMeshView mesh;
    if (!view.Source->GetChunkMesh(info.Id, mesh)) continue;
    for (std::size_t i = 0; i < mesh.Positions.size() && i < mesh.Materials.size(); ++i) {
      const glm::vec3 d = mesh.Positions[i] - point;
      const float d2 = glm::dot(d, d);
      if (d2 < best) {
        best = d2;
        material = mesh.Materials[i];
      }
    }
  }
  if (material < 0) return std::nullopt;
  // A material that shows another layer on top (grass over soil) shows it where it faces up.
  const std::shared_ptr<const TerrainPalette>& palette = view.Palette;
  int layer = material;
  // For a unit normal, 0.5 means within 60 degrees of straight up.
  if (palette && normal.y > 0.5f && material < static_cast<int>(palette->Layers.size())) {
    const int top = palette->Layers[static_cast<std::size_t>(material)].Top;
    if (top >= 0 && top < static_cast<int>(palette->Layers.size())) layer = top;
  }
  return TerrainColours{TerrainLayerColour(palette, layer), TerrainLayerColour(palette, material)};
}

}  // namespace engine
