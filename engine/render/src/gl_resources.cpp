/*
 * Compiles the shader programs and keeps GPU copies of CPU-side data, looked up on demand as
 * frames are drawn. Meshes, terrain chunks, palettes and images share one pattern: find the entry,
 * return it if its owner or revision still matches, otherwise upload again and stamp it. The frame
 * stamps are what the garbage sweep compares with the frame counter to decide what to free.
 * Programs and static textures must exist before the rest is used, and the GL context must be
 * current throughout, except when a lost context's names are merely forgotten.
 */
#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/shader_library.h"
#include "gl_renderer_impl.h"

namespace engine::render_detail {
namespace {

// Uniform block binding points. GLSL 3.30 and ES 3.00 cannot state them in the shader text, so the
// build step assigns them to the linked programs. The uniform buffers must be bound to the same
// two points.
constexpr GLuint FrameBinding = 0;
constexpr GLuint LightBinding = 1;

// Texture units, fixed for the whole renderer.
constexpr GLint UnitTerrain = 0;
constexpr GLint UnitLightTiles = 1;
constexpr GLint UnitShadow = 2;
constexpr GLint UnitUi = 3;

// With a buffer bound to GL_ARRAY_BUFFER, glVertexAttribPointer reads its pointer argument as a
// byte offset into that buffer, hence the cast.
const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace

// Builds the programs one after another and stops at the first that fails, so the programs after
// it keep an Id of 0. A compile or link failure puts the driver's log in error, if the caller gave
// one.
bool GlRenderer::BuildPrograms(std::string* error) {
  // The shader name is written to out even when compiling fails, so that the caller can delete it.
  auto compile = [&](GLenum type, const std::string& text, const char* name, GLuint& out) {
    out = gl.CreateShader(type);
    const char* src = text.c_str();
    gl.ShaderSource(out, 1, &src, nullptr);
    gl.CompileShader(out);
    GLint ok = 0;
    gl.GetShaderiv(out, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    char log[4096] = {};
    gl.GetShaderInfoLog(out, sizeof log, nullptr, log);
    if (error) *error = std::string("shader ") + name + (type == GL_VERTEX_SHADER ? ".vert" : ".frag") + ": " + log;
    return false;
  };
  auto build = [&](const char* name, Program& program) {
    const ShaderSource* source = FindShader(name);
    if (!source) return false;
    GLuint vs = 0, fs = 0;
    // The && skips the fragment shader when the vertex shader failed. fs then stays 0, which is
    // why the clean-up below tests each name before deleting it.
    const bool ok = compile(GL_VERTEX_SHADER, ShaderText(*source, ShaderStage::Vertex, m_Dialect), name, vs) &&
                    compile(GL_FRAGMENT_SHADER, ShaderText(*source, ShaderStage::Fragment, m_Dialect), name, fs);
    if (!ok) {
      if (vs) gl.DeleteShader(vs);
      if (fs) gl.DeleteShader(fs);
      return false;
    }
    program.Id = gl.CreateProgram();
    gl.AttachShader(program.Id, vs);
    gl.AttachShader(program.Id, fs);
    gl.LinkProgram(program.Id);
    // The shaders are still attached, so GL just marks them for deletion and frees them together
    // with the program.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint linked = 0;
    gl.GetProgramiv(program.Id, GL_LINK_STATUS, &linked);
    if (!linked) {
      char log[4096] = {};
      gl.GetProgramInfoLog(program.Id, sizeof log, nullptr, log);
      if (error) *error = std::string("program ") + name + ": " + log;
      return false;
    }
    // glUniform1i writes to the program in use, so the program must be current before its samplers
    // are assigned. Texture units never change afterwards, so this is done once per program.
    gl.UseProgram(program.Id);
    const GLuint frame = gl.GetUniformBlockIndex(program.Id, "FrameBlock");
    // A program that does not use a block reports GL_INVALID_INDEX for it, which is no error here:
    // the same steps run for programs with quite different inputs.
    if (frame != GL_INVALID_INDEX) gl.UniformBlockBinding(program.Id, frame, FrameBinding);
    const GLuint lights = gl.GetUniformBlockIndex(program.Id, "LightBlock");
    if (lights != GL_INVALID_INDEX) gl.UniformBlockBinding(program.Id, lights, LightBinding);
    auto sampler = [&](const char* uniform, GLint unit) {
      const GLint loc = gl.GetUniformLocation(program.Id, uniform);
      if (loc >= 0) gl.Uniform1i(loc, unit);
    };
    sampler("u_Textures", UnitTerrain);
    sampler("u_LightTiles", UnitLightTiles);
    sampler("u_ShadowMap", UnitShadow);
    sampler("u_Texture", UnitUi);
    // A uniform the program lacks gets location -1, and GL silently ignores writes to -1. Drawing
    // code can therefore set these without knowing which program has which.
    program.Colour = gl.GetUniformLocation(program.Id, "u_Colour");
    program.Emission = gl.GetUniformLocation(program.Id, "u_Emission");
    program.Specular = gl.GetUniformLocation(program.Id, "u_Specular");
    program.Screen = gl.GetUniformLocation(program.Id, "u_Screen");
    program.Coverage = gl.GetUniformLocation(program.Id, "u_Coverage");
    program.LayerTop = gl.GetUniformLocation(program.Id, "u_LayerTop");
    program.LayerGlow = gl.GetUniformLocation(program.Id, "u_LayerGlow");
    return true;
  };
  return build("terrain", m_Terrain) && build("object", m_Object) && build("terrain_shadowed", m_TerrainShadowed) &&
         build("object_shadowed", m_ObjectShadowed) && build("shadow_object", m_ShadowObject) &&
         build("shadow_terrain", m_ShadowTerrain) && build("sky", m_Sky) && build("ui", m_Ui) &&
         build("particle", m_Particle);
}

// Looks the palette up by address and confirms it through the weak owner. A null palette, or one
// without layers, falls back to the plain one, so the layer arithmetic below has at least one
// layer to index. The returned reference survives later insertions into the map but not the sweep
// that erases its entry.
GpuPalette& GlRenderer::PaletteFor(const std::shared_ptr<const TerrainPalette>& wanted) {
  const std::shared_ptr<const TerrainPalette>& palette = wanted && !wanted->Layers.empty() ? wanted : m_PlainPalette;
  GpuPalette& gpu = m_Palettes[palette.get()];
  // Stamped before the early return, so that a cache hit also counts as use and keeps the texture
  // from being swept.
  gpu.LastUsed = m_Frame;
  // A palette that died left its entry; a new one at its address is another palette.
  if (gpu.Texture && gpu.Owner.lock() == palette) return gpu;
  if (gpu.Texture) gl.DeleteTextures(1, &gpu.Texture);
  gpu.Owner = palette;
  const std::vector<std::uint8_t> texels = MakeTerrainTexels(*palette);
  // Four bytes a texel, so the layer count is the byte count divided by the size of one square
  // RGBA layer.
  const int layers = static_cast<int>(texels.size() / (TerrainTextureSize * TerrainTextureSize * 4));
  for (int m = 0; m < TerrainMaterialCount; ++m) {
    // The shader arrays have a fixed length, whatever the palette holds. Materials past the last
    // layer take that layer's settings: with 3 layers, material 5 reads layer 2.
    const int own = std::min(m, layers - 1);
    const TerrainLayer& layer = palette->Layers[static_cast<std::size_t>(own)];
    // A Top outside the array means the material has no separate top layer, so its own number is
    // used. With 3 layers, material 1 with Top = 2 gives 2, and with Top = -1 gives 1.
    gpu.Top[static_cast<std::size_t>(m)] = static_cast<float>(layer.Top >= 0 && layer.Top < layers ? layer.Top : m);
    gpu.Glow[static_cast<std::size_t>(m)] = layer.Glow;
  }
  gl.GenTextures(1, &gpu.Texture);
  gl.ActiveTexture(GL_TEXTURE0 + UnitTerrain);
  gl.BindTexture(GL_TEXTURE_2D_ARRAY, gpu.Texture);
  // Unpack alignment is context-wide state that the font upload sets to 1, so each upload here
  // sets what it needs instead of relying on the last value.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.TexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, TerrainTextureSize, TerrainTextureSize, layers, 0, GL_RGBA,
                GL_UNSIGNED_BYTE, texels.data());
  // Must follow the upload of level 0, from which the smaller levels are made. The minifying
  // filter below reads them, and without them the texture would be incomplete.
  gl.GenerateMipmap(GL_TEXTURE_2D_ARRAY);
  // Nearest between mip levels: a third fewer texel reads than trilinear, hardly visible here.
  gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return gpu;
}

// The terrain program passed in must already be the one in use, because glUniform1fv writes to the
// current program. Both arrays go up together with the texture, since their values refer to its
// layers.
void GlRenderer::UsePalette(const Program& terrain, const GpuPalette& palette) {
  gl.ActiveTexture(GL_TEXTURE0 + UnitTerrain);
  gl.BindTexture(GL_TEXTURE_2D_ARRAY, palette.Texture);
  gl.Uniform1fv(terrain.LayerTop, TerrainMaterialCount, palette.Top.data());
  gl.Uniform1fv(terrain.LayerGlow, TerrainMaterialCount, palette.Glow.data());
}

// Makes the textures that live as long as the context, and the shadow framebuffer. Running it
// again without first releasing or forgetting the old names would lose them.
void GlRenderer::MakeStaticTextures() {
  // The light tiles get a name and sampling state here but no storage. Nearest filtering keeps
  // neighbouring tiles from being blended and needs no mipmaps.
  gl.GenTextures(1, &m_LightTiles);
  gl.ActiveTexture(GL_TEXTURE0 + UnitLightTiles);
  gl.BindTexture(GL_TEXTURE_2D, m_LightTiles);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  gl.GenTextures(1, &m_FontTexture);
  gl.ActiveTexture(GL_TEXTURE0 + UnitUi);
  gl.BindTexture(GL_TEXTURE_2D, m_FontTexture);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Coverage in red: the interface shader reads it as white with that alpha (u_Coverage).
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::AtlasSize, FontAtlas::AtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                Fonts().Pixels().data());
  // The whole atlas has just gone up, so the dirty rows are cleared and the generation noted. The
  // next font upload then sends nothing until a glyph is added or the atlas is wiped.
  Fonts().MarkUploaded();
  m_FontGeneration = Fonts().Generation();

