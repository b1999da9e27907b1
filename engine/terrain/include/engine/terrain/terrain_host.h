#pragma once
// TerrainHost: the terrain kit on a scene object. It owns a TerrainRuntime and one VoxelTerrain,
// both made with the component (so a scene builder can hand them to the game manager at once),
// hooks the runtime into the engine's frame loop when the object wakes and unhooks it when the
// object is destroyed; destroying the component drops requests still queued.
// The meshes are built by the game's start: Initialize on a new game, LoadAll on a continue.
// A GeometryCollider over Terrain() gives the physics world the terrain's surface.

#include <memory>

#include "engine/core/component.h"
#include "engine/terrain/terrain_runtime.h"
#include "engine/terrain/voxel_terrain.h"

namespace engine::terrain {

class TerrainHost : public Component {
public:
  explicit TerrainHost(TerrainConfig config, TerrainRuntimeSettings settings = {});
  ~TerrainHost() override;

  TerrainRuntime& Runtime() { return *m_Runtime; }
  VoxelTerrain& Terrain() { return *m_Terrain; }

  void Awake() override;
  void OnDestroy() override;

private:
  std::unique_ptr<TerrainRuntime> m_Runtime;
  std::unique_ptr<VoxelTerrain> m_Terrain;  // removed from the runtime before the runtime goes
};

}  // namespace engine::terrain
