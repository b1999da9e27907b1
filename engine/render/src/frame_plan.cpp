/*
 * Turns the live scenes into a FramePlan, the list of what one frame draws. Gather walks the
 * active scene and then the persistent one, sorting components by kind; BuildFramePlan picks the
 * camera, derives the matrices and the daylight from it, then culls, batches and sorts lights,
 * terrain, meshes and particles against them. The order matters: the frustum comes from the
 * camera, the light tiles need the chosen lights and the matrices, and the terrain's shadow flags
 * need the shadow box.
 */
#include "frame_plan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/light.h"
#include "engine/render/particles.h"

namespace engine::render_detail {
namespace {

// Submeshes with equal keys share one batch and differ only by their model matrix. The mesh counts
// by address, so two meshes with the same content stay apart.
struct BatchKey {
  const Mesh* MeshPtr;
  std::uint32_t SubMesh;
  Material Mat;
  RenderLayer Layer;
  bool Shadows;
  bool operator==(const BatchKey&) const = default;
};

std::size_t HashFloat(float f) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// A field added to BatchKey joins the comparison by itself, but must be mixed in here by hand to
// spread the buckets. Leaving it out only costs collisions.
struct BatchKeyHash {
  std::size_t operator()(const BatchKey& k) const {
    std::size_t h = std::hash<const void*>()(k.MeshPtr);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(k.SubMesh);
    for (int i = 0; i < 4; ++i) mix(HashFloat(k.Mat.Colour[i]));
    for (int i = 0; i < 3; ++i) mix(HashFloat(k.Mat.Emission[i]));
    mix(HashFloat(k.Mat.Specular));
    mix(static_cast<std::size_t>(k.Mat.Model) * 7 + static_cast<std::size_t>(k.Layer) * 3 + (k.Shadows ? 1 : 0));
    return h;
  }
};

// Borrowed pointers into the scenes' components, good only while the plan is built and no object
// is removed.
struct Collected {
  Camera* MainCamera = nullptr;
  const Environment* Env = nullptr;
  const Light* Sun = nullptr;
  std::vector<const Light*> PointLights;
  std::vector<const MeshRenderer*> Renderers;
  std::vector<TerrainView*> Terrains;
  std::vector<const ParticleField*> Particles;
};

// Adds to what out already holds, so the order of calls decides ties: the first directional light
// and the first environment stay, while a later camera wins only with a greater Depth.
void Gather(const Scene& scene, Collected& out) {
  for (const auto& object : scene.Objects()) {
    if (object->IsDestroyPending() || !object->ActiveInHierarchy()) continue;
    for (const auto& component : object->Components()) {
      Component* c = component.get();
      if (!c->Enabled()) continue;
      if (auto* mr = dynamic_cast<const MeshRenderer*>(c)) {
        if (mr->Mesh) out.Renderers.push_back(mr);
      } else if (auto* light = dynamic_cast<const Light*>(c)) {
        if (light->Type == LightType::Directional) {
          if (!out.Sun) out.Sun = light;
        } else if (light->Intensity > 0.0f && light->Range > 0.0f) {
          out.PointLights.push_back(light);
        }
      } else if (auto* cam = dynamic_cast<Camera*>(c)) {
        if (!out.MainCamera || cam->Depth > out.MainCamera->Depth) out.MainCamera = cam;
      } else if (auto* env = dynamic_cast<const Environment*>(c)) {
        if (!out.Env) out.Env = env;
      } else if (auto* terrain = dynamic_cast<TerrainView*>(c)) {
        if (terrain->Source) out.Terrains.push_back(terrain);
      } else if (auto* field = dynamic_cast<const ParticleField*>(c)) {
        if (field->Pool().Count() > 0) out.Particles.push_back(field);
      }
    }
  }
}

}  // namespace

// Squaring stands in for the sRGB curve: 0.5 gives 0.25. It must match the shaders, or colours
// prepared here and there would differ.
glm::vec3 SrgbToLinear(glm::vec3 c) { return c * c; }  // gamma 2, as the shaders

// A point is inside when -w <= x, y, z <= w in clip space, and each of the six inequalities is a
// sum or difference of matrix rows. glm indexes by column first, hence the swapped look of the
// rows. The normals point inwards.
Frustum Frustum::FromMatrix(const glm::mat4& m) {
  Frustum f;
  const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
  f.Planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
  // With unit normals the plane equation gives a distance in world units, which the tests below
  // compare with a radius.
  for (glm::vec4& p : f.Planes) p /= glm::length(glm::vec3(p));
  return f;
}

// Errs towards true: a box near a corner of the frustum may pass though it lies outside, but one
// that touches the frustum is not refused.
bool Frustum::Intersects(const Bounds& box) const {
  const glm::vec3 c = box.Centre(), e = box.Extents();
  for (const glm::vec4& p : Planes) {
    // How far the box reaches along the plane's normal; it is outside once its centre lies further
    // than this behind the plane.
    const float r = e.x * std::abs(p.x) + e.y * std::abs(p.y) + e.z * std::abs(p.z);
    if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
  }
  return true;
}

bool Frustum::Intersects(glm::vec3 centre, float radius) const {
  for (const glm::vec4& p : Planes)
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
  return true;
}

// Slices per doubling of depth. Slices grow by a constant ratio, so near ones are thin and far
// ones thick; SliceStart and SliceOf are inverses built on this value.
float LightTiles::SliceScale() { return static_cast<float>(Slices) / std::log2(SliceFar / SliceNear); }

float LightTiles::SliceStart(int slice) { return SliceNear * std::exp2(static_cast<float>(slice) / SliceScale()); }

// Depths before SliceNear fall in slice 0 and those past SliceFar in the last one, so the result
// is a valid index for either.
int LightTiles::SliceOf(float z) {
  const float s = std::floor(std::log2(std::max(z, SliceNear) / SliceNear) * SliceScale());
  return std::clamp(static_cast<int>(s), 0, Slices - 1);
}

// Fills a grid of cells, one per screen tile and depth slice, each of Stride bytes: a count, then
// that many indices into plan.Lights. Resolution, View, Projection, Lens and Lights must be set
// first. Lights go in by their order in the plan, so a crowded cell keeps the earliest.
void BuildLightTiles(const FramePlan& plan, int maxPerTile, LightTiles& tiles) {
  const int w = std::max(1, plan.Resolution.Width), h = std::max(1, plan.Resolution.Height);
  maxPerTile = std::clamp(maxPerTile, 1, 64);
  tiles.Stride = maxPerTile + 1;
  // GLES 3.0 promises textures of 2048 texels per side: grow the tiles on very wide pictures.
  tiles.TileSize = 32;
  while (((w + tiles.TileSize - 1) / tiles.TileSize) * tiles.Stride > 2048) tiles.TileSize *= 2;
  // Rounded up, so a partial tile at the edge counts. With 1920 pixels and 64 lights a tile, the
  // stride is 65: 60 tiles of 32 would need 3900 texels, so the size doubles to 64 and 30 tiles
  // need 1950.
  tiles.TilesX = (w + tiles.TileSize - 1) / tiles.TileSize;
  tiles.TilesY = (h + tiles.TileSize - 1) / tiles.TileSize;
  tiles.Data.assign(static_cast<std::size_t>(tiles.TilesX * tiles.Stride) *
                        static_cast<std::size_t>(tiles.TilesY * LightTiles::Slices),
                    0);

  const float p00 = plan.Projection[0][0], p11 = plan.Projection[1][1];
  const float nearZ = plan.Lens.NearClipPlane;
  const std::size_t rowLength = static_cast<std::size_t>(tiles.TilesX * tiles.Stride);
  // An index is stored in one byte, which caps the lights here.
  for (std::size_t li = 0; li < plan.Lights.size() && li < 255; ++li) {
    const glm::vec4 pr = plan.Lights[li].PositionRange;
    const glm::vec3 c = glm::vec3(plan.View * glm::vec4(glm::vec3(pr), 1.0f));
    const float r = pr.w;
    const float zMax = c.z + r;
    if (zMax < nearZ) continue;
    // Cut at the near plane so that the divisions by z below stay on the positive side of the eye.
    const float zMin = std::max(c.z - r, nearZ);
    auto toTile = [](float ndc, int pixels, int tileSize, int count) {
      const float px = (std::clamp(ndc, -1.0f, 1.0f) * 0.5f + 0.5f) * static_cast<float>(pixels);
      // The far edge would land one past the end: 1280 pixels in tiles of 32 make 40 tiles, and
      // ndc 1 gives 40, clamped to 39.
      return std::clamp(static_cast<int>(px) / tileSize, 0, count - 1);
    };
    // Slice by slice, the part of the sphere inside that slice's depth range: a lamp down a
    // tunnel covers a small rectangle in its own slices and none in the others.
    const int s0 = LightTiles::SliceOf(zMin), s1 = LightTiles::SliceOf(zMax);
    for (int slice = s0; slice <= s1; ++slice) {
      // The first and last slices are opened to all nearer and farther depths, matching the clamp
      // in SliceOf; otherwise a light outside SliceNear..SliceFar would reach no cell.
      const float sliceNear = slice == 0 ? 0.0f : LightTiles::SliceStart(slice);
      const float sliceFar = slice == LightTiles::Slices - 1 ? 1e9f : LightTiles::SliceStart(slice + 1);
      const float z0 = std::max(zMin, sliceNear), z1 = std::min(zMax, sliceFar);
      if (z1 < z0) continue;
      // Depth from the sphere's centre to the nearest point of this range, 0 if the centre is
      // within it. The widest cross-section there follows by Pythagoras: r = 5 and dz = 3 leave a
      // radius of 4.
      const float dz = c.z < z0 ? z0 - c.z : (c.z > z1 ? c.z - z1 : 0.0f);
      const float rxy = std::sqrt(std::max(r * r - dz * dz, 0.0f));
      float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
      // For a fixed x or y the projection changes in one direction only as z grows, so the
      // extremes lie at the two ends of the range.
      for (float z : {z0, z1})
        for (float sgn : {-1.0f, 1.0f}) {
          const float nx = p00 * (c.x + sgn * rxy) / z, ny = p11 * (c.y + sgn * rxy) / z;
          minX = std::min(minX, nx);
          maxX = std::max(maxX, nx);
          minY = std::min(minY, ny);
          maxY = std::max(maxY, ny);
        }
      // This must come before toTile, whose clamping would put a light beside the picture into the
      // edge tiles.
      if (maxX < -1.0f || minX > 1.0f || maxY < -1.0f || minY > 1.0f) continue;
      const int tx0 = toTile(minX, w, tiles.TileSize, tiles.TilesX),
                tx1 = toTile(maxX, w, tiles.TileSize, tiles.TilesX);
      const int ty0 = toTile(minY, h, tiles.TileSize, tiles.TilesY),
                ty1 = toTile(maxY, h, tiles.TileSize, tiles.TilesY);
      for (int ty = ty0; ty <= ty1; ++ty)
        for (int tx = tx0; tx <= tx1; ++tx) {
          // The slices are stacked vertically in the texture, TilesY rows each; row 0 of a slice
          // is the bottom of the picture.
          const std::size_t row = static_cast<std::size_t>(slice * tiles.TilesY + ty);
          std::uint8_t* cell = &tiles.Data[row * rowLength + static_cast<std::size_t>(tx * tiles.Stride)];
          if (cell[0] >= maxPerTile) continue;
          cell[1 + cell[0]] = static_cast<std::uint8_t>(li);
          ++cell[0];
        }
    }
  }
}

// Refills the same plan each frame, clearing the lists first. Without a camera it returns early
// with HasCamera false: the environment is set, but the matrices, lens and tiles still hold
// earlier values, so HasCamera is to be checked before they are read.
void BuildFramePlan(Engine& engine, const QualitySettings& quality, RenderSize resolution, int screenWidth,
                    int screenHeight, FramePlan& plan) {
  plan.HasCamera = false;
  plan.Lights.clear();
  plan.Terrain.clear();
  plan.TerrainPalettes.clear();
  plan.Opaque.clear();
  plan.Transparent.clear();
  plan.ViewModel.clear();
  plan.Particles.clear();
  plan.Shadows = false;
  plan.CarriedLight = glm::vec3(0.0f);
  plan.Quality = quality;
  plan.Resolution = resolution;
  // Wrapped each hour while still a double, since a float just under 3600 still resolves about a
  // quarter of a millisecond. Anything animated by it sees a jump back to 0 at the wrap.
  plan.Time = static_cast<float>(std::fmod(engine.Time().UnscaledTime(), 3600.0));
  plan.TerrainSources = 0;
  plan.TerrainQueueDepth = 0;

  Collected got;
  // The active scene goes first so that its sun and environment win over the persistent scene's.
  if (Scene* active = engine.ActiveScene(); active && active->IsLive()) Gather(*active, got);
  Gather(engine.PersistentScene(), got);

  plan.Env = got.Env ? got.Env->Settings : EnvironmentSettings{};
  if (!got.MainCamera) return;
  plan.HasCamera = true;

  Camera& cam = *got.MainCamera;
  // The camera itself keeps the window's size, so picking works in screen pixels; only the plan's
  // copy of the lens takes the render resolution.
  cam.SetPixelSize(screenWidth, screenHeight);
  plan.Lens = cam.Lens;
  plan.Lens.PixelWidth = resolution.Width;
  plan.Lens.PixelHeight = resolution.Height;
  // The picture's eye: the camera's with its kick or shake; the hand follows it.
  const glm::mat4 camToWorld = cam.RenderCameraToWorldMatrix();
  const bool handShifted = cam.RenderShift != glm::vec3(0.0f) || cam.RenderTurn != glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  // Carries a world matrix from the camera's unshaken placement to the shaken one, so what is held
  // in the hand stays still in the picture.
  const glm::mat4 handShift = handShifted ? camToWorld * glm::inverse(cam.CameraToWorldMatrix()) : glm::mat4(1.0f);
  plan.View = glm::inverse(camToWorld);
  plan.Projection = plan.Lens.Projection();
  plan.ViewProjection = plan.Projection * plan.View;
  plan.Eye = glm::vec3(camToWorld[3]);
  plan.Forward = glm::normalize(glm::vec3(camToWorld[2]));
  plan.ViewFrustum = Frustum::FromMatrix(plan.ViewProjection);

  const EnvironmentSettings& env = plan.Env;
  // 1 at the surface or above, falling to 0 at DaylightFadeDepth below it: with a surface at 0 and
  // a fade of 20, an eye at -5 gets 0.75. The carried light grows by the remainder, 0.25 here.
  plan.EyeDaylight =
      std::clamp(1.0f - (env.SurfaceHeight - plan.Eye.y) / std::max(0.01f, env.DaylightFadeDepth), 0.0f, 1.0f);
  plan.CarriedLight =
      SrgbToLinear(env.CarriedLightColour) * (std::max(0.0f, env.CarriedLightIntensity) * (1.0f - plan.EyeDaylight));
  // A directional light in the scene replaces the environment's sun entirely, direction and
  // colour.
  if (got.Sun) {
    plan.SunDirection = glm::normalize(got.Sun->GetTransform().Forward());
    plan.SunRadiance = SrgbToLinear(got.Sun->Colour) * got.Sun->Intensity;
  } else {
    plan.SunDirection = glm::normalize(env.SunDirection);
    plan.SunRadiance = SrgbToLinear(env.SunColour) * env.SunIntensity;
  }

  // Point lights: those that can touch the view, nearest first, as many as the quality allows.
  struct Candidate {
    // Lights whose range reaches the eye come first, by distance; the rest mostly by the gap to
    // their sphere. Range 10 at distance 8 gives 8, while range 2 at distance 5 gives 3 * 1000 + 5
    // = 3005.
    float Key;
    PlannedLight L;
  };
  std::vector<Candidate> candidates;
  candidates.reserve(got.PointLights.size());
  for (const Light* l : got.PointLights) {
    const glm::vec3 p = l->GetTransform().Position();
    if (!plan.ViewFrustum.Intersects(p, l->Range)) continue;
    const float d = glm::length(p - plan.Eye);
    candidates.push_back({std::max(0.0f, d - l->Range) * 1000.0f + d,
                          {glm::vec4(p, l->Range), glm::vec4(SrgbToLinear(l->Colour) * l->Intensity, 0.0f)}});
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.Key < b.Key; });
  // The upper limit matches the one-byte indices in the light tiles.
  const std::size_t maxLights = static_cast<std::size_t>(std::clamp(quality.MaxLights, 0, 255));
  for (std::size_t i = 0; i < candidates.size() && i < maxLights; ++i) plan.Lights.push_back(candidates[i].L);
  BuildLightTiles(plan, quality.MaxLightsPerTile, plan.Tiles);