  gl.GenFramebuffers(1, &m_ShadowFbo);
  // The framebuffer has to exist first, as the call attaches a texture to it. A 1 by 1 map gives
  // the shadow unit a valid depth texture before a real size is asked for.
  EnsureShadowTarget(1);
}

// Replaces the depth texture when the size changes but keeps the framebuffer, which is simply
// given the new attachment. Sizes below 1 become 1. A new texture has undefined contents, and
// framebuffer 0 is bound on return, so callers must bind their own target afterwards.
void GlRenderer::EnsureShadowTarget(int size) {
  size = std::max(1, size);
  if (m_ShadowTexture && size == m_ShadowSize) return;
  if (m_ShadowTexture) gl.DeleteTextures(1, &m_ShadowTexture);
  gl.GenTextures(1, &m_ShadowTexture);
  gl.ActiveTexture(GL_TEXTURE0 + UnitShadow);
  gl.BindTexture(GL_TEXTURE_2D, m_ShadowTexture);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Comparison mode makes a shadow sampler return the result of the depth test instead of the
  // depth: 1 where the reference is less than or equal to the stored value. With linear filtering,
  // the results of neighbouring texels can be blended, softening the edge.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gl.BindFramebuffer(GL_FRAMEBUFFER, m_ShadowFbo);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_ShadowTexture, 0);
  // There is no colour attachment, so drawing and reading colour are switched off. Otherwise
  // desktop GL 3.3 may report the framebuffer as incomplete.
  const GLenum none = GL_NONE;
  gl.DrawBuffers(1, &none);
  gl.ReadBuffer(GL_NONE);
  if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Line("Shadow target is incomplete");
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  m_ShadowSize = size;
}

// Remakes the framebuffer and both attachments whenever the size differs, and returns at once when
// it does not. It leaves framebuffer 0 bound and the depth texture on the interface's unit, so
// whoever draws next must bind its own target and texture.
void GlRenderer::EnsureSceneTarget(RenderSize size) {
  if (m_SceneFbo && size == m_SceneSize) return;
  if (m_SceneFbo) {
    gl.DeleteFramebuffers(1, &m_SceneFbo);
    gl.DeleteTextures(1, &m_SceneColour);
    gl.DeleteTextures(1, &m_SceneDepth);
  }
  gl.GenFramebuffers(1, &m_SceneFbo);
  gl.GenTextures(1, &m_SceneColour);
  gl.GenTextures(1, &m_SceneDepth);
  gl.ActiveTexture(GL_TEXTURE0 + UnitUi);
  gl.BindTexture(GL_TEXTURE_2D, m_SceneColour);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.Width, size.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.BindTexture(GL_TEXTURE_2D, m_SceneDepth);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.Width, size.Height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.BindFramebuffer(GL_FRAMEBUFFER, m_SceneFbo);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_SceneColour, 0);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_SceneDepth, 0);
  if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Line("Scene target is incomplete");
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  m_SceneSize = size;
}

