#pragma once
// The plan of one frame, made without GL: which camera, which lights (and which screen tiles each
// one touches), which terrain chunks and which instanced batches, in drawing order, and the sun's
// shadow view. Both renderers build it; the GL renderer then carries it out.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/device.h"
#include "engine/render/environment.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/quality.h"
#include "engine/render/terrain_mesh.h"

namespace engine::render_detail {

// Six planes (x, y, z, d) with normals pointing inside.
struct Frustum {
  std::array<glm::vec4, 6> Planes{};
  static Frustum FromMatrix(const glm::mat4& viewProj);
  bool Intersects(const Bounds& box) const;
  bool Intersects(glm::vec3 centre, float radius) const;
};

struct PlannedLight {
  glm::vec4 PositionRange;    // xyz world position, w range
  glm::vec4 ColourIntensity;  // linear colour times intensity, w unused
};

// The lights of each cluster: a screen tile (TileSize pixels square, rows from the bottom) cut
// into depth slices along the view, thinner near the eye. Texel (tileX * Stride, slice * TilesY +
// tileY) holds the count of lights, the next ones their indices.
struct LightTiles {
  static constexpr int Slices = 16;
  static constexpr float SliceNear = 0.5f;  // depths below count as this (the shader uses 0.5 too)
  static constexpr float SliceFar = 160.0f;
  int TileSize = 32;
  int TilesX = 0;
  int TilesY = 0;
  int Stride = 1;
  std::vector<std::uint8_t> Data;  // (TilesX * Stride) x (TilesY * Slices)

  // slice = floor(log2(z / SliceNear) * SliceScale()), clamped; the shader computes the same.
  static float SliceScale();
  static int SliceOf(float viewDepth);
  static float SliceStart(int slice);  // the view depth where a slice begins (slice 0: everything nearer)
};

struct Batch {
  MeshPtr MeshRef;
  std::uint32_t SubMeshIndex = 0;
  Material Mat;
  RenderLayer Layer = RenderLayer::World;
  bool CastShadows = true;
  float SortDistance = 0.0f;
  std::vector<glm::mat4> Instances;
  // The instances that cast the sun's shadow come first; this many of them.
  std::size_t ShadowInstances = 0;
};

struct TerrainDraw {
  TerrainMeshSource* Source = nullptr;
  TerrainChunkInfo Info;
  int Palette = 0;            // in FramePlan::TerrainPalettes
  float Distance = 0.0f;      // of the chunk's centre from the eye
  int Level = 0;              // of detail: 0 full, higher coarser (the same in both passes)
  bool Visible = false;       // in the camera's view
  bool ShadowCaster = false;  // in the sun's shadow box
};

// One particle as the particle shader reads it (an instance of the quad).
struct ParticleInstance {
  glm::vec4 PositionSize;  // xyz world position, w the quad's side
  std::uint8_t Colour[4];  // sRGB, alpha
  std::uint8_t Params[4];  // glow, additive (255), soft (255), angle (0..255 a half turn)
};
static_assert(sizeof(ParticleInstance) == 24);
inline constexpr std::size_t MaxPlannedParticles = 8192;

struct FramePlan {
  bool HasCamera = false;
  CameraLens Lens;
  glm::mat4 View{1.0f};
  glm::mat4 Projection{1.0f};
  glm::mat4 ViewProjection{1.0f};
  glm::vec3 Eye{0.0f};
  glm::vec3 Forward{0.0f, 0.0f, 1.0f};
  Frustum ViewFrustum;
  RenderSize Resolution;
  QualitySettings Quality;
  EnvironmentSettings Env;
  float EyeDaylight = 1.0f;      // 1 at the surface, 0 deep underground
  glm::vec3 CarriedLight{0.0f};  // linear colour times intensity, as strong as the eye is deep
  glm::vec3 SunDirection{0.0f, -1.0f, 0.0f};
  glm::vec3 SunRadiance{0.0f};  // linear colour times intensity (0 when there is no sun)
  float Time = 0.0f;

  std::vector<PlannedLight> Lights;
  LightTiles Tiles;

  std::vector<TerrainDraw> Terrain;  // every chunk, visible ones first, front to back
  // The palette of each terrain view drawn, in the order of the views; empty where a view has none.
  std::vector<std::shared_ptr<const TerrainPalette>> TerrainPalettes;
  std::vector<Batch> Opaque;       // world layer
  std::vector<Batch> Transparent;  // one instance each, back to front
  std::vector<Batch> ViewModel;
  std::vector<ParticleInstance> Particles;  // at most MaxPlannedParticles, in no order

  bool Shadows = false;
  glm::mat4 ShadowViewProjection{1.0f};
  int TerrainSources = 0;
  int TerrainQueueDepth = 0;
};

// Collects the active and persistent scenes of the engine into plan.
void BuildFramePlan(Engine& engine, const QualitySettings& quality, RenderSize resolution, int screenWidth,
                    int screenHeight, FramePlan& plan);

// Fills the tiles from the plan's lights (exposed for tests).
void BuildLightTiles(const FramePlan& plan, int maxPerTile, LightTiles& tiles);

glm::vec3 SrgbToLinear(glm::vec3 c);

}  // namespace engine::render_detail
