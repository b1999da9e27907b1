// The renderer's shaders. Written in the subset GLSL 3.30 and GLSL ES 3.00 share: explicit
// attribute and output locations, std140 uniform blocks, samplers bound by uniform (no binding
// layouts), precision qualifiers (desktop ignores them), no implicit int/float conversions.

#include "engine/render/shader_library.h"

#include "engine/services/files.h"

#include <array>
#include <string_view>
#include <utility>

namespace engine {
namespace {

// The per-frame block every lit shader reads ("#include frame" in a body). Kept in step with
// FrameBlock in gl_renderer_impl.h.
constexpr const char* FrameChunk = R"(
layout(std140) uniform FrameBlock {
  mat4 u_ViewProj;
  mat4 u_ShadowViewProj;
  mat4 u_InvViewProj;
  vec4 u_EyeTime;      // eye position, time in seconds
  vec4 u_SunDir;       // direction the sunlight travels; w: 1 with shadows
  vec4 u_SunRadiance;  // linear; w: shadow texel size
  vec4 u_SkyZenith;    // linear; w: ambient intensity
  vec4 u_SkyHorizon;   // linear; w: surface height
  vec4 u_Ground;       // linear; w: daylight fade depth
  vec4 u_CaveAmbient;  // linear; w: daylight at the eye
  vec4 u_FogColour;    // linear; w: density
  vec4 u_Tiles;        // tile size, tile stride, depth slices, shadow taps
  vec4 u_ViewForward;  // the view direction; w: the depth slices' scale
  vec4 u_CarriedLight; // linear, 0 at the surface; w: its reach
};
)";

// The point lights, packed from the first entry (the rest are zero); kept in step with
// LightBlock in gl_renderer_impl.h. In "lighting", and on its own in the particles' vertex stage.
constexpr const char* LightBlockChunk = R"(
layout(std140) uniform LightBlock {
  vec4 u_LightPosRange[128];
  vec4 u_LightColour[128];
};
)";

// Lighting shared by the lit shaders ("#include lighting"): the sun with its shadow, the sky
// above ground, the light the eye carries underground, and the point lights of the pixel's
// screen tile.
constexpr const char* LightingChunk = R"(
#include lightblock
uniform highp usampler2D u_LightTiles;
uniform highp sampler2DShadow u_ShadowMap;

// Gamma 2 in and out: close to sRGB, and far cheaper than pow on a software rasteriser.
vec3 ToLinear(vec3 c) { return c * c; }

// 1 at and above the surface, fading to 0 at the fade depth below it.
float Daylight(vec3 p) { return clamp(1.0 - (u_SkyHorizon.w - p.y) / u_Ground.w, 0.0, 1.0); }

float SunShadow(vec3 p, vec3 n) {
  if (u_SunDir.w < 0.5) return 1.0;
  vec4 sp = u_ShadowViewProj * vec4(p + n * 0.08, 1.0);
  vec3 s = sp.xyz / sp.w * 0.5 + 0.5;
  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
  float bias = 0.0015;
  if (u_Tiles.w < 2.0) return texture(u_ShadowMap, vec3(s.xy, s.z - bias));
  float t = u_SunRadiance.w;
  float sum = texture(u_ShadowMap, vec3(s.xy + vec2(-t, -t), s.z - bias));
  sum += texture(u_ShadowMap, vec3(s.xy + vec2(t, -t), s.z - bias));
  sum += texture(u_ShadowMap, vec3(s.xy + vec2(-t, t), s.z - bias));
  sum += texture(u_ShadowMap, vec3(s.xy + vec2(t, t), s.z - bias));
  return sum * 0.25;
}

