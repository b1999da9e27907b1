/*
 * Sets up the OpenGL renderer and draws each frame from a plan made without GL. DrawFrame builds
 * the plan, uploads the frame's constants, lights and instance matrices, then draws the sun's
 * shadow map, the scene and the UI, in that order, because each pass reads what the earlier steps
 * left in buffers and textures. The passes share GL state: some leave depth writes or culling
 * changed, and the next one sets what it needs. All of it needs a successful Init and a current GL
 * context.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "gl_renderer_impl.h"

namespace engine {

// When Init fails the renderer is destroyed on return, so ReleaseAll also runs on one whose set-up
// stopped partway, even before any entry point was loaded.
std::unique_ptr<Renderer> CreateGlRenderer(GlProcLoader loader, std::string* error) {
  auto renderer = std::make_unique<render_detail::GlRenderer>();
  if (!renderer->Init(loader, error)) return nullptr;
  return renderer;
}

}  // namespace engine

namespace engine::render_detail {
namespace {

// Unit 0 holds the terrain's palette (UsePalette in gl_resources.cpp binds it).
constexpr GLint UnitLightTiles = 1;
// Each use has its own unit, so the light tiles bound in UploadLights stay in place when DrawScene
// binds the shadow map.
constexpr GLint UnitShadow = 2;
constexpr GLint UnitUi = 3;

const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// GetString may return null, which becomes an empty string here; Init then reports the version as
// "none".
std::string GlString(const gl::Api& gl, GLenum name) {
  const GLubyte* s = gl.GetString(name);
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// "4.5 (Core Profile) Mesa 22.3.6" or "OpenGL ES 3.2 ...": major and minor.
bool ParseVersion(const std::string& text, int& major, int& minor) {
  // Skips to the first digit, since ES puts words before its number: "OpenGL ES 3.2" is read from
  // the 3. An empty text or one without digits ends at the terminator, and the scan below fails.
  const char* p = text.c_str();
  while (*p && !(*p >= '0' && *p <= '9')) ++p;
  return std::sscanf(p, "%d.%d", &major, &minor) == 2;
}

}  // namespace

// Any failure before m_Ready is set leaves a renderer whose DrawFrame and ReadPixels do nothing.
// The reason goes to error when the caller passed one.
bool GlRenderer::Init(GlProcLoader loader, std::string* error) {
  if (!loader) {
    if (error) *error = "no OpenGL loader";
    return false;
  }
  m_Loader = loader;
  if (!gl.Load(loader, error)) return false;
  const std::string version = GlString(gl, GL_VERSION);
  const bool es = version.find("OpenGL ES") != std::string::npos;
  int major = 0, minor = 0;
  // Compares versions as two digits: desktop 3.2 gives 32 and is refused, 4.5 gives 45 and passes,
  // and ES 3.0 gives 30, just enough.
  if (!ParseVersion(version, major, minor) || major * 10 + minor < (es ? 30 : 33)) {
    if (error)
      *error = "OpenGL 3.3 or OpenGL ES 3.0 is needed; the driver offers " +
               (version.empty() ? std::string("none") : version);
    return false;
  }
  m_Dialect = es ? ShaderDialect::GlslEs300 : ShaderDialect::Glsl330;
  m_GpuName = GlString(gl, GL_RENDERER);
  m_Description = "OpenGL " + version + " | " + m_GpuName;
  if (!BuildPrograms(error)) return false;

  // The two uniform buffers get their full size once, without contents; FillFrameBlock and
  // UploadLights overwrite them in each frame that has a camera.
  gl.GenBuffers(1, &m_FrameUbo);
  gl.BindBuffer(GL_UNIFORM_BUFFER, m_FrameUbo);
  gl.BufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
  gl.GenBuffers(1, &m_LightUbo);
  gl.BindBuffer(GL_UNIFORM_BUFFER, m_LightUbo);
  gl.BufferData(GL_UNIFORM_BUFFER, sizeof(LightBlock), nullptr, GL_DYNAMIC_DRAW);
  // Slots 0 and 1 are set only here. The later BindBuffer calls on GL_UNIFORM_BUFFER do not
  // disturb them.
  gl.BindBufferBase(GL_UNIFORM_BUFFER, 0, m_FrameUbo);
  gl.BindBufferBase(GL_UNIFORM_BUFFER, 1, m_LightUbo);
  gl.GenBuffers(1, &m_InstanceVbo);
  // A core profile refuses to draw without a vertex array bound, even when the shader reads no
  // attributes, as with the sky's triangle.
  gl.GenVertexArrays(1, &m_EmptyVao);

  gl.GenVertexArrays(1, &m_UiVao);
  gl.GenBuffers(1, &m_UiVbo);
  gl.GenBuffers(1, &m_UiIbo);
  // The array records the index buffer and the attribute layout while both buffers are still
  // empty. DrawUi can replace their stores every frame, because the array refers to the buffers by
  // name.
  gl.BindVertexArray(m_UiVao);
  gl.BindBuffer(GL_ARRAY_BUFFER, m_UiVbo);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_UiIbo);
  const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(UiVertex, Position)));
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(UiVertex, Uv)));
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, Offset(offsetof(UiVertex, Colour)));
  gl.BindVertexArray(0);

  MakeStaticTextures();
  MakeParticleBuffers();
  m_Ready = true;
  // An error here is logged but does not make Init fail.
  const GLenum err = gl.GetError();
  if (err != GL_NO_ERROR) Log::Line("OpenGL error 0x", std::hex, err, " while setting up the renderer");
  Log::Line("Renderer: ", m_Description);
  return true;
}

GlRenderer::~GlRenderer() { ReleaseAll(); }

// Packs the frame's constants into vectors of four, with a single number riding in the w of most
// of them. The order and meaning of the fields must agree with the uniform block in the shaders,
// as the bytes are copied as they are.
void GlRenderer::FillFrameBlock(const FramePlan& plan) {
  FrameBlock b{};
  const EnvironmentSettings& env = plan.Env;
  b.ViewProj = plan.ViewProjection;
  b.ShadowViewProj = plan.ShadowViewProjection;
  b.InvViewProj = glm::inverse(plan.ViewProjection);
  b.EyeTime = glm::vec4(plan.Eye, plan.Time);
  b.SunDir = glm::vec4(plan.SunDirection, plan.Shadows ? 1.0f : 0.0f);
  // The w is the size of one shadow texel in texture coordinates: a map 2048 wide gives 1/2048.
  // The max avoids a division by zero while no map exists.
  b.SunRadiance = glm::vec4(plan.SunRadiance, 1.0f / static_cast<float>(std::max(1, m_ShadowSize)));
  b.SkyZenith = glm::vec4(SrgbToLinear(env.SkyZenith), env.AmbientIntensity);
  b.SkyHorizon = glm::vec4(SrgbToLinear(env.SkyHorizon), env.SurfaceHeight);
  // The lower limit keeps a fade depth of zero, or a negative one, out of the shader.
  b.Ground = glm::vec4(SrgbToLinear(env.GroundColour), std::max(0.01f, env.DaylightFadeDepth));
  b.CaveAmbient = glm::vec4(SrgbToLinear(env.CaveAmbient), plan.EyeDaylight);
  // Colours are made linear before mixing, so the blend is one of light. A daylight of 0.25 gives
  // a quarter of the horizon's colour and three quarters of the cave's, and the density below
  // follows the same weights.
  const glm::vec3 fog = glm::mix(SrgbToLinear(env.CaveFogColour), SrgbToLinear(env.SkyHorizon), plan.EyeDaylight);
  b.FogColour = glm::vec4(fog, glm::mix(env.CaveFogDensity, env.FogDensity, plan.EyeDaylight));
  b.Tiles = glm::vec4(static_cast<float>(plan.Tiles.TileSize), static_cast<float>(plan.Tiles.Stride),
                      static_cast<float>(LightTiles::Slices), static_cast<float>(plan.Quality.ShadowFilterTaps));
  // The shader gets the scale from the function LightTiles declares for its own slices, so that
  // both put a depth in the same slice.
  b.ViewForward = glm::vec4(plan.Forward, LightTiles::SliceScale());
  b.CarriedLight = glm::vec4(plan.CarriedLight, std::max(0.01f, env.CarriedLightReach));
  gl.BindBuffer(GL_UNIFORM_BUFFER, m_FrameUbo);
  gl.BufferSubData(GL_UNIFORM_BUFFER, 0, sizeof b, &b);
}

// Sends the lights in the plan's order, which must be kept because the tiles name lights by their
// index. Lights past MaxShaderLights are left out, and unused entries are zero.
void GlRenderer::UploadLights(const FramePlan& plan) {
  LightBlock b{};
  const std::size_t n = std::min<std::size_t>(plan.Lights.size(), MaxShaderLights);
  for (std::size_t i = 0; i < n; ++i) {
    b.PositionRange[i] = plan.Lights[i].PositionRange;
    b.Colour[i] = plan.Lights[i].ColourIntensity;
  }
  gl.BindBuffer(GL_UNIFORM_BUFFER, m_LightUbo);
  gl.BufferSubData(GL_UNIFORM_BUFFER, 0, sizeof b, &b);
  gl.ActiveTexture(GL_TEXTURE0 + UnitLightTiles);
  gl.BindTexture(GL_TEXTURE_2D, m_LightTiles);
  // Rows are TilesX * Stride single bytes, often no multiple of 4, so GL's default alignment would
  // skew them.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The size may change with the resolution, so the texture is specified anew each time. With 40
  // by 23 tiles and a stride of 9 it is 360 wide and 368 high, the 16 slices stacked on one
  // another.
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8UI, plan.Tiles.TilesX * plan.Tiles.Stride,
                plan.Tiles.TilesY * LightTiles::Slices, 0, GL_RED_INTEGER, GL_UNSIGNED_BYTE, plan.Tiles.Data.data());
}

// Joins the matrices of all three lists into one buffer and notes where each batch starts. It must
// run before DrawShadows and DrawScene, which look up these offsets by the batch's place in its
// list.
void GlRenderer::UploadInstances(const FramePlan& plan) {
  m_InstanceData.clear();
  auto add = [this](const std::vector<Batch>& list, std::vector<std::size_t>& offsets) {
    offsets.clear();
    for (const Batch& b : list) {
      // The offset counts matrices, not bytes: batches of 3, 1 and 2 instances in the first list
      // start at 0, 3 and 4.
      offsets.push_back(m_InstanceData.size());
      m_InstanceData.insert(m_InstanceData.end(), b.Instances.begin(), b.Instances.end());
    }
  };
  add(plan.Opaque, m_OpaqueOffsets);
  add(plan.Transparent, m_TransparentOffsets);
  add(plan.ViewModel, m_ViewModelOffsets);
  gl.BindBuffer(GL_ARRAY_BUFFER, m_InstanceVbo);
  // Reserves at least one matrix, so the store is never of size zero, even in a frame without
  // batches.
  const std::size_t bytes = std::max<std::size_t>(m_InstanceData.size(), 1) * sizeof(glm::mat4);
  // A fresh store every frame, so the driver never waits on last frame's draws.
  m_InstanceCapacity = std::max(m_InstanceCapacity, bytes);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_InstanceCapacity), nullptr, GL_STREAM_DRAW);
  if (!m_InstanceData.empty())
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_InstanceData.size() * sizeof(glm::mat4)),
                     m_InstanceData.data());
}

// Neither GL 3.3 nor ES 3.0 can start an instanced draw at a given instance, so the attributes are
// pointed at the batch's first matrix instead. The mesh's vertex array must already be bound, as
// it stores these pointers; they stay there, so every batch sets them again.
void GlRenderer::BindInstanceAttributes(std::size_t firstInstance) {
  gl.BindBuffer(GL_ARRAY_BUFFER, m_InstanceVbo);
  const std::size_t base = firstInstance * sizeof(glm::mat4);
  // A matrix fills attributes 3 to 6, one column of 16 bytes each. For first instance 3 the base
  // is 192, and the second column starts at 208.
  for (GLuint c = 0; c < 4; ++c)
    gl.VertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4), Offset(base + c * sizeof(glm::vec4)));
}

// The offset is in bytes and the count in indices. An instance count of 0 also takes the plain
// path and draws once, so a caller with nothing to draw must not call this.
void GlRenderer::Draw(GLenum mode, GLsizei count, std::size_t offset, GLsizei instances, RenderStats& stats,
                      GLenum indexType) {
  if (instances <= 1 && instances >= 0)
    gl.DrawElements(mode, count, indexType, Offset(offset));
  else
    gl.DrawElementsInstanced(mode, count, indexType, Offset(offset), instances);
  ++stats.DrawCalls;
  // Holds for triangle lists: 36 indices and 10 instances add 120.
  stats.Triangles += static_cast<std::size_t>(count / 3) * static_cast<std::size_t>(std::max(1, instances));
}

// Tells whether last time's shadow map still serves. When it does not, this already records the
// new state as drawn, so the caller must draw the map right after a false.
bool GlRenderer::ShadowMapCurrent(const FramePlan& plan) {
  constexpr std::uint64_t RefreshFrames = 4;  // moving objects' shadows follow at 15 a second at 60 frames
  std::uint64_t casters = 1469598103934665603ull;
  for (const TerrainDraw& t : plan.Terrain) {
    if (!t.ShadowCaster) continue;
    casters = (casters ^ (t.Source->SourceId() * 31 + t.Info.Id)) * 1099511628211ull;
    // Leaves room for levels 0 to 3 below the revision: revision 5 at level 3 gives 23, revision 6
    // at level 0 gives 24. Mixing depends on order, so the same casters in another order count as
    // a change.
    casters = (casters ^ (t.Info.Revision * 4 + static_cast<std::uint64_t>(t.Level))) * 1099511628211ull;
  }
  // Objects are not part of the sum, so only the frame count catches their movement: a map drawn
  // in frame 10 serves through frame 13 and is redrawn in frame 14.
  const bool current = m_ShadowTexture && m_ShadowSize == plan.Quality.ShadowMapSize &&
                       m_ShadowDrawnFor == plan.ShadowViewProjection && m_ShadowCasters == casters &&
                       m_Frame - m_ShadowFrame < RefreshFrames;
  if (!current) {
    m_ShadowDrawnFor = plan.ShadowViewProjection;
    m_ShadowCasters = casters;
    m_ShadowFrame = m_Frame;
  }
  return current;
}

// Makes sure of the target first, because ShadowMapCurrent looks at its texture and size. On an
// early return the old map stays in use and the shadow counts in stats are not touched.
void GlRenderer::DrawShadows(const FramePlan& plan, RenderStats& stats) {
  EnsureShadowTarget(plan.Quality.ShadowMapSize);
  if (ShadowMapCurrent(plan)) return;
  gl.BindFramebuffer(GL_FRAMEBUFFER, m_ShadowFbo);
  gl.Viewport(0, 0, m_ShadowSize, m_ShadowSize);
  // Clear obeys the depth mask, so writing must be on before it.
  gl.DepthMask(GL_TRUE);
  gl.Clear(GL_DEPTH_BUFFER_BIT);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LESS);
  // Both sides of a surface cast, whatever the winding of a chunk or mesh.
  gl.Disable(GL_CULL_FACE);
  gl.Enable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth away from the sun, more on slanted surfaces, so that a lit surface
  // does not shadow itself through rounding.
  gl.PolygonOffset(1.5f, 3.0f);
  const int before = stats.DrawCalls;
  gl.UseProgram(m_ShadowTerrain.Id);
  for (const TerrainDraw& t : plan.Terrain) {
    if (!t.ShadowCaster) continue;
    GpuChunk* chunk = ChunkFor(t);
    if (!chunk) continue;
    gl.BindVertexArray(chunk->Vao);
    Draw(GL_TRIANGLES, chunk->IndexCount, 0, 1, stats, chunk->IndexType);
    stats.ShadowTerrainTriangles += static_cast<std::size_t>(chunk->IndexCount / 3);
  }
  gl.UseProgram(m_ShadowObject.Id);
  for (std::size_t i = 0; i < plan.Opaque.size(); ++i) {
    const Batch& b = plan.Opaque[i];
    // The casting instances come first in a batch, so drawing only that many from the same offset
    // leaves out the rest.
    if (!b.CastShadows || b.ShadowInstances == 0) continue;
    GpuMesh& mesh = MeshFor(b.MeshRef);
    gl.BindVertexArray(mesh.Vao);
    BindInstanceAttributes(m_OpaqueOffsets[i]);
    const SubMesh sm = b.MeshRef->GetSubMesh(b.SubMeshIndex);
    Draw(GL_TRIANGLES, static_cast<GLsizei>(sm.IndexCount), sm.FirstIndex * sizeof(std::uint32_t),
         static_cast<GLsizei>(b.ShadowInstances), stats);
  }
  stats.ShadowDrawCalls = stats.DrawCalls - before;
  // Left on, the offset would also shift the scene's depth. Culling stays off here, and DrawScene
  // turns it back on.
  gl.Disable(GL_POLYGON_OFFSET_FILL);
}

// The program must already be in use, as the uniforms go to the current one. The offsets must be
// those UploadInstances made for this same list, since both are read with the same index.
void GlRenderer::DrawBatches(const Program& program, const std::vector<Batch>& batches,
                             const std::vector<std::size_t>& offsets, RenderStats& stats, bool transparent) {
  for (std::size_t i = 0; i < batches.size(); ++i) {
    const Batch& b = batches[i];
    GpuMesh& mesh = MeshFor(b.MeshRef);
    gl.BindVertexArray(mesh.Vao);
    BindInstanceAttributes(offsets[i]);
    gl.Uniform4f(program.Colour, b.Mat.Colour.r, b.Mat.Colour.g, b.Mat.Colour.b, b.Mat.Colour.a);
    // The w carries the shading model's number as a float, saving a uniform of its own.
    gl.Uniform4f(program.Emission, b.Mat.Emission.r, b.Mat.Emission.g, b.Mat.Emission.b,
                 static_cast<float>(static_cast<int>(b.Mat.Model)));
    gl.Uniform1f(program.Specular, b.Mat.Specular);
    // See-through things show their far side too.
    if (transparent) gl.Disable(GL_CULL_FACE);
    const SubMesh sm = b.MeshRef->GetSubMesh(b.SubMeshIndex);
    Draw(GL_TRIANGLES, static_cast<GLsizei>(sm.IndexCount), sm.FirstIndex * sizeof(std::uint32_t),
         static_cast<GLsizei>(b.Instances.size()), stats);
    if (transparent) gl.Enable(GL_CULL_FACE);
    ++stats.Batches;
    stats.Instances += static_cast<int>(b.Instances.size());
  }
}

// Draws solid things, then sky, see-through things, particles and the hand. The later steps rely
// on the depth left by the solid ones.
void GlRenderer::DrawScene(const FramePlan& plan, RenderStats& stats) {
  // At full resolution the scene goes straight to the screen; otherwise it is drawn to a target of
  // its own and stretched at the end.
  const bool direct = plan.Resolution.Width == ScreenWidth() && plan.Resolution.Height == ScreenHeight();
  if (!direct) EnsureSceneTarget(plan.Resolution);
  gl.BindFramebuffer(GL_FRAMEBUFFER, direct ? 0 : m_SceneFbo);
  gl.Viewport(0, 0, plan.Resolution.Width, plan.Resolution.Height);
  // The masks must be open before clearing, since Clear skips whatever they close.
  gl.DepthMask(GL_TRUE);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LESS);
  gl.Enable(GL_CULL_FACE);
  gl.CullFace(GL_BACK);
  gl.FrontFace(GL_CW);
  gl.Disable(GL_BLEND);

  gl.ActiveTexture(GL_TEXTURE0 + UnitShadow);
  gl.BindTexture(GL_TEXTURE_2D, m_ShadowTexture);

  // Terrain, nearest chunks first so the depth test spares the far ones; each view's chunks in
  // its own palette.
  const Program& terrain = plan.Shadows ? m_TerrainShadowed : m_Terrain;
  const Program& object = plan.Shadows ? m_ObjectShadowed : m_Object;
  gl.UseProgram(terrain.Id);
  // No chunk has palette -1, so the first one drawn always sets its palette; after that only a
  // change does.
  int palette = -1;
  for (const TerrainDraw& t : plan.Terrain) {
    if (!t.Visible) break;  // visible chunks come first
    GpuChunk* chunk = ChunkFor(t);
    if (!chunk) continue;
    if (t.Palette != palette) {
      palette = t.Palette;
      UsePalette(terrain, PaletteFor(plan.TerrainPalettes[static_cast<std::size_t>(palette)]));
    }
    gl.BindVertexArray(chunk->Vao);
    // A reversed chunk winds its triangles the other way, so the front is switched for it;
    // otherwise culling would remove the side that should be seen. The line after the loop
    // restores it for the objects.
    gl.FrontFace(chunk->Reversed ? GL_CCW : GL_CW);
    Draw(GL_TRIANGLES, chunk->IndexCount, 0, 1, stats, chunk->IndexType);
    stats.TerrainTriangles += static_cast<std::size_t>(chunk->IndexCount / 3);
    ++stats.TerrainChunksDrawn;
  }
  gl.FrontFace(GL_CW);
  gl.UseProgram(object.Id);
  DrawBatches(object, plan.Opaque, m_OpaqueOffsets, stats, false);

  // The sky where nothing was drawn.
  gl.UseProgram(m_Sky.Id);
  gl.BindVertexArray(m_EmptyVao);
  gl.Disable(GL_CULL_FACE);
  // GL_LESS would reject a triangle lying exactly at the cleared depth of 1.0.
  gl.DepthFunc(GL_LEQUAL);
  // Depth writes stay off from here through the see-through things and the particles, so none of
  // these hides another by depth.
  gl.DepthMask(GL_FALSE);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.DrawCalls;
  ++stats.Triangles;
  gl.DepthFunc(GL_LESS);
  gl.Enable(GL_CULL_FACE);

  if (!plan.Transparent.empty()) {
    gl.UseProgram(object.Id);
    gl.Enable(GL_BLEND);
    // Colour is weighted by its alpha over what is behind, so the result depends on the order,
    // which the plan gives as back to front.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    DrawBatches(object, plan.Transparent, m_TransparentOffsets, stats, true);
    gl.Disable(GL_BLEND);
  }
  DrawParticles(plan, stats);
  // Must come before the hand: with the mask closed the depth clear below would do nothing, and
  // the hand could not hide its own far parts.
  gl.DepthMask(GL_TRUE);

  // The hand: over the world, never cut by a wall in front of the face.
  if (!plan.ViewModel.empty()) {
    gl.Clear(GL_DEPTH_BUFFER_BIT);
    gl.UseProgram(object.Id);
    DrawBatches(object, plan.ViewModel, m_ViewModelOffsets, stats, false);
  }

  if (!direct) {
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_SceneFbo);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Only colour is copied, with linear filtering to smooth the change of size. The single bind
    // below then points both targets at the screen again.
    gl.BlitFramebuffer(0, 0, plan.Resolution.Width, plan.Resolution.Height, 0, 0, ScreenWidth(), ScreenHeight(),
                       GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  }
}

// Draws the collected UI over the finished frame at full screen resolution, whatever the scene's.
// The font is uploaded and the viewport set even when there are no commands.
void GlRenderer::DrawUi(RenderStats& stats) {
  UiDrawList& ui = Ui();
  UploadFont();
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.Viewport(0, 0, ScreenWidth(), ScreenHeight());
  if (ui.Commands().empty()) return;
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Enable(GL_BLEND);
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.Enable(GL_SCISSOR_TEST);
  gl.UseProgram(m_Ui.Id);
  gl.Uniform2f(m_Ui.Screen, static_cast<float>(ScreenWidth()), static_cast<float>(ScreenHeight()));
  gl.BindVertexArray(m_UiVao);
  gl.BindBuffer(GL_ARRAY_BUFFER, m_UiVbo);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui.Vertices().size() * sizeof(UiVertex)), ui.Vertices().data(),
                GL_STREAM_DRAW);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_UiIbo);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui.Indices().size() * sizeof(std::uint32_t)),
                ui.Indices().data(), GL_STREAM_DRAW);
  gl.ActiveTexture(GL_TEXTURE0 + UnitUi);
  int coverage = -1;  // what u_Coverage holds: unset at first
  for (const UiDrawCommand& cmd : ui.Commands()) {
    if (cmd.IndexCount == 0 || cmd.Clip.Width <= 0 || cmd.Clip.Height <= 0) continue;
    const GLuint texture = ImageTexture(cmd.Texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    // The font's texture is drawn in coverage mode, other images as they are. The uniform is set
    // only when this changes between commands.
    const int isFont = texture == m_FontTexture ? 1 : 0;
    if (isFont != coverage) {
      gl.Uniform1i(m_Ui.Coverage, isFont);
      coverage = isFont;
    }
    // Scissor rectangles count from the bottom.
    const int x = static_cast<int>(std::floor(cmd.Clip.X));
    // The rectangle's bottom edge becomes its lower corner: on a screen 720 high, a clip from 100
    // to 150 starts at 570.
    const int y = static_cast<int>(std::floor(static_cast<float>(ScreenHeight()) - cmd.Clip.Bottom()));
    gl.Scissor(x, y, static_cast<GLsizei>(std::ceil(cmd.Clip.Width)), static_cast<GLsizei>(std::ceil(cmd.Clip.Height)));
    Draw(GL_TRIANGLES, static_cast<GLsizei>(cmd.IndexCount), cmd.FirstIndex * sizeof(std::uint32_t), 1, stats);
  }
  // A scissor left on would also cut the next frame's clears and the blit to the screen.
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_BLEND);
  gl.BindVertexArray(0);
}

// Rebuilds the same plan object each frame. Without a camera the screen is only cleared to a dark
// grey, and the UI is still drawn on top.
void GlRenderer::DrawFrame(Engine& engine, RenderStats& stats) {
  if (!m_Ready) return;
  ++m_Frame;
  const RenderSize size = RenderResolution();
  BuildFramePlan(engine, Quality(), size, ScreenWidth(), ScreenHeight(), m_Plan);
  stats.Resolution = size;
  stats.TerrainQueueDepth = m_Plan.TerrainQueueDepth;
  stats.TerrainChunksTotal = static_cast<int>(m_Plan.Terrain.size());
  if (m_Plan.HasCamera) {
    stats.LightsDrawn = static_cast<int>(m_Plan.Lights.size());
    FillFrameBlock(m_Plan);
    UploadLights(m_Plan);
    // Comes before the shadows, since they read the instance buffer too.
    UploadInstances(m_Plan);
    stats.Shadows = m_Plan.Shadows;
    if (m_Plan.Shadows) DrawShadows(m_Plan, stats);
    DrawScene(m_Plan, stats);
  } else {
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, ScreenWidth(), ScreenHeight());
    gl.DepthMask(GL_TRUE);
    gl.ClearColor(0.05f, 0.05f, 0.06f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  DrawUi(stats);
  CollectGarbage();
  const GLenum err = gl.GetError();
  // Limited to the first nine frames, so a repeating error does not flood the log.
  if (err != GL_NO_ERROR && m_Frame < 10) Log::Line("OpenGL error 0x", std::hex, err, " in frame ", std::dec, m_Frame);
}

// Reads the screen's framebuffer, so it should be called after drawing and before the buffers are
// swapped, when the contents become undefined. A GL error empties the image; a renderer that is
// not ready leaves it as it was.
bool GlRenderer::ReadPixels(Image& out) {
  if (!m_Ready) return false;
  const int w = ScreenWidth(), h = ScreenHeight();
  out.Width = w;
  out.Height = h;
  out.Rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u, 0);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.Rgba.data());
  if (gl.GetError() != GL_NO_ERROR) {
    out = Image{};
    return false;
  }
  // GL rows start at the bottom; images start at the top.
  const std::size_t row = static_cast<std::size_t>(w) * 4u;
  std::vector<std::uint8_t> tmp(row);
  // Swaps rows from both ends towards the middle: with 5 rows, 0 trades with 4 and 1 with 3, while
  // row 2 stays in place.
  for (int y = 0; y < h / 2; ++y) {
    std::uint8_t* a = &out.Rgba[static_cast<std::size_t>(y) * row];
    std::uint8_t* b = &out.Rgba[static_cast<std::size_t>(h - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  // Blending leaves varying alpha on the screen, so every pixel is made opaque.
  for (std::size_t i = 3; i < out.Rgba.size(); i += 4) out.Rgba[i] = 255;
  return true;
}

}  // namespace engine::render_detail
