#pragma once
// The voxel terrain's basic units.
//   ChunkCells, ChunkSamples   a chunk owns 32^3 samples and keeps 2 more per axis from its +neighbours
//   TerrainLayout              where the sample grid lies in the world and how many chunks it has
//   QuantizeDensity            world distance -> the stored 8-bit signed density
//
// A sample holds a signed density (positive = matter, surface at 0) and a material (texture
// index). Sample g of the terrain lies at Origin + g * VoxelSize; cell g spans samples g..g+1.

#include <cstdint>

#include <glm/glm.hpp>

namespace engine::terrain {

// Cells (and owned samples) per chunk edge.
inline constexpr int ChunkCells = 32;
// Samples a chunk keeps per edge: its own 32 and the first 2 of the next chunk, so that it can
// mesh its cells 0..32 (cell 32 is the neighbour's cell 0) without looking at the neighbour.
inline constexpr int ChunkSamples = ChunkCells + 2;
inline constexpr int ChunkSampleCount = ChunkSamples * ChunkSamples * ChunkSamples;
inline constexpr int ChunkOwnSampleCount = ChunkCells * ChunkCells * ChunkCells;
// Cells a chunk meshes per edge (0..32).
inline constexpr int MeshCells = ChunkCells + 1;

// Densities are distances to the surface in voxels, clamped to +-DensityRangeVoxels and stored
// as -127..127. Two voxels is enough for the cell gradient of the normals; the 1/64 voxel step
// places vertices finer than anyone can see.
inline constexpr float DensityRangeVoxels = 2.0f;
inline constexpr int DensityScale = 127;

inline std::int8_t QuantizeDensity(float distanceVoxels) {
  float s = distanceVoxels * (static_cast<float>(DensityScale) / DensityRangeVoxels);
  s = s < -127.0f ? -127.0f : (s > 127.0f ? 127.0f : s);
  // Round half away from zero, the same on every platform.
  return static_cast<std::int8_t>(s >= 0.0f ? static_cast<int>(s + 0.5f) : -static_cast<int>(-s + 0.5f));
}

using ChunkCoord = glm::ivec3;

struct TerrainLayout {
  glm::vec3 Origin{0.0f};  // world position of sample (0, 0, 0)
  float VoxelSize = 0.5f;  // world units between samples
  glm::ivec3 ChunkCount{1};

  glm::ivec3 CellCount() const { return ChunkCount * ChunkCells; }
  int ChunkTotal() const { return ChunkCount.x * ChunkCount.y * ChunkCount.z; }
  int ChunkIndex(ChunkCoord c) const { return c.x + ChunkCount.x * (c.y + ChunkCount.y * c.z); }
  ChunkCoord ChunkAt(int index) const {
    return {index % ChunkCount.x, (index / ChunkCount.x) % ChunkCount.y, index / (ChunkCount.x * ChunkCount.y)};
  }
  bool HasChunk(ChunkCoord c) const {
    return c.x >= 0 && c.y >= 0 && c.z >= 0 && c.x < ChunkCount.x && c.y < ChunkCount.y && c.z < ChunkCount.z;
  }
  glm::vec3 SamplePosition(glm::ivec3 g) const { return Origin + glm::vec3(g) * VoxelSize; }
  glm::vec3 WorldMin() const { return Origin; }
  glm::vec3 WorldMax() const { return Origin + glm::vec3(CellCount()) * VoxelSize; }
};

}  // namespace engine::terrain
