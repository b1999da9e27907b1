// The renderer's shaders. Written in the subset GLSL 3.30 and GLSL ES 3.00 share: explicit
// attribute and output locations, std140 uniform blocks, samplers bound by uniform (no binding
// layouts), precision qualifiers (desktop ignores them), no implicit int/float conversions.

#include "engine/render/shader_library.h"

#include "engine/services/files.h"

#include <array>
#include <string_view>

namespace engine {
namespace {

// The per-frame block every lit shader reads. Kept in step with FrameBlock in gl_renderer_impl.h.
#define BURRAK_FRAME_BLOCK                                                         \
  "layout(std140) uniform FrameBlock {\n"                                          \
  "  mat4 u_ViewProj;\n"                                                           \
  "  mat4 u_ShadowViewProj;\n"                                                     \
  "  mat4 u_InvViewProj;\n"                                                        \
  "  vec4 u_EyeTime;      // eye position, time in seconds\n"                      \
  "  vec4 u_SunDir;       // direction the sunlight travels; w: 1 with shadows\n"  \
  "  vec4 u_SunRadiance;  // linear; w: shadow texel size\n"                       \
  "  vec4 u_SkyZenith;    // linear; w: ambient intensity\n"                       \
  "  vec4 u_SkyHorizon;   // linear; w: surface height\n"                          \
  "  vec4 u_Ground;       // linear; w: daylight fade depth\n"                     \
  "  vec4 u_CaveAmbient;  // linear; w: daylight at the eye\n"                     \
  "  vec4 u_FogColour;    // linear; w: density\n"                                 \
  "  vec4 u_Tiles;        // tile size, tile stride, lights in use, shadow taps\n" \
  "};\n"

#define BURRAK_LIGHTING                                                                               \
  "layout(std140) uniform LightBlock {\n"                                                             \
  "  vec4 u_LightPosRange[128];\n"                                                                    \
  "  vec4 u_LightColour[128];\n"                                                                      \
  "};\n"                                                                                              \
  "uniform highp usampler2D u_LightTiles;\n"                                                          \
  "uniform highp sampler2DShadow u_ShadowMap;\n"                                                      \
  "\n"                                                                                                \
  "vec3 ToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }\n"                             \
  "\n"                                                                                                \
  "// 1 at and above the surface, fading to 0 at the fade depth below it.\n"                          \
  "float Daylight(vec3 p) { return clamp(1.0 - (u_SkyHorizon.w - p.y) / u_Ground.w, 0.0, 1.0); }\n"   \
  "\n"                                                                                                \
  "float SunShadow(vec3 p, vec3 n) {\n"                                                               \
  "  if (u_SunDir.w < 0.5) return 1.0;\n"                                                             \
  "  vec4 sp = u_ShadowViewProj * vec4(p + n * 0.08, 1.0);\n"                                         \
  "  vec3 s = sp.xyz / sp.w * 0.5 + 0.5;\n"                                                           \
  "  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;\n"           \
  "  float bias = 0.0015;\n"                                                                          \
  "  if (u_Tiles.w < 2.0) return texture(u_ShadowMap, vec3(s.xy, s.z - bias));\n"                     \
  "  float t = u_SunRadiance.w;\n"                                                                    \
  "  float sum = texture(u_ShadowMap, vec3(s.xy + vec2(-t, -t), s.z - bias));\n"                      \
  "  sum += texture(u_ShadowMap, vec3(s.xy + vec2(t, -t), s.z - bias));\n"                            \
  "  sum += texture(u_ShadowMap, vec3(s.xy + vec2(-t, t), s.z - bias));\n"                            \
  "  sum += texture(u_ShadowMap, vec3(s.xy + vec2(t, t), s.z - bias));\n"                             \
  "  return sum * 0.25;\n"                                                                            \
  "}\n"                                                                                               \
  "\n"                                                                                                \
  "// Sun, sky and every point light of this pixel's screen tile. v: unit vector to the eye.\n"       \
  "vec3 Lighting(vec3 p, vec3 n, vec3 v, float specular) {\n"                                         \
  "  float day = Daylight(p);\n"                                                                      \
  "  vec3 sky = mix(u_Ground.rgb, u_SkyZenith.rgb, n.y * 0.5 + 0.5) * u_SkyZenith.w;\n"               \
  "  vec3 light = u_CaveAmbient.rgb + sky * day;\n"                                                   \
  "  float sunDot = max(dot(n, -u_SunDir.xyz), 0.0);\n"                                               \
  "  if (sunDot > 0.0 && day > 0.0) light += u_SunRadiance.rgb * (sunDot * day * SunShadow(p, n));\n" \
  "  ivec2 tile = ivec2(gl_FragCoord.xy) / int(u_Tiles.x);\n"                                         \
  "  int base = tile.x * int(u_Tiles.y);\n"                                                           \
  "  int count = int(texelFetch(u_LightTiles, ivec2(base, tile.y), 0).r);\n"                          \
  "  for (int i = 0; i < count; ++i) {\n"                                                             \
  "    int li = int(texelFetch(u_LightTiles, ivec2(base + 1 + i, tile.y), 0).r);\n"                   \
  "    vec4 pr = u_LightPosRange[li];\n"                                                              \
  "    vec3 l = pr.xyz - p;\n"                                                                        \
  "    float d2 = dot(l, l);\n"                                                                       \
  "    float r2 = pr.w * pr.w;\n"                                                                     \
  "    if (d2 >= r2) continue;\n"                                                                     \
  "    l *= inversesqrt(max(d2, 1e-6));\n"                                                            \
  "    float window = 1.0 - d2 / r2;\n"                                                               \
  "    float att = window * window / (1.0 + 0.35 * d2);\n"                                            \
  "    float diffuse = max(dot(n, l), 0.0);\n"                                                        \
  "    float spec = specular * pow(max(dot(n, normalize(l + v)), 0.0), 24.0);\n"                      \
  "    light += u_LightColour[li].rgb * (att * (diffuse + spec));\n"                                  \
  "  }\n"                                                                                             \
  "  return light;\n"                                                                                 \
  "}\n"                                                                                               \
  "\n"                                                                                                \
  "// Fog towards the eye's fog colour, then a soft shoulder and the sRGB curve.\n"                   \
  "vec3 Finish(vec3 c, vec3 p) {\n"                                                                   \
  "  float dist = length(p - u_EyeTime.xyz);\n"                                                       \
  "  c = mix(u_FogColour.rgb, c, exp(-u_FogColour.w * dist));\n"                                      \
  "  c = vec3(1.0) - exp(-c * 1.6);\n"                                                                \
  "  return pow(c, vec3(1.0 / 2.2));\n"                                                               \
  "}\n"

constexpr const char* TerrainVertex = BURRAK_FRAME_BLOCK R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in float a_Material;
out vec3 v_World;
out vec3 v_Normal;
out vec4 v_MatLow;   // weights of materials 0-3
out vec4 v_MatHigh;  // weights of materials 4-7
void main() {
  v_World = a_Position;
  v_Normal = a_Normal;
  int m = int(a_Material + 0.5);
  v_MatLow = vec4(m == 0 ? 1.0 : 0.0, m == 1 ? 1.0 : 0.0, m == 2 ? 1.0 : 0.0, m == 3 ? 1.0 : 0.0);
  v_MatHigh = vec4(m == 4 ? 1.0 : 0.0, m == 5 ? 1.0 : 0.0, m == 6 ? 1.0 : 0.0, m >= 7 ? 1.0 : 0.0);
  gl_Position = u_ViewProj * vec4(a_Position, 1.0);
}
)";

constexpr const char* TerrainFragment = BURRAK_FRAME_BLOCK BURRAK_LIGHTING R"(
uniform mediump sampler2DArray u_Textures;  // layers 0-7 by material, 8 the grass of untouched tops
in vec3 v_World;
in vec3 v_Normal;
in vec4 v_MatLow;
in vec4 v_MatHigh;
layout(location = 0) out vec4 o_Colour;

const float TexelsPerUnit = 0.25;  // one texture repeat every four world units

// Triplanar: the texture projected along each axis, blended by how much the surface faces it.
vec3 Triplanar(int layer, vec3 p, vec3 w, vec3 n) {
  vec3 c = vec3(0.0);
  float top = (layer == 0 && n.y > 0.0) ? 8.0 : float(layer);
  if (w.x > 0.01) c += w.x * texture(u_Textures, vec3(p.zy * TexelsPerUnit, float(layer))).rgb;
  if (w.y > 0.01) c += w.y * texture(u_Textures, vec3(p.xz * TexelsPerUnit, top)).rgb;
  if (w.z > 0.01) c += w.z * texture(u_Textures, vec3(p.xy * TexelsPerUnit, float(layer))).rgb;
  return c;
}

void main() {
  vec3 n = normalize(v_Normal);
  vec3 w = abs(n);
  w = w * w * w * w;
  w /= (w.x + w.y + w.z);
  // The two strongest materials at this point (edges between kinds blend).
  float weights[8] = float[8](v_MatLow.x, v_MatLow.y, v_MatLow.z, v_MatLow.w,
                              v_MatHigh.x, v_MatHigh.y, v_MatHigh.z, v_MatHigh.w);
  int first = 0;
  for (int i = 1; i < 8; ++i) if (weights[i] > weights[first]) first = i;
  int second = first == 0 ? 1 : 0;
  for (int i = 0; i < 8; ++i) if (i != first && weights[i] > weights[second]) second = i;
  float total = weights[first] + weights[second];
  vec3 albedo = Triplanar(first, v_World, w, n);
  if (weights[second] > 0.02) {
    albedo = mix(albedo, Triplanar(second, v_World, w, n), weights[second] / max(total, 1e-4));
  }
  albedo = ToLinear(albedo);
  vec3 v = normalize(u_EyeTime.xyz - v_World);
  vec3 c = albedo * Lighting(v_World, n, v, 0.08);
  o_Colour = vec4(Finish(c, v_World), 1.0);
}
)";

