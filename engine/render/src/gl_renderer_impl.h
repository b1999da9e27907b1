#pragma once
// The OpenGL renderer's private parts, shared by its source files:
//   gl_renderer.cpp   set-up, the frame (shadows, scene, sky, view model, interface), read-back
//   gl_resources.cpp  programs, GPU copies of meshes and terrain chunks, textures, targets
//   gl_particles.cpp  the particle pass: one instanced draw of every particle of the frame

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/gl_renderer.h"
#include "engine/render/shader_library.h"
#include "frame_plan.h"
#include "gl_api.h"

namespace engine::render_detail {

// std140 images of the two uniform blocks (every member a vec4 or a mat4, so no padding).
struct FrameBlock {
  glm::mat4 ViewProj;
  glm::mat4 ShadowViewProj;
  glm::mat4 InvViewProj;
  glm::vec4 EyeTime, SunDir, SunRadiance, SkyZenith, SkyHorizon, Ground, CaveAmbient, FogColour, Tiles, ViewForward;
  glm::vec4 CarriedLight;
};
inline constexpr int MaxShaderLights = 128;
struct LightBlock {
  glm::vec4 PositionRange[MaxShaderLights];
  glm::vec4 Colour[MaxShaderLights];
};

struct Program {
  GLuint Id = 0;
  GLint Colour = -1, Emission = -1, Specular = -1, Screen = -1;
  GLint LayerTop = -1, LayerGlow = -1;  // the terrain's: arrays of TerrainMaterialCount
  GLint Coverage = -1;                  // the interface's: the texture is the font atlas
};

// A terrain palette's texture array, kept while its palette lives and is drawn.
struct GpuPalette {
  std::weak_ptr<const TerrainPalette> Owner;
  GLuint Texture = 0;
  std::array<float, TerrainMaterialCount> Top{}, Glow{};  // what the terrain shader reads
  std::uint64_t LastUsed = 0;
};

struct GpuMesh {
  std::weak_ptr<const Mesh> Owner;
  GLuint Vao = 0, Vbo = 0, Ibo = 0;
  std::uint64_t LastUsed = 0;
};

struct GpuChunk {
  std::uint64_t Revision = 0;
  GLuint Vao = 0, Vbo = 0, Ibo = 0;
  GLsizei IndexCount = 0;
  GLenum IndexType = GL_UNSIGNED_INT;
  bool Reversed = false;  // fronts wound the other way
  std::uint64_t LastSeen = 0;
};

struct ChunkKey {
  std::uint64_t Source;  // TerrainMeshSource::SourceId
  std::uint64_t Id;
  int Level;  // of detail: each level the chunk was drawn at has its own copy
  bool operator==(const ChunkKey&) const = default;
};
struct ChunkKeyHash {
  std::size_t operator()(const ChunkKey& k) const {
    return std::hash<std::uint64_t>()(k.Source * 0x100000001b3ull) ^
           (std::hash<std::uint64_t>()(k.Id * 4 + static_cast<std::uint64_t>(k.Level)) * 0x9e3779b97f4a7c15ull);
  }
};

struct GpuImage {
  GLuint Texture = 0;
  std::uint64_t Revision = 0;
};

class GlRenderer final : public Renderer {
public:
  GlRenderer() = default;
  ~GlRenderer() override;
  bool Init(GlProcLoader loader, std::string* error);

  bool ReadPixels(Image& out) override;
  bool IsNull() const override { return false; }
  std::string Description() const override { return m_Description; }
  std::string GpuName() const override { return m_GpuName; }
  bool SupportsInstancing() const override { return true; }
  void Finish() override {
    if (m_Ready) gl.Finish();
  }
  void ContextLost() override;
  bool ContextRestored(std::string* error) override;
  void DropCaches() override;

protected:
  void DrawFrame(Engine& engine, RenderStats& stats) override;

private:
  // gl_resources.cpp
  bool BuildPrograms(std::string* error);
  void MakeStaticTextures();
  void EnsureSceneTarget(RenderSize size);
  void EnsureShadowTarget(int size);
  GpuMesh& MeshFor(const MeshPtr& mesh);
  GpuChunk* ChunkFor(const TerrainDraw& draw);
  // The textures of a palette (null: the plain one), made the first time it is asked for.
  GpuPalette& PaletteFor(const std::shared_ptr<const TerrainPalette>& palette);
  void UsePalette(const Program& terrain, const GpuPalette& palette);
  void CollectGarbage(bool now = false);
  void ForgetGpuObjects();
  void UploadFont();
  GLuint ImageTexture(UiImageId id);
  void ReleaseAll();

