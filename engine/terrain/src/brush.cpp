#include "engine/terrain/brush.h"

#include <algorithm>
#include <cmath>

namespace engine::terrain {
namespace {

constexpr float PaintShellVoxels = 2.0f;  // a dig paints the matter this close to the brush
constexpr float BandVoxels = DensityRangeVoxels > PaintShellVoxels ? DensityRangeVoxels : PaintShellVoxels;

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float MinComponent(glm::vec3 v) { return std::min(v.x, std::min(v.y, v.z)); }

// Ellipsoid distance, close to exact near the surface (exact for a sphere).
float Ellipsoid(glm::vec3 p, glm::vec3 r) {
  const float k0 = glm::length(p / r);
  const float k1 = glm::length(p / (r * r));
  if (k1 <= 0.0f) return -MinComponent(r);
  return k0 * (k0 - 1.0f) / k1;
}

float RoundedBox(glm::vec3 p, glm::vec3 b) {
  const float r = 0.25f * MinComponent(b);
  const glm::vec3 q = glm::abs(p) - (b - r);
  return glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f) - r;
}

float Cone(glm::vec3 p, glm::vec3 size) {
  const float h = 2.0f * size.y;
  const float t = (p.y + size.y) / h;  // 0 at the base, 1 at the tip
  const float rmin = std::min(size.x, size.z);
  const float radial = glm::length(glm::vec2(p.x / size.x, p.z / size.z));
  // Distance from the slanted side, measured at right angles to it.
  const float side = (radial - (1.0f - t)) * rmin * h / std::sqrt(h * h + rmin * rmin);
  return std::max(side, std::max(-p.y - size.y, p.y - size.y));
}

}  // namespace

std::optional<BrushStroke> MakeStroke(const ModifyRequest& request, std::string& error) {
  const auto kind = static_cast<std::int32_t>(request.Brush);
  const auto action = static_cast<std::int32_t>(request.Action);
  if (kind < 0 || kind > static_cast<std::int32_t>(BrushType::Custom)) {
    error = "unknown brush kind " + std::to_string(kind);
    return std::nullopt;
  }
  if (action != static_cast<std::int32_t>(ActionType::Dig) && action != static_cast<std::int32_t>(ActionType::Add)) {
    error = "unknown action " + std::to_string(action);
    return std::nullopt;
  }
  if (!Finite(request.Position) || !Finite(request.Size) || !std::isfinite(request.Opacity)) {
    error = "position, size or opacity is not a number";
    return std::nullopt;
  }
  if (request.Size.x <= 0.0f || request.Size.y <= 0.0f || request.Size.z <= 0.0f) {
    error = "brush size must be above zero";
    return std::nullopt;
  }
  if (request.TextureIndex < 0 || request.TextureIndex > 255) {
    error = "texture index " + std::to_string(request.TextureIndex) + " is outside 0..255";
    return std::nullopt;
  }
  BrushStroke stroke;
  stroke.Brush = request.Brush;
  stroke.Action = request.Action;
  stroke.Center = request.Position;
  stroke.Size = request.Size;
  stroke.Opacity = std::clamp(request.Opacity, 0.0f, 1.0f);
  stroke.OpacityIsTarget = request.OpacityIsTarget;
  stroke.UpsideDown = request.StalagmiteUpsideDown;
  stroke.Texture = static_cast<std::uint8_t>(request.TextureIndex);
  if (request.Brush == BrushType::Custom) {
    if (!request.Custom) {
      error = "custom brush kind without a custom brush";
      return std::nullopt;
    }
    stroke.Custom = request.Custom->Precomputed();
    if (!stroke.Custom) {
      error = "custom brush was not precomputed";
      return std::nullopt;
    }
  }
  return stroke;
}

float BrushDistance(const BrushStroke& stroke, glm::vec3 world) {
  glm::vec3 p = world - stroke.Center;
  switch (stroke.Brush) {
    case BrushType::Sphere:
      return Ellipsoid(p, stroke.Size);
    case BrushType::HalfSphere:
      return std::max(Ellipsoid(p, stroke.Size), p.y);
    case BrushType::RoundedCube:
      return RoundedBox(p, stroke.Size);
    case BrushType::Stalagmite:
      if (stroke.UpsideDown) p.y = -p.y;
      return Cone(p, stroke.Size);
    case BrushType::Custom:
      return stroke.Custom ? stroke.Custom->Sample(p / stroke.Size) * MinComponent(stroke.Size) : 1e30f;
  }
  return 1e30f;
}