// v: unit vector to the eye.
vec3 Lighting(vec3 p, vec3 n, vec3 v, float specular) {
  float day = Daylight(p);
  vec3 light = u_CaveAmbient.rgb;
  if (day > 0.0) {
    vec3 sky = mix(u_Ground.rgb, u_SkyZenith.rgb, n.y * 0.5 + 0.5) * u_SkyZenith.w;
    light += sky * day;
    float sunDot = max(dot(n, -u_SunDir.xyz), 0.0);
#ifdef SUN_SHADOWS
    float shadow = SunShadow(p, n);
#else
    float shadow = 1.0;
#endif
    if (sunDot > 0.0) light += u_SunRadiance.rgb * (sunDot * day * shadow);
  }
  // The carried light, from the eye: whole near it, enough to read a surface at its reach, gone
  // at 1.8 times the reach. Most of it lights whatever faces away too, so tunnel walls seen
  // along their length still read.
  if (u_CarriedLight.r + u_CarriedLight.g + u_CarriedLight.b > 0.0) {
    float x = length(u_EyeTime.xyz - p) / u_CarriedLight.w;
    float fade = 1.0 - smoothstep(0.8, 1.8, x);
    float facing = 0.6 + 0.4 * max(dot(n, v), 0.0);
    light += u_CarriedLight.rgb * (fade * facing / (1.0 + 0.35 * x * x));
  }
  // The cluster: the screen tile, and the depth slice (as LightTiles::SliceOf on the CPU).
  ivec2 tile = ivec2(gl_FragCoord.xy) / int(u_Tiles.x);
  float depth = max(dot(p - u_EyeTime.xyz, u_ViewForward.xyz), 0.5);
  int slices = int(u_Tiles.z);
  int slice = clamp(int(floor(log2(depth / 0.5) * u_ViewForward.w)), 0, slices - 1);
  int row = slice * (textureSize(u_LightTiles, 0).y / slices) + tile.y;
  int base = tile.x * int(u_Tiles.y);
  int count = int(texelFetch(u_LightTiles, ivec2(base, row), 0).r);
  for (int i = 0; i < count; ++i) {
    int li = int(texelFetch(u_LightTiles, ivec2(base + 1 + i, row), 0).r);
    vec4 pr = u_LightPosRange[li];
    vec3 l = pr.xyz - p;
    float d2 = dot(l, l);
    float r2 = pr.w * pr.w;
    if (d2 >= r2) continue;
    l *= inversesqrt(max(d2, 1e-6));
    float window = 1.0 - d2 / r2;
    float att = window * window / (1.0 + 0.35 * d2);
    float diffuse = max(dot(n, l), 0.0);
    float h = max(dot(n, normalize(l + v)), 0.0);
    h *= h;
    h *= h;
    h *= h;  // a soft highlight, without pow
    light += u_LightColour[li].rgb * (att * (diffuse + specular * h));
  }
  return light;
}

// Fog towards the eye's fog colour, then a soft shoulder and the gamma curve.
vec3 Finish(vec3 c, vec3 p) {
  float dist = length(p - u_EyeTime.xyz);
  c = mix(u_FogColour.rgb, c, exp(-u_FogColour.w * dist));
  c = c * 2.0 / (vec3(1.0) + c * 2.0);
  return sqrt(c);
}
)";

// Positions arrive in world space, so there is no model matrix. The material index is rounded and
// spread into eight one-hot weights, because interpolating the index itself between materials 2
// and 5 would pass through 3 and 4. As weights, a triangle with corners of material 2, 2 and 5 has
// at its centre 2/3 in v_MatLow.z and 1/3 in v_MatHigh.y. An index above 7 counts as 7.
constexpr const char* TerrainVertex = R"(
#include frame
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

// The projection weights are the fourth power of the normal, scaled to sum to 1: a normal of (0.6,
// 0.8, 0) gives 0.24, 0.76 and 0, so one axis soon dominates. The second material's share t never
// passes 0.5, so when the two strongest swap places both sides of the swap show the same even
// blend. With weights 2/3 and 1/3, t starts at 0.33 and ends near 0.31; a share of 0.1 or less
// shows none of the second. u_LayerTop is read for every upward normal, so a material without a
// separate top must hold its own index there.
constexpr const char* TerrainFragment = R"(
#include frame
#include lighting
uniform mediump sampler2DArray u_Textures;  // the palette's layers, the materials' first
uniform float u_LayerTop[8];   // by material: the layer it shows where it faces up
uniform float u_LayerGlow[8];  // by material: how brightly it shines by itself
in vec3 v_World;
in vec3 v_Normal;
in vec4 v_MatLow;
in vec4 v_MatHigh;
layout(location = 0) out vec4 o_Colour;