constexpr const char* ObjectVertex = BURRAK_FRAME_BLOCK R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 a_Colour;
layout(location = 3) in vec4 a_Model0;  // the instance's model matrix, by column
layout(location = 4) in vec4 a_Model1;
layout(location = 5) in vec4 a_Model2;
layout(location = 6) in vec4 a_Model3;
out vec3 v_World;
out vec3 v_Normal;
out vec4 v_Colour;
out vec3 v_Local;
void main() {
  mat4 model = mat4(a_Model0, a_Model1, a_Model2, a_Model3);
  vec4 world = model * vec4(a_Position, 1.0);
  v_World = world.xyz;
  v_Normal = mat3(model) * a_Normal;
  v_Colour = a_Colour;
  v_Local = a_Position;
  gl_Position = u_ViewProj * world;
}
)";

constexpr const char* ObjectFragment = BURRAK_FRAME_BLOCK BURRAK_LIGHTING R"(
uniform vec4 u_Colour;    // material colour (sRGB), alpha
uniform vec4 u_Emission;  // emission (sRGB); w: shading model (0 lit, 1 unlit, 2 magma, 3 ghost)
uniform float u_Specular;
in vec3 v_World;
in vec3 v_Normal;
in vec4 v_Colour;
in vec3 v_Local;
layout(location = 0) out vec4 o_Colour;