// The mesh must not be null, as its arrays are read here. A copy is made once per mesh object:
// there is no revision to compare, so changing the arrays behind the same pointer would not reach
// the GPU.
GpuMesh& GlRenderer::MeshFor(const MeshPtr& mesh) {
  GpuMesh& gpu = m_Meshes[mesh.get()];
  gpu.LastUsed = m_Frame;
  if (gpu.Vao && gpu.Owner.lock() == mesh) return gpu;
  // New, or a different mesh now lives at a freed one's address.
  if (!gpu.Vao) {
    gl.GenVertexArrays(1, &gpu.Vao);
    gl.GenBuffers(1, &gpu.Vbo);
    gl.GenBuffers(1, &gpu.Ibo);
  }
  gpu.Owner = mesh;
  gl.BindVertexArray(gpu.Vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, gpu.Vbo);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->Vertices.size() * sizeof(MeshVertex)),
                mesh->Vertices.data(), GL_STATIC_DRAW);
  // The element buffer binding is stored in the vertex array object, so this must happen while
  // gpu.Vao is bound. Draws then need to bind just the vertex array.
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.Ibo);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->Indices.size() * sizeof(std::uint32_t)),
                mesh->Indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, Position)));
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, Normal)));
  gl.EnableVertexAttribArray(2);
  // Four bytes normalised to 0..1 in the shader, so that 255 arrives as 1.0.
  gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, Offset(offsetof(MeshVertex, Colour)));
  // Attributes 3 to 6 are the four columns of the per-instance matrix, as an attribute holds at
  // most a vec4. Divisor 1 advances them once an instance instead of once a vertex. Their pointers
  // are not set here and must be before drawing.
  for (GLuint a = 3; a < 7; ++a) {
    gl.EnableVertexAttribArray(a);
    gl.VertexAttribDivisor(a, 1);
  }
  // Unbound so that a later element buffer binding does not replace the one recorded in this
  // vertex array.
  gl.BindVertexArray(0);
  return gpu;
}

