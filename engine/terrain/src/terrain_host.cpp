/*
 * Owns one terrain and its runtime, joins them at construction, and keeps the runtime attached to
 * the engine from Awake, if an engine exists, until OnDestroy.
 */
#include "engine/terrain/terrain_host.h"

#include "engine/core/engine.h"

namespace engine::terrain {

TerrainHost::TerrainHost(TerrainConfig config, TerrainRuntimeSettings settings)
    : m_Runtime(std::make_unique<TerrainRuntime>(settings)),
      m_Terrain(std::make_unique<VoxelTerrain>(std::move(config))) {
  m_Runtime->AddTerrain(*m_Terrain);
}

TerrainHost::~TerrainHost() {
  // The terrain goes first, while the runtime it was added to still exists.
  m_Terrain.reset();
  m_Runtime.reset();
}

void TerrainHost::Awake() {
  if (Engine* engine = Engine::TryGet()) m_Runtime->Attach(*engine);
}

void TerrainHost::OnDestroy() { m_Runtime->Detach(); }

}  // namespace engine::terrain