  // gl_particles.cpp
  void MakeParticleBuffers();
  void DrawParticles(const FramePlan& plan, RenderStats& stats);
  void ReleaseParticles();
  void ForgetParticles();

  // gl_renderer.cpp
  void FillFrameBlock(const FramePlan& plan);
  void UploadLights(const FramePlan& plan);
  void UploadInstances(const FramePlan& plan);
  void DrawShadows(const FramePlan& plan, RenderStats& stats);
  bool ShadowMapCurrent(const FramePlan& plan);
  void DrawScene(const FramePlan& plan, RenderStats& stats);
  void DrawBatches(const Program& program, const std::vector<Batch>& batches, const std::vector<std::size_t>& offsets,
                   RenderStats& stats, bool transparent);
  void DrawUi(RenderStats& stats);
  void BindInstanceAttributes(std::size_t firstInstance);
  void Draw(GLenum mode, GLsizei count, std::size_t offset, GLsizei instances, RenderStats& stats,
            GLenum indexType = GL_UNSIGNED_INT);

  gl::Api gl;
  GlProcLoader m_Loader = nullptr;
  ShaderDialect m_Dialect = ShaderDialect::Glsl330;  // ES 3.0 contexts take the ES text
  std::string m_Description, m_GpuName;
  Program m_Terrain, m_Object, m_TerrainShadowed, m_ObjectShadowed, m_ShadowObject, m_ShadowTerrain, m_Sky, m_Ui;
  Program m_Particle;
  GLuint m_ParticleVao = 0, m_ParticleQuad = 0, m_ParticleIndices = 0, m_ParticleInstances = 0;
  std::size_t m_ParticleCapacity = 0;  // bytes of m_ParticleInstances' store
  GLuint m_FrameUbo = 0, m_LightUbo = 0;
  GLuint m_LightTiles = 0;
  std::unordered_map<const TerrainPalette*, GpuPalette> m_Palettes;
  std::shared_ptr<const TerrainPalette> m_PlainPalette = PlainTerrainPalette();  // for views without one
  GLuint m_ShadowTexture = 0, m_ShadowFbo = 0;
  int m_ShadowSize = 0;
  // What the shadow map holds: redrawn when the box moves or the terrain under it changes, and
  // every few frames for whatever else moves.
  glm::mat4 m_ShadowDrawnFor{0.0f};
  std::uint64_t m_ShadowCasters = 0;
  std::uint64_t m_ShadowFrame = 0;
  GLuint m_SceneFbo = 0, m_SceneColour = 0, m_SceneDepth = 0;
  RenderSize m_SceneSize;
  GLuint m_InstanceVbo = 0;
  std::size_t m_InstanceCapacity = 0;
  GLuint m_EmptyVao = 0;
  GLuint m_UiVao = 0, m_UiVbo = 0, m_UiIbo = 0;
  GLuint m_FontTexture = 0;
  std::uint64_t m_FontGeneration = 0;
  std::unordered_map<const Mesh*, GpuMesh> m_Meshes;
  std::unordered_map<ChunkKey, GpuChunk, ChunkKeyHash> m_Chunks;
  std::unordered_map<UiImageId, GpuImage> m_ImageTextures;
  std::uint64_t m_Frame = 0;
  FramePlan m_Plan;
  std::vector<glm::mat4> m_InstanceData;
  std::vector<std::size_t> m_OpaqueOffsets, m_TransparentOffsets, m_ViewModelOffsets, m_ShadowOffsets;
  std::vector<float> m_TerrainScratch;
  bool m_Ready = false;
};

}  // namespace engine::render_detail
