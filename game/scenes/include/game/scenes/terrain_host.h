#pragma once
// TerrainHost: the "Digging" scene's diggable terrain, on the object "Terrain" beside the
// terrain's collider (tag "Ground"). It owns the terrain kit's pieces for the life of the scene:
// the dig site generator (from the game's seed), the runtime master with its workers, hooked into
// the frame loop, and the one voxel terrain. The game manager reaches them as its TerrainMaster
// and TerrainSystem; the renderer draws Terrain()'s meshes.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/terrain/terrain_runtime.h"
#include "engine/terrain/voxel_terrain.h"
#include "game/world/dig_site_generator.h"

namespace engine {
class GeometryCollider;
}

namespace game {

class TerrainHost : public engine::Component {
public:
  // waitEachFrame: every frame waits for the carving asked for in it, so a change is always in
  // the frame it was asked in: the same inputs dig the same way on every run (the headless
  // runner and tests). The game itself lets carving run across frames.
  TerrainHost(DigSiteParams params, bool waitEachFrame = false, engine::terrain::TerrainRuntimeSettings settings = {});
  ~TerrainHost() override;

  engine::terrain::TerrainRuntime& Runtime() { return *m_Runtime; }
  engine::terrain::VoxelTerrain& Terrain() { return *m_Terrain; }
  const DigSiteGenerator& Generator() const { return *m_Generator; }

  // The collider on the same object that collides with Terrain(); switched off before the
  // terrain goes.
  engine::Ref<engine::GeometryCollider> m_Collider;

  void OnDestroy() override;

private:
  void TearDown();
  // Waits for the workers just before the runtime swaps their work in.
  class FrameWait final : public engine::EngineSystem {
  public:
    explicit FrameWait(engine::terrain::TerrainRuntime& runtime) : m_Runtime(&runtime) {}
    void EndFrame() override { m_Runtime->WaitIdle(); }

  private:
    engine::terrain::TerrainRuntime* m_Runtime;
  };
  std::unique_ptr<FrameWait> m_FrameWait;

  std::shared_ptr<DigSiteGenerator> m_Generator;
  // Shared so that the teardown can hand them on to be freed after the frame that unloads the
  // scene: the frame loop still holds the runtime in its list of systems until then.
  std::shared_ptr<engine::terrain::TerrainRuntime> m_Runtime;
  std::shared_ptr<engine::terrain::VoxelTerrain> m_Terrain;
};

}  // namespace game
