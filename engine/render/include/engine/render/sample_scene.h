#pragma once
// The renderer's sample scene: a hilly surface with a shaft down to a tunnel and a chamber 20
// units below, props of eight shapes and colours, three big blocks, lanterns with point lights,
// a glowing pool, the sun, a camera with a head lamp and a rod in hand, and a sample HUD. The
// render tests and the render bench draw it. Its terrain is a fixed field meshed once with
// surface nets, in 16-unit chunks.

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
  std::vector<GameObject*> Props;  // one exposed prop of each kind in the camera's view, then the rest
  void SetView(SampleView view) const;
};

// Builds into scene (which need not be live yet).
SampleScene BuildSampleScene(Scene& scene, const SampleSceneOptions& options = {});

}  // namespace engine