const float TexelsPerUnit = 0.25;  // one texture repeat every four world units

// Triplanar: the texture projected along each axis, blended by how much the surface faces it.
// A material may show another layer where it faces up (grass over soil).
vec3 Triplanar(float layer, vec3 p, vec3 w, vec3 n) {
  float top = n.y > 0.0 ? u_LayerTop[int(layer)] : layer;
  return w.x * texture(u_Textures, vec3(p.zy * TexelsPerUnit, layer)).rgb +
         w.y * texture(u_Textures, vec3(p.xz * TexelsPerUnit, top)).rgb +
         w.z * texture(u_Textures, vec3(p.xy * TexelsPerUnit, layer)).rgb;
}

void main() {
  vec3 n = normalize(v_Normal);
  vec3 w = abs(n);
  w = w * w * w * w;
  w /= (w.x + w.y + w.z);
  // Where kinds meet, the two strongest of the weights (interpolated across the triangle from
  // its corners' kinds) are blended, so a change of kind fades over a triangle instead of
  // stepping at its edges. Selects, not branches: a software rasteriser runs both ways of one.
  float wts[8] = float[8](v_MatLow.x, v_MatLow.y, v_MatLow.z, v_MatLow.w,
                          v_MatHigh.x, v_MatHigh.y, v_MatHigh.z, v_MatHigh.w);
  float l1 = 0.0, w1 = -1.0, l2 = 0.0, w2 = -1.0;
  for (int i = 0; i < 8; ++i) {
    float wi = wts[i];
    bool first = wi > w1;
    bool second = !first && wi > w2;
    l2 = first ? l1 : (second ? float(i) : l2);
    w2 = first ? w1 : (second ? wi : w2);
    l1 = first ? float(i) : l1;
    w1 = first ? wi : w1;
  }
  float t = clamp(w2, 0.0, 1.0) / max(w1 + max(w2, 0.0), 1e-4);  // 0 (all the first) .. 0.5
  t = smoothstep(0.1, 0.5, t) * 0.5;
  vec3 albedo = ToLinear(mix(Triplanar(l1, v_World, w, n), Triplanar(l2, v_World, w, n), t));
  vec3 v = normalize(u_EyeTime.xyz - v_World);
  vec3 c = albedo * Lighting(v_World, n, v, 0.0);  // rough ground: no highlight (and no cost for one)
  // A glowing material shines by itself, brighter where its texture is brighter, slowly breathing.
  float glow = u_LayerGlow[int(l1)] * (1.0 - t) + u_LayerGlow[int(l2)] * t;
  c += glow * albedo * (2.2 + 0.6 * sin(u_EyeTime.w * 1.3 + v_World.x * 0.7 + v_World.z * 0.5));
  o_Colour = vec4(Finish(c, v_World), 1.0);
}
)";

// The four matrix columns take locations 3 to 6, which ShadowObjectVertex repeats, so one vertex
// layout serves both the lit and the shadow pass. Normals go through the upper 3x3 of the model
// matrix, which keeps their direction right for rotation and uniform scale; the fragment stage
// restores their length.
constexpr const char* ObjectVertex = R"(
#include frame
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

// The shading model is rounded from u_Emission.w, and model 1 skips Lighting and its light loop
// altogether. Back faces flip their normal, so both sides of an open mesh are lit. The ghost takes
// its alpha from the material alone, while the others multiply in the vertex alpha. The glint
// calls Lighting a second time with the normal turned away from the eye, to learn how much light
// comes from behind. Its sine is cut at 0 before the squarings, since an even power would
// otherwise flash twice a cycle; at a sine of 0.9 the flash is already down to about 0.03.
constexpr const char* ObjectFragment = R"(
#include frame
#include lighting
uniform vec4 u_Colour;    // material colour (sRGB), alpha
uniform vec4 u_Emission;  // emission (sRGB); w: shading model (0 lit, 1 unlit, 2 flowing glow, 3 ghost, 4 glint)
uniform float u_Specular;
in vec3 v_World;
in vec3 v_Normal;
in vec4 v_Colour;
in vec3 v_Local;
layout(location = 0) out vec4 o_Colour;