  // Shadows: an orthographic box from the sun around the part of the view near the eye.
  const bool sunVisible = plan.EyeDaylight > 0.02f && glm::length(plan.SunRadiance) > 0.0f;
  // Stays unset without shadows; the caster test below checks plan.Shadows before it looks at
  // this.
  Frustum shadowFrustum;
  if (quality.Shadows && quality.ShadowMapSize > 0 && sunVisible) {
    plan.Shadows = true;
    const float radius = std::max(8.0f, quality.ShadowDistance * 0.5f);
    // Pushed forward by less than the radius, so the ground around the eye stays inside the box
    // too.
    const glm::vec3 centre = plan.Eye + plan.Forward * radius * 0.8f;
    const glm::vec3 dir = plan.SunDirection;
    // A sun almost straight overhead would be parallel to the usual up vector, and lookAt could
    // not build its axes.
    const glm::vec3 up = std::abs(dir.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Looks from the world's origin, not from the eye, so light space is fixed for a given sun and
    // the steps below fall on a grid that does not move with the camera.
    glm::mat4 lightView = glm::lookAtLH(glm::vec3(0.0f), dir, up);
    // The box moves in steps of an eighth of its size (a whole number of shadow texels, so the
    // shadows do not shimmer): between steps it stands still and the shadow map can be kept.
    glm::vec3 lc = glm::vec3(lightView * glm::vec4(centre, 1.0f));
    const float step = radius / 8.0f;
    // With a radius of 40 the step is 5, and 12.3 becomes 10.
    lc = glm::floor(lc / step) * step;
    // Light space runs along the sun's rays, so the extra 80 units reach back towards the sun and
    // take in casters standing above the box.
    const float depth = radius + 80.0f;
    const glm::mat4 proj =
        glm::orthoLH_NO(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, lc.z - depth, lc.z + radius);
    plan.ShadowViewProjection = proj * lightView;
    shadowFrustum = Frustum::FromMatrix(plan.ShadowViewProjection);
  }

  const float shadowFloor = env.SurfaceHeight - env.DaylightFadeDepth;

  // Terrain chunks.
  std::vector<TerrainChunkInfo> chunks;
  for (TerrainView* view : got.Terrains) {
    ++plan.TerrainSources;
    plan.TerrainQueueDepth += view->Source->QueueDepth();
    const int palette = static_cast<int>(plan.TerrainPalettes.size());
    // Pushed even when null, so that the index taken above stays paired with this view.
    plan.TerrainPalettes.push_back(view->Palette);
    chunks.clear();
    view->Source->ListChunks(chunks);
    for (const TerrainChunkInfo& info : chunks) {
      TerrainDraw d;
      d.Source = view->Source;
      d.Info = info;
      d.Palette = palette;
      // To the centre, for sorting only; the detail level uses the nearest point instead.
      d.Distance = glm::length(info.WorldBounds.Centre() - plan.Eye);
      // The level goes by the chunk's nearest point: the chunk the eye stands in is always whole.
      const glm::vec3 nearest = glm::clamp(plan.Eye, info.WorldBounds.Min, info.WorldBounds.Max);
      d.Level = view->LevelFor(info, glm::length(nearest - plan.Eye));
      d.Visible = plan.ViewFrustum.Intersects(info.WorldBounds);
      // Below the depth where daylight ends nothing is sunlit, and what lies there can only shade
      // what lies deeper still: it casts no shadow worth drawing.
      d.ShadowCaster = plan.Shadows && view->CastShadows && info.WorldBounds.Max.y >= shadowFloor &&
                       shadowFrustum.Intersects(info.WorldBounds);
      // Hidden chunks are kept as well, since one outside the picture can still throw a shadow
      // into it.
      plan.Terrain.push_back(d);
    }
  }
  // Visible chunks form the front of the list, near to far, with the hidden ones behind them.
  std::sort(plan.Terrain.begin(), plan.Terrain.end(), [](const TerrainDraw& a, const TerrainDraw& b) {
    if (a.Visible != b.Visible) return a.Visible;
    return a.Distance < b.Distance;
  });

  // Mesh renderers into batches.
  std::unordered_map<BatchKey, std::size_t, BatchKeyHash> opaqueIndex, viewModelIndex;
  for (const MeshRenderer* mr : got.Renderers) {
    glm::mat4 model = mr->GetTransform().LocalToWorld();
    if (handShifted && mr->Layer == RenderLayer::ViewModel) model = handShift * model;
    const Mesh& mesh = *mr->Mesh;
    // Only the World layer is culled against the view; other layers pass whatever their bounds.
    if (mr->Layer == RenderLayer::World && !plan.ViewFrustum.Intersects(mesh.LocalBounds.Transformed(model))) continue;
    const float distance = glm::length(glm::vec3(model[3]) - plan.Eye);
    for (std::size_t s = 0; s < mesh.SubMeshCount(); ++s) {
      const Material& mat = mr->MaterialFor(s);
      if (mat.IsTransparent()) {
        // One batch per submesh, never merged: blending needs a strict order by distance, which
        // instances sharing a draw could not keep. View-model parts land in this list too.
        Batch b{mr->Mesh, static_cast<std::uint32_t>(s), mat, mr->Layer, false, distance, {model}};
        plan.Transparent.push_back(std::move(b));
        continue;
      }
      const BatchKey key{&mesh, static_cast<std::uint32_t>(s), mat, mr->Layer, mr->CastShadows};
      auto& index = mr->Layer == RenderLayer::ViewModel ? viewModelIndex : opaqueIndex;
      auto& list = mr->Layer == RenderLayer::ViewModel ? plan.ViewModel : plan.Opaque;
      // The map holds positions rather than pointers because the list reallocates as it grows.
      // They stop being valid once the lists are sorted at the end.
      auto it = index.find(key);
      if (it == index.end()) {
        it = index.emplace(key, list.size()).first;
        list.push_back(Batch{mr->Mesh, static_cast<std::uint32_t>(s), mat, mr->Layer, mr->CastShadows, distance, {}});
      }
      Batch& batch = list[it->second];
      batch.Instances.push_back(model);
      // A batch sorts by its nearest instance.
      batch.SortDistance = std::min(batch.SortDistance, distance);
    }
  }
  // Shadow casters first in each batch: those that reach above the daylight's end.
  for (Batch& batch : plan.Opaque) {
    if (!plan.Shadows || !batch.CastShadows) continue;
    const Bounds local = batch.MeshRef->LocalBounds;
    // Afterwards the first ShadowInstances matrices are the casters, so the shadow pass can draw a
    // prefix of the same instances. The order within each part is not kept.
    const auto casters = std::partition(batch.Instances.begin(), batch.Instances.end(),
                                        [&](const glm::mat4& m) { return local.Transformed(m).Max.y >= shadowFloor; });
    batch.ShadowInstances = static_cast<std::size_t>(casters - batch.Instances.begin());
  }
  // Particles in the view, as many as one draw takes.
  for (const ParticleField* field : got.Particles) {
    for (const Particle& p : field->Pool().Live()) {
      // Leaves only this field's loop; any later field stops here at its first particle.
      if (plan.Particles.size() >= MaxPlannedParticles) break;
      const float size = p.Size();
      // The size serves as the radius of a sphere around the particle.
      if (size <= 0.0f || !plan.ViewFrustum.Intersects(p.Position, size)) continue;
      const glm::vec4 c = glm::clamp(p.Colour(), glm::vec4(0.0f), glm::vec4(1.0f));
      if (c.a <= 0.0f) continue;
      auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
      // Counted in half turns with only the fraction kept, so angles half a turn apart are stored
      // alike: 1.5 half turns leave 0.5, about 128 as a byte. Taking the floor keeps negative
      // angles in range, -0.25 becoming 0.75.
      const float turns = p.Angle / 3.14159265f;
      ParticleInstance inst{glm::vec4(p.Position, size),
                            {byte(c.r), byte(c.g), byte(c.b), byte(c.a)},
                            {byte(p.Glow), static_cast<std::uint8_t>(p.Additive ? 255 : 0),
                             static_cast<std::uint8_t>(p.Soft ? 255 : 0), byte(turns - std::floor(turns))}};
      plan.Particles.push_back(inst);
    }
  }

  // Near to far lets the depth test reject hidden pixels early. Transparent batches go the other
  // way, since each blends over what is already behind it.
  auto nearFirst = [](const Batch& a, const Batch& b) { return a.SortDistance < b.SortDistance; };
  std::sort(plan.Opaque.begin(), plan.Opaque.end(), nearFirst);
  std::sort(plan.Transparent.begin(), plan.Transparent.end(),
            [](const Batch& a, const Batch& b) { return a.SortDistance > b.SortDistance; });
}

}  // namespace engine::render_detail
