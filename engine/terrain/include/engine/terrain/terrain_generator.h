#pragma once
// TerrainGenerator: where a terrain's unmodified samples come from. A terrain never stores a
// chunk it has not modified; it asks the generator again. Implementations are immutable after
// construction and called from the worker threads at once.

#include <cstdint>

#include "engine/terrain/chunk_voxels.h"
#include "engine/terrain/voxel_types.h"

namespace engine::terrain {

class TerrainGenerator {
public:
  virtual ~TerrainGenerator() = default;

  // The grid this generator fills.
  virtual const TerrainLayout& Layout() const = 0;
  // Fills out with the ChunkSamples^3 samples starting at global sample firstSample.
  virtual void Generate(glm::ivec3 firstSample, ChunkVoxels& out) const = 0;
  // Samples no brush may change (bedrock), by global sample.
  virtual bool IsImmutable(glm::ivec3 /*sample*/) const { return false; }
  // False when no sample of the box [first, last] (global samples, both ends included) is
  // immutable, which spares a brush the test sample by sample. True when some may be.
  virtual bool MayHoldImmutable(glm::ivec3 /*first*/, glm::ivec3 /*last*/) const { return true; }
  // Names the generator, its parameters and its seed. Persisted modifications are differences
  // from one generated terrain, so a file is applied only over the terrain with its fingerprint.
  virtual std::uint64_t Fingerprint() const = 0;
};

}  // namespace engine::terrain