// A slow, cheap flow pattern for the flowing glow: crossing sine waves drifting over the surface.
float Flow(vec3 p, float t) {
  float a = sin(p.x * 1.7 + t * 0.6) * sin(p.z * 1.3 - t * 0.45);
  float b = sin((p.x + p.z) * 0.9 - t * 0.3 + sin(p.z * 2.1 + t * 0.2));
  return 0.55 + 0.3 * a + 0.25 * b;
}

// 0..1, the same for every point of one cell of a grid of cellsPerUnit cells a unit.
float CellRandom(vec3 p, float cellsPerUnit) {
  uvec3 c = uvec3(ivec3(floor(p * cellsPerUnit)) + 4096);
  uint h = c.x * 73856093u ^ c.y * 19349663u ^ c.z * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return float(h & 1023u) / 1023.0;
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
    vec3 lit = Lighting(v_World, n, v, u_Specular);
    c = albedo * lit;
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
    if (model == 4) {
      // Ore: it comes back brighter at its rim, from the light on its face and the light behind
      // it (an ore between the eye and a lamp is edged with the lamp's light, not a black
      // shape), and off one facet and then another in turn, in its own colour lifted towards
      // white, so it stands out from the rock around it. Each facet (each triangle, by the way
      // it faces) keeps its own beat: a flash of a fifth of a second every two to four seconds.
      const vec3 Luma = vec3(0.3, 0.5, 0.2);
      float front = dot(lit, Luma);
      float behind = dot(Lighting(v_World, -v, v, 0.0), Luma);
      float rim = 1.0 - abs(dot(n, v));
      rim *= rim;
      vec3 facet = normalize(cross(dFdx(v_World), dFdy(v_World)));
      float seed = CellRandom(facet, 6.0);
      float beat = max(sin(u_EyeTime.w * (1.6 + 1.6 * seed) + seed * 80.0), 0.0);
      beat *= beat;
      beat *= beat;
      beat *= beat;
      beat *= beat;
      beat *= beat;  // sin^32: a short flash
      vec3 shine = mix(albedo, vec3(1.0), 0.6);
      c += shine * (u_Specular * (rim * 1.6 * (front * 0.5 + behind) + beat * 4.0 * front));
    }
  }
  if (model != 3) alpha = u_Colour.a * v_Colour.a;
  o_Colour = vec4(Finish(c, v_World), alpha);
}
)";

// Uses the same u_ShadowViewProj that SunShadow looks surfaces up with; the two must agree, or
// shadows land away from what casts them. Locations 1 and 2 are left out because depth needs
// neither normal nor colour, and the matrix keeps its locations from ObjectVertex.
constexpr const char* ShadowObjectVertex = R"(
#include frame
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

// Terrain corners are already in world space, as in TerrainVertex, so the light's matrix is
// applied directly. Depth is written without any offset here: the offset along the normal and the
// depth bias that keep a surface from shadowing itself are applied by SunShadow when it reads the
// map.
constexpr const char* ShadowTerrainVertex = R"(
#include frame
layout(location = 0) in vec3 a_Position;
void main() {
  gl_Position = u_ShadowViewProj * vec4(a_Position, 1.0);
}
)";

// The rasteriser writes depth by itself, so there is nothing to compute. The stage still exists
// because an ES program must have a fragment shader to link. With no output declared, the shadow
// passes produce depth alone.
constexpr const char* DepthOnlyFragment = R"(
void main() {
}
)";