// Returns the chunk's copy at the wanted level of detail, uploading it when it is new or its
// revision has moved on. Null means there is no geometry to draw, so callers must test for it. The
// pointer stays good until the entry is swept.
GpuChunk* GlRenderer::ChunkFor(const TerrainDraw& draw) {
  const ChunkKey key{draw.Source->SourceId(), draw.Info.Id, draw.Level};
  auto it = m_Chunks.find(key);
  if (it != m_Chunks.end() && it->second.Revision == draw.Info.Revision && it->second.Vao) {
    it->second.LastSeen = m_Frame;
    return &it->second;
  }
  TerrainMeshView view;
  // Level 0 is the full mesh; higher levels come from the source's coarse versions.
  const bool got = draw.Level > 0 ? draw.Source->GetCoarseChunkMesh(draw.Info.Id, draw.Level, view)
                                  : draw.Source->GetChunkMesh(draw.Info.Id, view);
  // This test comes before the map is written to, so an empty chunk leaves no entry behind. An
  // older copy under the same key is not stamped either, and ages until the sweep takes it.
  if (!got || view.Positions.empty() || view.IndexCount() == 0) return nullptr;
  GpuChunk& chunk = m_Chunks[key];
  // A changed chunk keeps its GL names; glBufferData below replaces the contents, and the sizes
  // may differ from before.
  if (!chunk.Vao) {
    gl.GenVertexArrays(1, &chunk.Vao);
    gl.GenBuffers(1, &chunk.Vbo);
    gl.GenBuffers(1, &chunk.Ibo);
  }
  chunk.Revision = draw.Info.Revision;
  chunk.LastSeen = m_Frame;
  // Interleave position, normal and material (7 floats a vertex).
  const std::size_t n = view.Positions.size();
  // The scratch vector belongs to the renderer, so its memory is reused from chunk to chunk.
  // Vertex 2, for example, fills floats 14 to 20.
  m_TerrainScratch.resize(n * 7);
  for (std::size_t i = 0; i < n; ++i) {
    float* v = &m_TerrainScratch[i * 7];
    const glm::vec3 p = view.Positions[i];
    // Sources may give fewer normals or materials than positions. The missing ones become straight
    // up and material 0.
    const glm::vec3 nn = i < view.Normals.size() ? view.Normals[i] : glm::vec3(0, 1, 0);
    v[0] = p.x;
    v[1] = p.y;
    v[2] = p.z;
    v[3] = nn.x;
    v[4] = nn.y;
    v[5] = nn.z;
    v[6] = i < view.Materials.size() ? static_cast<float>(view.Materials[i]) : 0.0f;
  }
  gl.BindVertexArray(chunk.Vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, chunk.Vbo);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_TerrainScratch.size() * sizeof(float)),
                m_TerrainScratch.data(), GL_STATIC_DRAW);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, chunk.Ibo);
  // The 32-bit indices win when present, otherwise the 16-bit ones are used. IndexType must be
  // passed to the draw call, or GL would misread the buffer.
  if (!view.Indices.empty()) {
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(view.Indices.size() * sizeof(std::uint32_t)),
                  view.Indices.data(), GL_STATIC_DRAW);
    chunk.IndexType = GL_UNSIGNED_INT;
  } else {
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(view.Indices16.size() * sizeof(std::uint16_t)),
                  view.Indices16.data(), GL_STATIC_DRAW);
    chunk.IndexType = GL_UNSIGNED_SHORT;
  }
  chunk.Reversed = view.ReversedWinding;
  const GLsizei stride = 7 * sizeof(float);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(0));
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, Offset(3 * sizeof(float)));
  gl.EnableVertexAttribArray(2);
  // The material travels as a plain float after the six floats of position and normal, which is
  // byte 24 of a 28-byte vertex.
  gl.VertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, Offset(6 * sizeof(float)));
  gl.BindVertexArray(0);
  chunk.IndexCount = static_cast<GLsizei>(view.IndexCount());
  return &chunk;
}

