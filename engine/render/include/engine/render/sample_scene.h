#pragma once
// The renderer's sample dig site: a hilly surface with a shaft down to a tunnel and a chamber
// 20 units below, ores of every kind, the three stations, placed lamps, a magma pool, the sun,
// a camera with a head lamp and a digging tool in hand, and a small HUD. The render tests, the
// render bench and the game's stand-in scene (until the game's own scenes are registered) draw
// it. Its terrain is a fixed field meshed once with surface nets, in 16-unit chunks.

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/scene.h"
#include "engine/render/terrain_mesh.h"

namespace engine {

class SampleTerrain final : public TerrainMeshSource {
public:
  SampleTerrain();
  void ListChunks(std::vector<TerrainChunkInfo>& out) const override;
  bool GetChunkMesh(std::uint64_t id, TerrainMeshView& out) const override;

  // The height of the ground at (x, z) before any digging.
  static float SurfaceHeight(float x, float z);
  std::size_t TriangleCount() const;

private:
  struct Chunk {
    TerrainChunkInfo Info;
    std::vector<glm::vec3> Positions, Normals;
    std::vector<std::uint8_t> Materials;
    std::vector<std::uint32_t> Indices;
  };
  std::vector<Chunk> m_Chunks;
};

enum class SampleView { Surface, Deep };

struct SampleSceneOptions {
  int Lamps = 40;
  bool Hud = true;
  SampleView View = SampleView::Surface;
};

// What the scene holds that a caller may want to move or look at.
struct SampleScene {
  std::shared_ptr<SampleTerrain> Terrain;
  GameObject* Camera = nullptr;
  std::vector<GameObject*> Ores;  // one exposed ore of each kind in the camera's view, then the rest
  void SetView(SampleView view) const;
};

// Builds into scene (which need not be live yet).
SampleScene BuildSampleScene(Scene& scene, const SampleSceneOptions& options = {});
// Only the sample terrain, on an object "Terrain" whose TerrainView keeps it alive.
std::shared_ptr<SampleTerrain> AddSampleTerrain(Scene& scene);

}  // namespace engine