// A slow, cheap flow pattern for magma: crossing sine waves drifting over the surface.
float Flow(vec3 p, float t) {
  float a = sin(p.x * 1.7 + t * 0.6) * sin(p.z * 1.3 - t * 0.45);
  float b = sin((p.x + p.z) * 0.9 - t * 0.3 + sin(p.z * 2.1 + t * 0.2));
  return 0.55 + 0.3 * a + 0.25 * b;
}

void main() {
  int model = int(u_Emission.w + 0.5);
  vec3 albedo = ToLinear(v_Colour.rgb * u_Colour.rgb);
  vec3 emission = ToLinear(u_Emission.rgb);
  vec3 n = normalize(v_Normal);
  if (!gl_FrontFacing) n = -n;
  vec3 c;
  float alpha = 1.0;
  if (model == 1) {
    c = albedo + emission;
  } else {
    vec3 v = normalize(u_EyeTime.xyz - v_World);
    c = albedo * Lighting(v_World, n, v, u_Specular);
    if (model == 2) {
      float f = clamp(Flow(v_World, u_EyeTime.w), 0.0, 1.2);
      c = c * 0.25 + emission * (0.35 + f * f * 1.4);
    } else {
      c += emission;
    }
    if (model == 3) {
      float rim = 1.0 - abs(dot(n, v));
      c += albedo * rim * 0.6;
      alpha = u_Colour.a;
    }
  }
  if (model != 3) alpha = u_Colour.a * v_Colour.a;
  o_Colour = vec4(Finish(c, v_World), alpha);
}
)";

constexpr const char* ShadowObjectVertex = BURRAK_FRAME_BLOCK R"(
layout(location = 0) in vec3 a_Position;
layout(location = 3) in vec4 a_Model0;
layout(location = 4) in vec4 a_Model1;
layout(location = 5) in vec4 a_Model2;
layout(location = 6) in vec4 a_Model3;
void main() {
  mat4 model = mat4(a_Model0, a_Model1, a_Model2, a_Model3);
  gl_Position = u_ShadowViewProj * (model * vec4(a_Position, 1.0));
}
)";