// Frees entries by age, measured in frames since the last stamp. Stamps are copied from m_Frame,
// so the unsigned subtraction does not wrap as long as the counter only grows.
void GlRenderer::CollectGarbage(bool now) {
  // Every few seconds: GPU copies of meshes that died and of chunks no longer listed. Now (low
  // memory): also the copies of live meshes that the last frames did not draw.
  if (!now && m_Frame % 240 != 0) return;
  // The grace period protects copies that recent frames used. With now set, at frame 103 a mesh
  // last used in frame 100 goes (3 > 2), while one used in frame 101 stays.
  const std::uint64_t unusedFor = now ? 2 : 60;
  for (auto it = m_Meshes.begin(); it != m_Meshes.end();) {
    if ((now || it->second.Owner.expired()) && m_Frame - it->second.LastUsed > unusedFor) {
      gl.DeleteVertexArrays(1, &it->second.Vao);
      gl.DeleteBuffers(1, &it->second.Vbo);
      gl.DeleteBuffers(1, &it->second.Ibo);
      it = m_Meshes.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = m_Chunks.begin(); it != m_Chunks.end();) {
    // Chunks have no owner to ask, so age alone decides, with a longer wait. In the sweep at frame
    // 240, a chunk last seen in frame 119 goes, and one seen in frame 120 stays until a later
    // sweep.
    if (m_Frame - it->second.LastSeen > (now ? 2 : 120)) {
      gl.DeleteVertexArrays(1, &it->second.Vao);
      gl.DeleteBuffers(1, &it->second.Vbo);
      gl.DeleteBuffers(1, &it->second.Ibo);
      it = m_Chunks.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = m_Palettes.begin(); it != m_Palettes.end();) {
    // The renderer itself holds the plain palette, so that one never expires and goes only in a
    // low-memory sweep. Its texture is made again when next needed.
    if ((now || it->second.Owner.expired()) && m_Frame - it->second.LastUsed > unusedFor) {
      gl.DeleteTextures(1, &it->second.Texture);
      it = m_Palettes.erase(it);
    } else {
      ++it;
    }
  }
  // Images are not aged: a texture stays as long as the image store still knows its id, in both
  // kinds of sweep.
  for (auto it = m_ImageTextures.begin(); it != m_ImageTextures.end();) {
    if (!Images().Find(it->first)) {
      gl.DeleteTextures(1, &it->second.Texture);
      it = m_ImageTextures.erase(it);
    } else {
      ++it;
    }
  }
}

// Brings the font texture up to date with the atlas. It is cheap when nothing changed, so it can
// be called often.
void GlRenderer::UploadFont() {
  FontAtlas& fonts = Fonts();
  if (!fonts.IsDirty() && m_FontGeneration == fonts.Generation()) return;
  gl.ActiveTexture(GL_TEXTURE0 + UnitUi);
  gl.BindTexture(GL_TEXTURE_2D, m_FontTexture);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // A texture that has not seen this atlas yet (a wipe, a new context) gets all of it.
  const bool whole = m_FontGeneration != fonts.Generation();
  // Uploads are whole rows, with y1 exclusive: dirty rows 64 to 80 send 16 rows, starting 64 *
  // AtlasSize bytes into the pixels. Full-width rows avoid having to set a row length.
  const int y0 = whole ? 0 : fonts.DirtyMinY(), y1 = whole ? FontAtlas::AtlasSize : fonts.DirtyMaxY();
  if (y1 > y0)
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, FontAtlas::AtlasSize, y1 - y0, GL_RED, GL_UNSIGNED_BYTE,
                     fonts.Pixels().data() + static_cast<std::size_t>(y0) * FontAtlas::AtlasSize);
  fonts.MarkUploaded();
  m_FontGeneration = fonts.Generation();
}

// Gives the texture name for an interface image, with the font atlas standing in for id 0 and for
// ids the store does not know. A cache hit binds nothing, while an upload changes the binding of
// the interface's unit, so callers should bind the result themselves.
GLuint GlRenderer::ImageTexture(UiImageId id) {
  if (id == 0) return m_FontTexture;
  const UiImageData* data = Images().Find(id);
  if (!data) return m_FontTexture;
  // The entry is created after the image was found, so unknown ids do not fill the map.
  GpuImage& gpu = m_ImageTextures[id];
  if (gpu.Texture && gpu.Revision == data->Revision) return gpu.Texture;
  if (!gpu.Texture) gl.GenTextures(1, &gpu.Texture);
  gl.ActiveTexture(GL_TEXTURE0 + UnitUi);
  gl.BindTexture(GL_TEXTURE_2D, gpu.Texture);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Storage is specified anew with each revision, so an image may change its size and keep its
  // texture name.
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, data->Width, data->Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data->Rgba.data());
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gpu.Revision = data->Revision;
  return gpu.Texture;
}