void StrokeBounds(const BrushStroke& stroke, float voxelSize, glm::vec3& min, glm::vec3& max) {
  glm::vec3 lo = -stroke.Size, hi = stroke.Size;
  if (stroke.Brush == BrushType::HalfSphere) hi.y = 0.0f;
  const float band = (BandVoxels + 1.0f) * voxelSize;
  min = stroke.Center + lo - band;
  max = stroke.Center + hi + band;
}

namespace {

// Every sample of a row: for brushes with no cheap bound on where they reach.
struct WholeRows {
  bool operator()(int /*gy*/, int /*gz*/, int& /*xlo*/, int& /*xhi*/) const { return true; }
};

// A sphere (an ellipsoid of one radius, whose distance is exact): of the row at global sample
// (y, z), only the samples within the radius and the band can change, a span worked out once per
// row. Reach is a voxel more than that and the span is widened by a sample on each side, so rounding
// never leaves one out: the samples it leaves out are ones the distance test would have passed
// over, and the result is the same to the bit.
struct SphereRows {
  const TerrainLayout* Layout;
  glm::vec3 Center;
  float Reach;  // radius plus the band plus a voxel, world units
  int FirstX;   // the chunk's first global sample along x
  bool operator()(int gy, int gz, int& xlo, int& xhi) const {
    const float dy = Layout->Origin.y + static_cast<float>(gy) * Layout->VoxelSize - Center.y;
    const float dz = Layout->Origin.z + static_cast<float>(gz) * Layout->VoxelSize - Center.z;
    const float left = Reach * Reach - dy * dy - dz * dz;
    if (!(left >= 0.0f)) return false;
    const float half = std::sqrt(left);
    const float from = std::floor((Center.x - half - Layout->Origin.x) / Layout->VoxelSize) - 1.0f;
    const float to = std::ceil((Center.x + half - Layout->Origin.x) / Layout->VoxelSize) + 1.0f;
    xlo = std::max(xlo, static_cast<int>(std::max(from - static_cast<float>(FirstX), -1.0f)));
    xhi = std::min(xhi, static_cast<int>(std::min(to - static_cast<float>(FirstX), static_cast<float>(ChunkSamples))));
    return xlo <= xhi;
  }
};

// The stroke over the samples [lo, hi] of one chunk, with the brush's distance (world units at a
// world point) as dist and the span of each row it may reach as rows: one loop per brush kind, so
// the kind is looked at once per chunk.
template <class Distance, class Rows = WholeRows>
bool StrokeSamples(const BrushStroke& stroke, const TerrainGenerator& generator, glm::ivec3 firstSample, glm::ivec3 lo,
                   glm::ivec3 hi, ChunkVoxels& voxels, const Distance& dist, const Rows& rows = {}) {
  const TerrainLayout& layout = generator.Layout();
  // Bedrock is asked about sample by sample only in chunks it may reach.
  const bool mayBeImmutable = generator.MayHoldImmutable(firstSample + lo, firstSample + hi);
  const float opacity = stroke.Opacity;
  const bool dig = stroke.Action == ActionType::Dig;
  const float target = dig ? 1.0f - 2.0f * opacity : 2.0f * opacity - 1.0f;
  const float toVoxels = 1.0f / layout.VoxelSize;
  bool changed = false;
  for (int z = lo.z; z <= hi.z; ++z)
    for (int y = lo.y; y <= hi.y; ++y) {
      int xlo = lo.x, xhi = hi.x;
      if (!rows(firstSample.y + y, firstSample.z + z, xlo, xhi)) continue;
      for (int x = xlo; x <= xhi; ++x) {
        const glm::ivec3 g = firstSample + glm::ivec3(x, y, z);
        const float f = dist(layout.SamplePosition(g)) * toVoxels;
        if (!(f <= BandVoxels)) continue;  // also skips a distance that is not a number
        if (mayBeImmutable && generator.IsImmutable(g)) continue;
        const auto i = static_cast<std::size_t>(ChunkVoxels::Index(x, y, z));
        const std::int8_t old = voxels.Densities[i];
        const float s = static_cast<float>(old) / static_cast<float>(DensityScale);
        const float b = std::clamp(-f / DensityRangeVoxels, -1.0f, 1.0f);  // the brush's own matter
        float next;
        if (dig)
          next = stroke.OpacityIsTarget ? std::min(s, std::max(target, -b)) : s + opacity * (std::min(s, -b) - s);
        else
          next = stroke.OpacityIsTarget ? std::max(s, std::min(target, b)) : s + opacity * (std::max(s, b) - s);
        const std::int8_t q = QuantizeDensity(next * DensityRangeVoxels);
        // Rounding must not turn a dig into an add or the other way round.
        const std::int8_t density = dig ? std::min(q, old) : std::max(q, old);
        std::uint8_t material = voxels.Materials[i];
        if (dig ? (opacity > 0.0f && f <= PaintShellVoxels && (density > 0 || density < old)) : density > old)
          material = stroke.Texture;
        if (density != old || material != voxels.Materials[i]) {
          voxels.Densities[i] = density;
          voxels.Materials[i] = material;
          changed = true;
        }
      }
    }
  return changed;
}

}  // namespace

