#include "game/scenes/terrain_host.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/services/services.h"

namespace game {

TerrainHost::TerrainHost(DigSiteParams params, bool waitEachFrame, engine::terrain::TerrainRuntimeSettings settings)
    : m_Generator(std::make_shared<DigSiteGenerator>(params)),
      m_Runtime(std::make_shared<engine::terrain::TerrainRuntime>(settings)) {
  engine::terrain::TerrainConfig config;
  config.Name = "DigSite";
  config.Generator = m_Generator;
  m_Terrain = std::make_shared<engine::terrain::VoxelTerrain>(config);
  m_Runtime->AddTerrain(*m_Terrain);
  m_Runtime->Attach(engine::Engine::Get());
  if (waitEachFrame) {
    m_FrameWait = std::make_unique<FrameWait>(*m_Runtime);
    // Just before the runtime's own end of frame (SystemOrder::Terrain), which swaps in.
    engine::Engine::Get().AddSystem(
        *m_FrameWait, static_cast<engine::SystemOrder>(static_cast<int>(engine::SystemOrder::Terrain) - 1));
  }
}

TerrainHost::~TerrainHost() { TearDown(); }

void TerrainHost::OnDestroy() { TearDown(); }

void TerrainHost::TearDown() {
  if (!m_Runtime) return;
  // Nothing may ask the terrain for triangles once it is gone.
  if (engine::GeometryCollider* collider = m_Collider.Get()) {
    collider->Geometry = nullptr;
    collider->SetEnabled(false);
  }
  if (m_FrameWait) engine::Engine::Get().RemoveSystem(*m_FrameWait);
  m_Runtime->Detach();
  m_Runtime->RemoveTerrain(*m_Terrain);
  // The scene may be unloading inside a frame whose loop still calls the runtime's EndFrame:
  // the runtime (and its workers) are freed at the start of the next frame.
  std::shared_ptr<engine::terrain::TerrainRuntime> runtime = std::move(m_Runtime);
  std::shared_ptr<engine::terrain::VoxelTerrain> terrain = std::move(m_Terrain);
  std::shared_ptr<FrameWait> wait(std::move(m_FrameWait));
  if (engine::Services* services = engine::Services::TryGet())
    services->Dispatcher().Enqueue([runtime, terrain, wait]() mutable {
      wait.reset();
      terrain.reset();
      runtime.reset();
    });
}

}  // namespace game