// Deletes the GL objects while their context is still alive and current. A second call does
// nothing, because m_Ready is cleared at the end; after a lost context it is already false, so
// stale names are not deleted.
void GlRenderer::ReleaseAll() {
  if (!m_Ready) return;
  ReleaseParticles();
  for (auto& [mesh, gpu] : m_Meshes) {
    gl.DeleteVertexArrays(1, &gpu.Vao);
    gl.DeleteBuffers(1, &gpu.Vbo);
    gl.DeleteBuffers(1, &gpu.Ibo);
  }
  for (auto& [key, chunk] : m_Chunks) {
    gl.DeleteVertexArrays(1, &chunk.Vao);
    gl.DeleteBuffers(1, &chunk.Vbo);
    gl.DeleteBuffers(1, &chunk.Ibo);
  }
  for (auto& [id, image] : m_ImageTextures) gl.DeleteTextures(1, &image.Texture);
  for (auto& [key, palette] : m_Palettes) gl.DeleteTextures(1, &palette.Texture);
  m_Meshes.clear();
  m_Chunks.clear();
  m_ImageTextures.clear();
  m_Palettes.clear();
  for (Program* p :
       {&m_Terrain, &m_Object, &m_TerrainShadowed, &m_ObjectShadowed, &m_ShadowObject, &m_ShadowTerrain, &m_Sky, &m_Ui})
    if (p->Id) gl.DeleteProgram(p->Id);
  const GLuint textures[] = {m_LightTiles, m_ShadowTexture, m_FontTexture, m_SceneColour, m_SceneDepth};
  for (GLuint t : textures)
    if (t) gl.DeleteTextures(1, &t);
  const GLuint buffers[] = {m_FrameUbo, m_LightUbo, m_InstanceVbo, m_UiVbo, m_UiIbo};
  for (GLuint b : buffers)
    if (b) gl.DeleteBuffers(1, &b);
  const GLuint vaos[] = {m_EmptyVao, m_UiVao};
  for (GLuint v : vaos)
    if (v) gl.DeleteVertexArrays(1, &v);
  const GLuint fbos[] = {m_ShadowFbo, m_SceneFbo};
  for (GLuint f : fbos)
    if (f) gl.DeleteFramebuffers(1, &f);
  m_Ready = false;
}