bool ApplyStroke(const BrushStroke& stroke, const TerrainGenerator& generator, glm::ivec3 firstSample,
                 glm::ivec3 editableEnd, ChunkVoxels& voxels) {
  const TerrainLayout& layout = generator.Layout();
  const float voxel = layout.VoxelSize;
  glm::vec3 wmin, wmax;
  StrokeBounds(stroke, voxel, wmin, wmax);
  // Global sample range of the stroke, clipped to this chunk and to the editable samples.
  const glm::vec3 smin = glm::ceil((wmin - layout.Origin) / voxel);
  const glm::vec3 smax = glm::floor((wmax - layout.Origin) / voxel);
  glm::ivec3 lo, hi;
  for (int a = 0; a < 3; ++a) {
    const float first = static_cast<float>(firstSample[a]);
    const float last = static_cast<float>(std::min(firstSample[a] + ChunkSamples, editableEnd[a]) - 1);
    const float l = std::max(smin[a], std::max(first, 0.0f));
    const float h = std::min(smax[a], last);
    if (!(l <= h)) return false;
    lo[a] = static_cast<int>(l) - firstSample[a];
    hi[a] = static_cast<int>(h) - firstSample[a];
  }
  // Each kind's distance exactly as BrushDistance works it out.
  const glm::vec3 center = stroke.Center;
  const glm::vec3 size = stroke.Size;
  switch (stroke.Brush) {
    case BrushType::Sphere:
      if (size.x == size.y && size.y == size.z)
        return StrokeSamples(
            stroke, generator, firstSample, lo, hi, voxels,
            [center, size](glm::vec3 w) { return Ellipsoid(w - center, size); },
            SphereRows{&layout, center, size.x + (BandVoxels + 1.0f) * voxel, firstSample.x});
      return StrokeSamples(stroke, generator, firstSample, lo, hi, voxels,
                           [center, size](glm::vec3 w) { return Ellipsoid(w - center, size); });
    case BrushType::HalfSphere:
      return StrokeSamples(stroke, generator, firstSample, lo, hi, voxels, [center, size](glm::vec3 w) {
        const glm::vec3 p = w - center;
        return std::max(Ellipsoid(p, size), p.y);
      });
    case BrushType::RoundedCube:
      return StrokeSamples(stroke, generator, firstSample, lo, hi, voxels,
                           [center, size](glm::vec3 w) { return RoundedBox(w - center, size); });
    case BrushType::Stalagmite:
    case BrushType::Custom:
      break;
  }
  return StrokeSamples(stroke, generator, firstSample, lo, hi, voxels,
                       [&stroke](glm::vec3 w) { return BrushDistance(stroke, w); });
}

}  // namespace engine::terrain