// Needs no vertex buffer: a draw of three vertices gives the corners (-1, -1), (3, -1) and (-1, 3)
// from gl_VertexID, and clipping leaves exactly the screen. With z equal to w the depth comes out
// as 1, so against a buffer cleared to 1 the depth test has to accept equal values, or no sky
// would be drawn.
constexpr const char* SkyVertex = R"(
out vec2 v_Ndc;
void main() {
  // One triangle over the whole screen, at the far plane.
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  v_Ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Each pixel's point on the far plane is carried back to world space, divided by w, and turned
// into a direction from the eye. The sun's disc is whole within about 1.6 degrees of its centre
// and gone by 2.3, the angles whose cosines are 0.9996 and 0.9992. u_CaveAmbient.w is the daylight
// at the eye: 1 shows the sky alone, 0 the fog colour alone. The closing shoulder and square root
// repeat Finish, so the sky and fully fogged surfaces come out on one scale; a change to either
// curve belongs in both.
constexpr const char* SkyFragment = R"(
#include frame
in vec2 v_Ndc;
layout(location = 0) out vec4 o_Colour;
void main() {
  vec4 far = u_InvViewProj * vec4(v_Ndc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - u_EyeTime.xyz);
  float up = dir.y;
  vec3 sky = mix(u_SkyHorizon.rgb, u_SkyZenith.rgb, smoothstep(0.0, 0.65, up));
  sky = mix(sky, u_Ground.rgb * 0.6, smoothstep(0.0, -0.25, up));
  float sun = max(dot(dir, -u_SunDir.xyz), 0.0);
  float glow = sun * sun;
  glow *= glow;
  glow *= glow;  // sun^8: the haze around the sun
  sky += u_SunRadiance.rgb * (smoothstep(0.9992, 0.9996, sun) * 6.0 + glow * 0.12);
  // Underground the eye sees the cave fog instead.
  vec3 c = mix(u_FogColour.rgb, sky, u_CaveAmbient.w);
  c = c * 2.0 / (vec3(1.0) + c * 2.0);
  o_Colour = vec4(sqrt(c), 1.0);
}
)";

// Positions are in pixels from the top left with y downwards, while clip space has y upwards,
// hence the sign change. On an 800 by 600 screen, (400, 150) becomes (0, 0.5) and (0, 0) becomes
// (-1, 1). u_Screen is a divisor, so it must be set and non-zero before drawing. Neither stage of
// this shader reads the frame block.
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

// The vertex colour tints both cases, directly as given, without the ToLinear and Finish steps of
// the scene shaders. For text the coverage scales alpha only: a coverage of 0.5 under a colour
// with alpha 0.8 gives 0.4 and leaves the colour whole, so the blend has to multiply by alpha
// itself, unlike the particles' premultiplied one. u_Coverage must match the bound texture on each
// draw.
constexpr const char* UiFragment = R"(
uniform mediump sampler2D u_Texture;
// The font atlas holds coverage in its red channel alone: read as white with that alpha, so text
// and images share one shader (WebGL has no texture swizzle to do it in the sampler).
uniform bool u_Coverage;
in vec2 v_Uv;
in vec4 v_Colour;
layout(location = 0) out vec4 o_Colour;
void main() {
  vec4 t = texture(u_Texture, v_Uv);
  o_Colour = v_Colour * (u_Coverage ? vec4(1.0, 1.0, 1.0, t.r) : t);
}
)";

// Particles: camera-facing quads, one instance each. Lit at their centre (in the vertex stage)
// unless they glow; drawn with premultiplied alpha, so an additive one (alpha written as 0) adds its
// light and a plain one covers what lies behind.
constexpr const char* ParticleVertex = R"(
#include frame
#include lightblock
layout(location = 0) in vec2 a_Corner;        // -0.5 .. 0.5
layout(location = 1) in vec4 a_PositionSize;  // the instance's: world position, side
layout(location = 2) in vec4 a_Colour;
layout(location = 3) in vec4 a_Params;        // glow, additive, soft, angle (a half turn)
out vec3 v_World;
out vec4 v_Colour;
out vec3 v_Params;
out vec2 v_Corner;
out vec3 v_Light;