// Drops the names without any GL call here, because they died with their context. In a new context
// the same numbers may belong to new objects, and deleting them would destroy those.
void GlRenderer::ForgetGpuObjects() {
  ForgetParticles();
  m_Meshes.clear();
  m_Chunks.clear();
  m_ImageTextures.clear();
  m_Palettes.clear();  // made again from their recipes as frames draw them
  for (Program* p :
       {&m_Terrain, &m_Object, &m_TerrainShadowed, &m_ObjectShadowed, &m_ShadowObject, &m_ShadowTerrain, &m_Sky, &m_Ui})
    *p = Program{};
  for (GLuint* name :
       {&m_FrameUbo, &m_LightUbo, &m_LightTiles, &m_ShadowTexture, &m_ShadowFbo, &m_SceneFbo, &m_SceneColour,
        &m_SceneDepth, &m_InstanceVbo, &m_EmptyVao, &m_UiVao, &m_UiVbo, &m_UiIbo, &m_FontTexture})
    *name = 0;
  // Sizes, capacities and the record of what the shadow map holds describe the lost objects, so
  // they go too. A kept size could make a target look current when its texture no longer exists.
  m_ShadowSize = 0;
  m_ShadowDrawnFor = glm::mat4(0.0f);
  m_ShadowCasters = 0;
  m_SceneSize = {};
  m_InstanceCapacity = 0;
  m_FontGeneration = 0;
  m_Ready = false;
}

void GlRenderer::ContextLost() {
  Log::Line("Renderer: the OpenGL context was lost");
  ForgetGpuObjects();
}

// Forgets again before setting up, so it also works if the loss was never reported. The loader
// kept from the first set-up is reused, and the cached copies return as frames ask for them.
bool GlRenderer::ContextRestored(std::string* error) {
  ForgetGpuObjects();
  return Init(m_Loader, error);
}

// Must be called with the context current, as it deletes GL objects. Copies used in the current or
// the last two frames are kept.
void GlRenderer::DropCaches() {
  if (!m_Ready) return;
  // Counted beforehand so that the log can give the difference. Palettes and images are swept as
  // well but not reported.
  const std::size_t meshes = m_Meshes.size(), chunks = m_Chunks.size();
  CollectGarbage(true);
  Log::Line("Renderer: low memory, freed ", meshes - m_Meshes.size(), " meshes and ", chunks - m_Chunks.size(),
            " terrain chunks");
}

}  // namespace engine::render_detail