constexpr const char* ShadowTerrainVertex = BURRAK_FRAME_BLOCK R"(
layout(location = 0) in vec3 a_Position;
void main() {
  gl_Position = u_ShadowViewProj * vec4(a_Position, 1.0);
}
)";

constexpr const char* DepthOnlyFragment = R"(
void main() {
}
)";

constexpr const char* SkyVertex = R"(
out vec2 v_Ndc;
void main() {
  // One triangle over the whole screen, at the far plane.
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  v_Ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* SkyFragment = BURRAK_FRAME_BLOCK R"(
in vec2 v_Ndc;
layout(location = 0) out vec4 o_Colour;
void main() {
  vec4 far = u_InvViewProj * vec4(v_Ndc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - u_EyeTime.xyz);
  float up = dir.y;
  vec3 sky = mix(u_SkyHorizon.rgb, u_SkyZenith.rgb, smoothstep(0.0, 0.65, up));
  sky = mix(sky, u_Ground.rgb * 0.6, smoothstep(0.0, -0.25, up));
  float sun = max(dot(dir, -u_SunDir.xyz), 0.0);
  sky += u_SunRadiance.rgb * (pow(sun, 900.0) * 6.0 + pow(sun, 12.0) * 0.12);
  // Underground the eye sees the cave fog instead.
  vec3 c = mix(u_FogColour.rgb, sky, u_CaveAmbient.w);
  c = vec3(1.0) - exp(-c * 1.6);
  o_Colour = vec4(pow(c, vec3(1.0 / 2.2)), 1.0);
}
)";

constexpr const char* UiVertex = R"(
uniform vec2 u_Screen;  // pixels
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec2 a_Uv;
layout(location = 2) in vec4 a_Colour;
out vec2 v_Uv;
out vec4 v_Colour;
void main() {
  v_Uv = a_Uv;
  v_Colour = a_Colour;
  vec2 ndc = a_Position / u_Screen * 2.0 - 1.0;
  gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

constexpr const char* UiFragment = R"(
uniform mediump sampler2D u_Texture;
in vec2 v_Uv;
in vec4 v_Colour;
layout(location = 0) out vec4 o_Colour;
void main() {
  o_Colour = v_Colour * texture(u_Texture, v_Uv);
}
)";

constexpr std::array<ShaderSource, 6> Shaders{{
    {"terrain", TerrainVertex, TerrainFragment},
    {"object", ObjectVertex, ObjectFragment},
    {"shadow_object", ShadowObjectVertex, DepthOnlyFragment},
    {"shadow_terrain", ShadowTerrainVertex, DepthOnlyFragment},
    {"sky", SkyVertex, SkyFragment},
    {"ui", UiVertex, UiFragment},
}};

}  // namespace

std::span<const ShaderSource> AllShaders() { return Shaders; }

const ShaderSource* FindShader(std::string_view name) {
  for (const ShaderSource& s : Shaders)
    if (name == s.Name) return &s;
  return nullptr;
}

std::string ShaderText(const ShaderSource& shader, ShaderStage stage, ShaderDialect dialect) {
  std::string text = dialect == ShaderDialect::Glsl330 ? "#version 330 core\n" : "#version 300 es\n";
  // Precision statements are required by ES and accepted (without effect) by desktop GLSL.
  text += "precision highp float;\nprecision highp int;\n";
  if (stage == ShaderStage::Fragment) text += "precision mediump sampler2DArray;\n";
  text += stage == ShaderStage::Vertex ? shader.Vertex : shader.Fragment;
  return text;
}

bool DumpShaders(const std::filesystem::path& dir, std::string* error) {
  const std::pair<ShaderDialect, const char*> dialects[] = {{ShaderDialect::Glsl330, "glsl330"},
                                                            {ShaderDialect::GlslEs300, "es300"}};
  for (const auto& [dialect, folder] : dialects) {
    std::error_code ec;
    std::filesystem::create_directories(dir / folder, ec);
    if (ec) {
      if (error) *error = "cannot make " + (dir / folder).string() + ": " + ec.message();
      return false;
    }
    for (const ShaderSource& s : Shaders) {
      for (const auto& [stage, ext] :
           {std::pair{ShaderStage::Vertex, ".vert"}, std::pair{ShaderStage::Fragment, ".frag"}}) {
        const std::filesystem::path path = dir / folder / (std::string(s.Name) + ext);
        if (!WriteFileAtomic(path, ShaderText(s, stage, dialect))) {
          if (error) *error = "cannot write " + path.string();
          return false;
        }
      }
    }
  }
  return true;
}

}  // namespace engine