// The light at a speck's centre, once a corner rather than once a pixel (a puff of smoke may
// cover half the screen): the cave's ambient, the sky and sun by the daylight there, the carried
// light and every point light, fading as the lit surfaces' do.
vec3 SpeckLight(vec3 p) {
  float day = clamp(1.0 - (u_SkyHorizon.w - p.y) / u_Ground.w, 0.0, 1.0);
  vec3 light = u_CaveAmbient.rgb + (u_SkyZenith.rgb * u_SkyZenith.w + u_SunRadiance.rgb * 0.5) * day;
  // The light the eye carries underground, as the lit surfaces take it.
  float x = length(u_EyeTime.xyz - p) / max(u_CarriedLight.w, 0.01);
  light += u_CarriedLight.rgb * (0.8 * (1.0 - smoothstep(0.8, 1.8, x)) / (1.0 + 0.35 * x * x));
  for (int i = 0; i < 128; ++i) {
    vec4 pr = u_LightPosRange[i];
    if (pr.w <= 0.0) break;
    vec3 l = pr.xyz - p;
    float d2 = dot(l, l);
    float r2 = pr.w * pr.w;
    if (d2 >= r2) continue;
    float window = 1.0 - d2 / r2;
    light += u_LightColour[i].rgb * (0.7 * window * window / (1.0 + 0.35 * d2));
  }
  return light;
}

void main() {
  vec3 f = u_ViewForward.xyz;
  vec3 up = abs(f.y) > 0.99 ? vec3(0.0, 0.0, 1.0) : vec3(0.0, 1.0, 0.0);
  vec3 right = normalize(cross(up, f));
  up = cross(f, right);
  float a = a_Params.w * 3.14159265;
  float ca = cos(a), sa = sin(a);
  vec2 c = vec2(a_Corner.x * ca - a_Corner.y * sa, a_Corner.x * sa + a_Corner.y * ca);
  vec3 world = a_PositionSize.xyz + (right * c.x + up * c.y) * a_PositionSize.w;
  v_World = world;
  v_Colour = a_Colour;
  v_Params = a_Params.xyz;
  v_Corner = a_Corner;
  v_Light = a_Params.x > 0.99 ? vec3(0.0) : SpeckLight(a_PositionSize.xyz);
  gl_Position = u_ViewProj * vec4(world, 1.0);
}
)";

// The lighting chunk is here for ToLinear and Finish; the light itself was worked out per corner
// and arrives in v_Light. A glow of 1 replaces that light with twice the albedo. For a soft
// particle, a point halfway to an edge has r2 = 0.25, so puff is 0.75 and the shape 0.56, while
// the quad's corners reach r2 = 2 and are discarded. Finish runs before the multiplication by
// alpha, because its curve is not linear and must see the colour at full strength.
constexpr const char* ParticleFragment = R"(
#include frame
#include lighting
in vec3 v_World;
in vec4 v_Colour;
in vec3 v_Params;
in vec2 v_Corner;
in vec3 v_Light;
layout(location = 0) out vec4 o_Colour;
void main() {
  // A soft one is a round puff fading to its edge; a chip is the whole square.
  float r2 = dot(v_Corner, v_Corner) * 4.0;
  float puff = clamp(1.0 - r2, 0.0, 1.0);
  float shape = mix(1.0, puff * puff, v_Params.z);
  if (shape <= 0.004) discard;
  vec3 albedo = ToLinear(v_Colour.rgb);
  vec3 c = mix(albedo * v_Light, albedo * 2.0, v_Params.x);
  float alpha = v_Colour.a * shape;
  o_Colour = vec4(Finish(c, v_World) * alpha, alpha * (1.0 - v_Params.y));
}
)";

// The lit shaders come twice: with the sun's shadow map read, and without (underground and at
// quality 0), so a frame that needs no shadow pays nothing for one.
constexpr const char* Shadowed = "#define SUN_SHADOWS 1\n";

// The names are the keys FindShader matches and the file names DumpShaders writes, so each must be
// unique. The count in the type has to grow with an added entry. The shadowed variants share their
// bodies with the plain ones and differ only by the define, which Lighting tests to decide whether
// to call SunShadow.
constexpr std::array<ShaderSource, 9> Shaders{{
    {"terrain", TerrainVertex, TerrainFragment},
    {"terrain_shadowed", TerrainVertex, TerrainFragment, Shadowed},
    {"object", ObjectVertex, ObjectFragment},
    {"object_shadowed", ObjectVertex, ObjectFragment, Shadowed},
    {"shadow_object", ShadowObjectVertex, DepthOnlyFragment},
    {"shadow_terrain", ShadowTerrainVertex, DepthOnlyFragment},
    {"sky", SkyVertex, SkyFragment},
    {"ui", UiVertex, UiFragment},
    {"particle", ParticleVertex, ParticleFragment},
}};

}  // namespace

// The span views the constant table above, so it stays valid for the whole run and nothing needs
// to be freed.
std::span<const ShaderSource> AllShaders() { return Shaders; }

// The match is exact and case-sensitive. The result points into the constant table, so the caller
// does not own it and may keep it; an unknown name gives null, which the caller has to check.
const ShaderSource* FindShader(std::string_view name) {
  for (const ShaderSource& s : Shaders)
    if (name == s.Name) return &s;
  return nullptr;
}

// Builds the complete source of one stage in the order GLSL needs: version, defines, precision,
// then the body with its chunks expanded. The same body serves both dialects, so the version line
// is the only text that differs between them.
std::string ShaderText(const ShaderSource& shader, ShaderStage stage, ShaderDialect dialect) {
  // The version line has to come before everything else, and the bodies open with a line break of
  // their own, so it cannot be left to them.
  std::string text = dialect == ShaderDialect::Glsl330 ? "#version 330 core\n" : "#version 300 es\n";
  // Precision statements are required by ES and accepted (without effect) by desktop GLSL.
  text += shader.Defines;
  // A shader's defines were appended just before this with nothing in between, so they must end
  // with their own line break, or this statement would become part of the last define. They also
  // precede the body, where the #ifdef tests look for them.
  text += "precision highp float;\nprecision highp int;\n";
  // ES gives sampler2DArray no default precision, unlike sampler2D. The other samplers without
  // one, in the lighting chunk, state theirs where they are declared.
  if (stage == ShaderStage::Fragment) text += "precision mediump sampler2DArray;\n";
  // Bodies pull in the shared chunks by "#include <name>" lines.
  std::string body = stage == ShaderStage::Vertex ? shader.Vertex : shader.Fragment;
  // The order matters: the lighting chunk itself includes lightblock, so lightblock has to be
  // expanded after it, or that line would reach the GLSL compiler unexpanded. Nothing guards
  // against repeats: a body that asked for both lighting and lightblock would declare the light
  // block twice. The line break is part of the key, so an include line may have no trailing space.
  for (const auto& [name, chunk] :
       {std::pair{"#include frame\n", FrameChunk}, std::pair{"#include lighting\n", LightingChunk},
        std::pair{"#include lightblock\n", LightBlockChunk}}) {
    const std::string key = name;
    // The search resumes at the start of the text just inserted, not after it, so a chunk that
    // included itself would expand without end.
    for (std::size_t at = body.find(key); at != std::string::npos; at = body.find(key, at))
      body.replace(at, key.size(), chunk);
  }
  text += body;
  return text;
}

// Writes each stage of every shader in both dialects, 2 x 9 x 2 = 36 files, such as
// es300/terrain_shadowed.frag under dir. The first failure stops the run and returns false,
// leaving the files already written in place; error may be null when the caller wants no message.
bool DumpShaders(const std::filesystem::path& dir, std::string* error) {
  const std::pair<ShaderDialect, const char*> dialects[] = {{ShaderDialect::Glsl330, "glsl330"},
                                                            {ShaderDialect::GlslEs300, "es300"}};
  for (const auto& [dialect, folder] : dialects) {
    std::error_code ec;
    // The return value is also false when the folder already exists, so only the error code tells
    // a real failure.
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
