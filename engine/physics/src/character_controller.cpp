#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <vector>

#include "bullet_util.h"
#include "engine/core/det_math.h"
#include "engine/physics/physics_world.h"
#include "shape_math.h"
#include "world_impl.h"

// One Move, in three passes like a stair-climbing walker:
//   up    the upward part of the motion, plus StepOffset when grounded and walking
//   side  the horizontal part, sliding along walls; everything hit here counts as a wall, so
//         only the up pass lifts the capsule (over steps) and nothing is climbed by sliding
//   down  the downward part, plus whatever the up pass added for the step, plus a short reach
//         to stay on the ground going downhill; steep ground is slid down, not stood on
// A stepped attempt that does not end on walkable ground is thrown away and the move is made
// again without the step, so steep slopes cannot be climbed a step at a time. A stepped attempt
// stopped short by something is made again without the step too, and that one is kept when it
// went nearly all the way: under a low roof the step may be what blocks the way.
// The capsule is swept inflated by half the SkinWidth and stops half a SkinWidth short of what it
// hits, so it rests SkinWidth away from things. The gap left to the inflated shape matters: a
// capsule resting in exact contact would catch on the edges between flat triangles it slides over.

namespace engine {
namespace {

using detail::ColliderProxy;
using detail::ToBt;
using detail::ToGlm;

constexpr int MaxSlides = 4;              // planes one pass may slide along
constexpr int MaxDepenetrations = 4;      // push-outs at the start of a move
constexpr float MinMove = 1e-5f;          // shorter motions are not swept
constexpr float CeilingNormalY = -0.01f;  // a contact facing further down than this is above

struct Obstacle {
  const ColliderProxy* Proxy;
  btVector3 Min;
  btVector3 Max;
};

struct Triangle {
  btVector3 V[3];
  btVector3 Normal;  // outward, from the winding
  btVector3 Min;
  btVector3 Max;
};

struct SweepHit {
  bool Hit = false;
  float Distance = 0.0f;                // how far it may go: short of the contact by the back-off
  glm::vec3 Normal{0.0f, 1.0f, 0.0f};   // of the contact, from the obstacle towards the capsule
  glm::vec3 Surface{0.0f, 1.0f, 0.0f};  // of the face touched
  glm::vec3 Point{0.0f};                // where it touched
};

// The face of a box at a contact point: on an edge, the most upward of the faces that meet there,
// so the rounded bottom of the capsule can stand on the edge of a step it may stand on.
glm::vec3 BoxFaceAt(const detail::WorldShape& box, glm::vec3 point, glm::vec3 contactNormal) {
  constexpr float Tolerance = 0.05f;  // Bullet rounds box edges by their margin (0.04 at most)
  const glm::vec3 local = glm::inverse(box.Rotation) * (point - box.Center);
  glm::vec3 best = contactNormal;
  bool found = false;
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      if (std::abs(local[axis] - sign * box.HalfExtents[axis]) > Tolerance) continue;
      glm::vec3 n(0.0f);
      n[axis] = sign;
      n = box.Rotation * n;
      if (glm::dot(n, contactNormal) <= 0.0f) continue;
      if (!found || n.y > best.y) best = n;
      found = true;
    }
  }
  return best;
}

bool BoxesOverlap(const btVector3& aMin, const btVector3& aMax, const btVector3& bMin, const btVector3& bMax) {
  return aMin.x() <= bMax.x() && aMax.x() >= bMin.x() && aMin.y() <= bMax.y() && aMax.y() >= bMin.y() &&
         aMin.z() <= bMax.z() && aMax.z() >= bMin.z();
}

// The obstacles around one move, gathered once and swept many times.
class MoveContext {
public:
  MoveContext(float radius, float halfSegment, float skin)
      : m_Capsule(radius, 2.0f * halfSegment),
        m_Inflated(radius + 0.5f * skin, 2.0f * halfSegment),
        m_HalfSize(radius + skin, halfSegment + radius + skin, radius + skin),
        m_Skin(skin) {}

  void Gather(detail::WorldImpl& world, const ColliderProxy& self, const btVector3& lo, const btVector3& hi) {
    std::vector<ColliderProxy*> nearby;
    world.Nearby(lo, hi, nearby);
    std::sort(nearby.begin(), nearby.end(),
              [](const ColliderProxy* a, const ColliderProxy* b) { return a->Serial < b->Serial; });
    nearby.erase(std::unique(nearby.begin(), nearby.end()), nearby.end());
    std::vector<glm::vec3> corners;
    for (ColliderProxy* p : nearby) {
      if (p == &self || !p->Built() || p->Trigger || detail::SameHierarchy(*p->Owner, *self.Owner)) continue;
      if (!world.LayersCollide(self.Layer, p->Layer)) continue;
      if (!p->IsGeometry()) {
        m_Obstacles.push_back(Obstacle{p, p->AabbMin, p->AabbMax});
        continue;
      }
      corners.clear();
      world.GeometryTriangles(*p, ToGlm(lo), ToGlm(hi), corners);
      for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
        Triangle t;
        t.V[0] = ToBt(corners[i]);
        t.V[1] = ToBt(corners[i + 1]);
        t.V[2] = ToBt(corners[i + 2]);
        btVector3 n = (t.V[1] - t.V[0]).cross(t.V[2] - t.V[0]);
        if (n.length2() < 1e-14f) continue;  // degenerate
        t.Normal = n.normalized();
        t.Min = t.V[0];
        t.Min.setMin(t.V[1]);
        t.Min.setMin(t.V[2]);
        t.Max = t.V[0];
        t.Max.setMax(t.V[1]);
        t.Max.setMax(t.V[2]);
        m_Triangles.push_back(t);
      }
    }
  }

  // The first contact of the inflated capsule moving from `from` along unit `direction`.
  SweepHit Sweep(glm::vec3 from, glm::vec3 direction, float distance) const {
    SweepHit best;
    if (distance <= 0.0f) return best;
    const glm::vec3 to = from + direction * distance;
    btVector3 lo = ToBt(glm::min(from, to)) - m_HalfSize;
    btVector3 hi = ToBt(glm::max(from, to)) + m_HalfSize;
    const btTransform start(btQuaternion::getIdentity(), ToBt(from));
    const btTransform end(btQuaternion::getIdentity(), ToBt(to));
    float bestFraction = 1.0f;
    const Obstacle* bestObstacle = nullptr;
    const Triangle* bestTriangle = nullptr;
    auto backOff = [&]() {
      // Stop half a skin short of the contact, measured along its normal.
      if (!best.Hit) return;
      const float along = std::max(-glm::dot(best.Normal, direction), 1e-3f);
      best.Distance = std::max(best.Distance - 0.5f * m_Skin / along, 0.0f);
    };
    const float reach = m_Inflated.getRadius();
    for (const Obstacle& o : m_Obstacles) {
      if (!BoxesOverlap(lo, hi, o.Min, o.Max)) continue;
      float fraction = 0.0f;
      glm::vec3 normal(0.0f);
      glm::vec3 point(0.0f);
      if (!SweepObstacle(o, from, to - from, reach, fraction, normal, point)) continue;
      if (fraction > bestFraction || (best.Hit && fraction == bestFraction)) continue;
      if (glm::dot(normal, direction) > -1e-4f) continue;  // grazing or moving away
      bestFraction = fraction;
      best = SweepHit{true, fraction * distance, normal, normal, point};
      bestObstacle = &o;
      bestTriangle = nullptr;
    }
    for (const Triangle& t : m_Triangles) {
      if (!BoxesOverlap(lo, hi, t.Min, t.Max) || OutOfReach(t, from, to, reach)) continue;
      float fraction = 0.0f;
      glm::vec3 normal(0.0f);
      glm::vec3 point(0.0f);
      if (!SweepTriangle(t, from, to - from, reach, fraction, normal, point)) continue;
      if (fraction > bestFraction || (best.Hit && fraction == bestFraction)) continue;
      if (glm::dot(normal, direction) > -1e-4f) continue;  // grazing or moving away
      bestFraction = fraction;
      best = SweepHit{true, fraction * distance, normal, normal, point};
      bestTriangle = &t;
      bestObstacle = nullptr;
    }
    if (bestTriangle) {
      const glm::vec3 face = ToGlm(bestTriangle->Normal);
      best.Surface = glm::dot(face, best.Normal) >= 0.0f ? face : -face;  // touched from behind: its back
    } else if (bestObstacle && bestObstacle->Proxy->Key.Kind == ColliderKind::Box) {
      best.Surface = BoxFaceAt(bestObstacle->Proxy->World, best.Point, best.Normal);
    }
    backOff();
    return best;
  }

  float Radius() const { return m_Capsule.getRadius(); }

  // Pushes the capsule out of whatever it overlaps (something moved into it, or it was placed
  // there), deepest contact first, and leaves it SkinWidth clear.
  void Depenetrate(glm::vec3& center) const {
    for (int iteration = 0; iteration < MaxDepenetrations; ++iteration) {
      const btVector3 lo = ToBt(center) - m_HalfSize;
      const btVector3 hi = ToBt(center) + m_HalfSize;
      float deepest = 1e-4f;
      glm::vec3 push(0.0f);
      auto consider = [&](float depth, glm::vec3 normal) {
        if (depth > deepest) {
          deepest = depth;
          push = normal;
        }
      };
      for (const Obstacle& o : m_Obstacles) {
        if (!BoxesOverlap(lo, hi, o.Min, o.Max)) continue;
        glm::vec3 normal(0.0f);
        glm::vec3 point(0.0f);
        const float depth = m_Capsule.getRadius() - AxisToObstacle(o, center, normal, point);
        if (depth > 0.0f) consider(depth, normal);
      }
      for (const Triangle& t : m_Triangles) {
        if (!BoxesOverlap(lo, hi, t.Min, t.Max) || OutOfReach(t, center, center, m_Capsule.getRadius())) continue;
        float depth = 0.0f;
        glm::vec3 normal(0.0f);
        if (TriangleContact(t, center, depth, normal)) consider(depth, normal);
      }
      if (push == glm::vec3(0.0f)) return;
      center += push * (deepest + m_Skin);
    }
  }

private:
  // Closest points between the capsule's axis centred at `center` and a triangle. Returns the
  // distance and the unit direction from the triangle towards the axis (the face normal, turned
  // to the axis's side, when the axis touches or crosses the triangle).
  float AxisToTriangle(const Triangle& t, glm::vec3 center, glm::vec3& normal, glm::vec3& onTriangle) const {
    const float half = m_Capsule.getHalfHeight();
    const glm::vec3 p = center - glm::vec3(0.0f, half, 0.0f);
    const glm::vec3 q = center + glm::vec3(0.0f, half, 0.0f);
    glm::vec3 onAxis;
    const float d2 =
        detail::ClosestSegmentTriangle(p, q, ToGlm(t.V[0]), ToGlm(t.V[1]), ToGlm(t.V[2]), onAxis, onTriangle);
    const float d = std::sqrt(d2);
    if (d > 1e-6f) {
      normal = (onAxis - onTriangle) / d;
    } else {
      const glm::vec3 face = ToGlm(t.Normal);
      normal = glm::dot(face, center - ToGlm(t.V[0])) >= 0.0f ? face : -face;
    }
    return d;
  }

  // Distance from the capsule's axis centred at `center` to the surface of an obstacle (below zero
  // when the axis is inside a box), with the unit direction from the obstacle towards the axis and
  // the point of the obstacle's surface nearest it. Our own arithmetic, the same on every CPU (the
  // packaged Bullet's may fuse multiplies and adds).
  float AxisToObstacle(const Obstacle& o, glm::vec3 center, glm::vec3& normal, glm::vec3& point) const {
    const detail::WorldShape& w = o.Proxy->World;
    const float half = m_Capsule.getHalfHeight();
    const glm::vec3 p = center - glm::vec3(0.0f, half, 0.0f);
    const glm::vec3 q = center + glm::vec3(0.0f, half, 0.0f);
    glm::vec3 onAxis(0.0f);
    glm::vec3 onShape(0.0f);
    float radius = 0.0f;
    switch (o.Proxy->Key.Kind) {
      case ColliderKind::Sphere:
        onAxis = detail::ClosestPointOnSegment(w.Center, p, q);
        onShape = w.Center;
        radius = w.Radius;
        break;
      case ColliderKind::Capsule:
      case ColliderKind::Controller:
        detail::ClosestSegmentSegment(p, q, w.SegmentA, w.SegmentB, onAxis, onShape);
        radius = w.Radius;
        break;
      default: {
        // A box: the distance to it along the axis is convex, so its least is found by narrowing
        // the axis down in thirds.
        auto gap = [&](float t) {
          const glm::vec3 x = p + (q - p) * t;
          return glm::length(x - detail::ClosestPointInBox(x, w.Center, w.Rotation, w.HalfExtents));
        };
        float lo = 0.0f;
        float hi = 1.0f;
        for (int i = 0; i < 40; ++i) {
          const float a = lo + (hi - lo) / 3.0f;
          const float b = hi - (hi - lo) / 3.0f;
          if (gap(a) <= gap(b))
            hi = b;
          else
            lo = a;
        }
        onAxis = p + (q - p) * (0.5f * (lo + hi));
        onShape = detail::ClosestPointInBox(onAxis, w.Center, w.Rotation, w.HalfExtents);
        if (glm::length(onAxis - onShape) <= 1e-6f) {
          // The axis is in the box: out through the face nearest the axis's point nearest the centre.
          const glm::vec3 inside = detail::ClosestPointOnSegment(w.Center, p, q);
          float depth = 0.0f;
          normal = detail::NearestBoxFace(inside, w.Center, w.Rotation, w.HalfExtents, depth);
          point = inside + normal * depth;
          return -depth;
        }
        break;
      }
    }
    const float d = glm::length(onAxis - onShape);
    normal = d > 1e-6f ? (onAxis - onShape) / d : glm::vec3(0.0f, 1.0f, 0.0f);
    point = onShape + normal * radius;
    return d - radius;
  }

  // First time of contact, as a fraction of motion, between the capsule of radius reach moving by
  // motion from `from` and one convex thing, whose distance from the capsule's axis at a centre
  // axisGap gives. Conservative advancement: the distance of a translating convex pair is a convex
  // function of time, so stepping by distance over closing speed never passes the first contact.
  template <typename AxisGap>
  static bool Advance(const AxisGap& axisGap, glm::vec3 from, glm::vec3 motion, float reach, float& fraction,
                      glm::vec3& normal, glm::vec3& point) {
    constexpr float Tolerance = 1e-4f;
    constexpr int MaxSteps = 32;
    float lambda = 0.0f;
    for (int step = 0; step < MaxSteps; ++step) {
      const float gap = axisGap(from + motion * lambda, normal, point) - reach;
      const float closing = -glm::dot(motion, normal);
      if (closing <= 1e-9f) return false;  // not approaching (even if already touching)
      if (gap <= Tolerance) break;
      lambda += gap / closing;
      if (lambda > 1.0f) return false;
    }
    fraction = lambda;
    return true;
  }

  bool SweepObstacle(const Obstacle& o, glm::vec3 from, glm::vec3 motion, float reach, float& fraction,
                     glm::vec3& normal, glm::vec3& point) const {
    return Advance([&](glm::vec3 c, glm::vec3& n, glm::vec3& at) { return AxisToObstacle(o, c, n, at); }, from, motion,
                   reach, fraction, normal, point);
  }

  bool SweepTriangle(const Triangle& t, glm::vec3 from, glm::vec3 motion, float reach, float& fraction,
                     glm::vec3& normal, glm::vec3& point) const {
    return Advance([&](glm::vec3 c, glm::vec3& n, glm::vec3& at) { return AxisToTriangle(t, c, n, at); }, from, motion,
                   reach, fraction, normal, point);
  }

  // True when the capsule's axis, moving from `from` to `to` (centres), stays further than reach
  // from the triangle's plane on one side: it cannot touch the triangle then. The distance of a
  // moving segment to a plane is least at one of its four corner positions. This spares the
  // ground under a capsule walking over it most of the narrow-phase work.
  bool OutOfReach(const Triangle& t, glm::vec3 from, glm::vec3 to, float reach) const {
    const glm::vec3 n = ToGlm(t.Normal);
    const float base = glm::dot(n, ToGlm(t.V[0]));
    const float half = m_Capsule.getHalfHeight();
    float lo = std::numeric_limits<float>::max();
    float hi = std::numeric_limits<float>::lowest();
    for (const glm::vec3& c : {from, to}) {
      for (float end : {-half, half}) {
        const float d = glm::dot(n, c + glm::vec3(0.0f, end, 0.0f)) - base;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
      }
    }
    return lo > reach || hi < -reach;
  }

  bool TriangleContact(const Triangle& t, glm::vec3 center, float& depth, glm::vec3& normal) const {
    glm::vec3 onTriangle;
    const float d = AxisToTriangle(t, center, normal, onTriangle);
    if (d > 1e-6f) {
      depth = m_Capsule.getRadius() - d;
      return depth > 0.0f;
    }
    // The axis crosses the triangle: push out along the face until its lower end is clear.
    const float half = m_Capsule.getHalfHeight();
    const glm::vec3 v0 = ToGlm(t.V[0]);
    const float lowest = std::min(glm::dot(center - glm::vec3(0.0f, half, 0.0f) - v0, normal),
                                  glm::dot(center + glm::vec3(0.0f, half, 0.0f) - v0, normal));
    depth = m_Capsule.getRadius() - lowest;
    return depth > 0.0f;
  }

  btCapsuleShape m_Capsule;
  btCapsuleShape m_Inflated;
  btVector3 m_HalfSize;  // of the inflated capsule's box
  float m_Skin;
  std::vector<Obstacle> m_Obstacles;
  std::vector<Triangle> m_Triangles;
};

struct Limits {
  float StepOffset;
  float CosSlope;  // ground whose normal has at least this upward part can be stood on
  float StepTop;   // highest point of a step this move may climb (world height)
};

// Ground: a contact that faces up at least as much as the slope limit allows, or the edge of a
// walkable face no higher than a step (the round bottom of the capsule rests on a step's edge at
// a steeper angle than the face it belongs to). Above and sides: where on the capsule it touched.
CollisionFlags Classify(const SweepHit& hit, const Limits& limits) {
  if (hit.Normal.y >= limits.CosSlope) return CollisionFlags::Below;
  if (hit.Normal.y > 0.0f && hit.Surface.y >= limits.CosSlope && hit.Point.y <= limits.StepTop)
    return CollisionFlags::Below;
  if (hit.Normal.y < CeilingNormalY) return CollisionFlags::Above;
  return CollisionFlags::Sides;
}

// Moves along motion, sliding along what it hits. In the side pass every hit is a wall
// (its normal flattened), so sliding never lifts the capsule.
glm::vec3 Slide(const MoveContext& ctx, glm::vec3 position, glm::vec3 motion, bool sidePass, const Limits& limits,
                CollisionFlags& flags) {
  glm::vec3 remaining = motion;
  glm::vec3 planes[MaxSlides];
  int planeCount = 0;
  for (int i = 0; i < MaxSlides; ++i) {
    const float length = glm::length(remaining);
    if (length < MinMove) break;
    const glm::vec3 direction = remaining / length;
    const SweepHit hit = ctx.Sweep(position, direction, length);
    if (!hit.Hit) {
      position += remaining;
      break;
    }
    position += direction * hit.Distance;
    flags = flags | Classify(hit, limits);
    remaining -= direction * hit.Distance;
    glm::vec3 plane = hit.Normal;
    if (sidePass) {
      const glm::vec3 flat(plane.x, 0.0f, plane.z);
      if (glm::length(flat) > 1e-4f) plane = glm::normalize(flat);
    }
    remaining -= plane * glm::dot(remaining, plane);
    if (planeCount == 1) {
      // Two planes: follow their crease, so the capsule does not bounce between them.
      const glm::vec3 crease = glm::cross(planes[0], plane);
      const float creaseLength = glm::length(crease);
      remaining =
          creaseLength > 1e-4f ? crease / creaseLength * glm::dot(remaining, crease / creaseLength) : glm::vec3(0.0f);
    } else if (planeCount >= 2) {
      break;  // a corner
    }
    planes[planeCount++] = plane;
    if (glm::dot(remaining, motion) <= 0.0f) break;  // sliding on would turn back
  }
  return position;
}

// A stepped move that came down on ground too steep to stand on stands on it all the same when
// that is the riser of a step: walkable ground no higher than a step lies a capsule's radius
// further on (a dug stair's faces are steep between its treads). A long steep slope has no such
// ground within a step, so it still cannot be climbed.
bool OnRiser(const MoveContext& ctx, glm::vec3 position, const SweepHit& landing, glm::vec3 horizontal, float reach,
             const Limits& limits) {
  if (landing.Normal.y <= 0.0f || landing.Point.y > limits.StepTop) return false;
  const float length = glm::length(horizontal);
  if (length <= MinMove) return false;
  // From where the fall began, a radius further on.
  const glm::vec3 ahead = position + glm::vec3(0.0f, landing.Distance, 0.0f) + horizontal / length * ctx.Radius();
  const SweepHit tread = ctx.Sweep(ahead, glm::vec3(0.0f, -1.0f, 0.0f), reach);
  return tread.Hit && Classify(tread, limits) == CollisionFlags::Below && tread.Point.y <= limits.StepTop;
}

glm::vec3 Attempt(const MoveContext& ctx, glm::vec3 start, glm::vec3 motion, float stepUp, bool wasGrounded,
                  const Limits& limits, CollisionFlags& flags) {
  glm::vec3 position = start;
  const float up = std::max(motion.y, 0.0f);
  const float down = std::max(-motion.y, 0.0f);
  const glm::vec3 horizontal(motion.x, 0.0f, motion.z);

  // Up.
  float stepped = 0.0f;
  const float rise = up + stepUp;
  if (rise > MinMove) {
    const SweepHit hit = ctx.Sweep(position, glm::vec3(0.0f, 1.0f, 0.0f), rise);
    const float risen = hit.Hit ? hit.Distance : rise;
    position.y += risen;
    if (hit.Hit && risen < up) flags = flags | CollisionFlags::Above;
    stepped = std::max(risen - up, 0.0f);
  }

  // Side.
  if (glm::length(horizontal) > MinMove) position = Slide(ctx, position, horizontal, true, limits, flags);

  // Down.
  const float drop = down + stepped;
  const float reach = (wasGrounded && motion.y <= 0.0f) ? limits.StepOffset : 0.0f;
  if (drop + reach > MinMove) {
    const SweepHit hit = ctx.Sweep(position, glm::vec3(0.0f, -1.0f, 0.0f), drop + reach);
    if (!hit.Hit) {
      position.y -= drop;
    } else if (hit.Distance <= drop) {
      position.y -= hit.Distance;
      CollisionFlags kind = Classify(hit, limits);
      if (kind != CollisionFlags::Below && stepped > 0.0f &&
          OnRiser(ctx, position, hit, horizontal, drop + reach, limits))
        kind = CollisionFlags::Below;
      flags = flags | kind;
      if (kind != CollisionFlags::Below) {
        // Too steep to stand on: what is left of the fall slides down along it.
        glm::vec3 rest(0.0f, -(drop - hit.Distance), 0.0f);
        rest -= hit.Normal * glm::dot(rest, hit.Normal);
        position = Slide(ctx, position, rest, false, limits, flags);
      }
    } else if (Classify(hit, limits) == CollisionFlags::Below) {
      position.y -= hit.Distance;  // keeps to the ground going down a slope or a step
      flags = flags | CollisionFlags::Below;
    } else {
      position.y -= drop;
    }
  }
  return position;
}

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

CollisionFlags CharacterController::Move(glm::vec3 motion) {
  PhysicsWorld* world = PhysicsWorld::TryGet();
  if (!world || !Proxy() || !IsActiveAndEnabled()) return CollisionFlags::None;
  assert(Finite(motion) && "CharacterController::Move with a motion that is not finite");
  if (!Finite(motion)) motion = glm::vec3(0.0f);
  detail::WorldImpl& impl = *world->m_Impl;
  impl.Sync();
  ColliderProxy* self = Proxy();
  if (!self || !self->Built()) return CollisionFlags::None;

  Transform& transform = GetTransform();
  const glm::vec3 offset = transform.Rotation() * Center;
  const glm::vec3 start = transform.Position() + offset;
  const float radius = self->Key.A.x;
  const float halfSegment = self->Key.A.y;
  const float skin = std::max(SkinWidth, 1e-3f);
  const float stepOffset = std::clamp(StepOffset, 0.0f, 2.0f * (halfSegment + radius));
  const Limits limits{stepOffset, DetMath::Cos(glm::radians(std::clamp(SlopeLimit, 0.0f, 90.0f))) - 1e-4f,
                      start.y - halfSegment - radius + stepOffset + skin};

  MoveContext ctx(radius, halfSegment, skin);
  // Everything the three passes can reach: sideways by the horizontal motion, up by the rise and
  // a step, down by the fall, a step and the ground-following reach; plus room for a push-out.
  const float across = radius + skin + glm::length(glm::vec2(motion.x, motion.z)) + 0.05f;
  const float above = halfSegment + radius + skin + std::max(motion.y, 0.0f) + limits.StepOffset + 0.05f;
  const float below = halfSegment + radius + skin + std::max(-motion.y, 0.0f) + 2.0f * limits.StepOffset + 0.05f;
  ctx.Gather(impl, *self, ToBt(start - glm::vec3(across, below, across)),
             ToBt(start + glm::vec3(across, above, across)));

  glm::vec3 position = start;
  ctx.Depenetrate(position);
  const bool wasGrounded = IsGrounded();
  const bool tryStep = wasGrounded && limits.StepOffset > 0.0f && glm::length(glm::vec2(motion.x, motion.z)) > MinMove;
  CollisionFlags flags = CollisionFlags::None;
  glm::vec3 end = Attempt(ctx, position, motion, tryStep ? limits.StepOffset : 0.0f, wasGrounded, limits, flags);
  if (tryStep && !HasFlag(flags, CollisionFlags::Below)) {
    flags = CollisionFlags::None;
    end = Attempt(ctx, position, motion, 0.0f, wasGrounded, limits, flags);
  } else if (tryStep && (HasFlag(flags, CollisionFlags::Sides) || HasFlag(flags, CollisionFlags::Above))) {
    // Stopped at the height of the step: the step may have lifted the head into the edge of a roof
    // that the walk at floor height passes under (the mouth of a tunnel dug down a ramp).
    // When the step got less than half of the way, the walk at floor height is kept if it went
    // nearly all of it (grazing a wall on the way, or on over the edge of a drop). A riser the
    // walk runs into stops it well short, and is still climbed by the step.
    const glm::vec2 way = glm::normalize(glm::vec2(motion.x, motion.z));
    auto along = [&](glm::vec3 p) { return glm::dot(glm::vec2(p.x - position.x, p.z - position.z), way); };
    const float wanted = glm::length(glm::vec2(motion.x, motion.z));
    if (along(end) < 0.5f * wanted) {
      CollisionFlags flat = CollisionFlags::None;
      const glm::vec3 level = Attempt(ctx, position, motion, 0.0f, wasGrounded, limits, flat);
      if (along(level) >= 0.9f * wanted) {
        end = level;
        flags = flat;
      }
    }
  }

  m_Flags = flags;
  m_LastMotion = end - start;
  transform.SetPosition(end - offset);
  impl.SyncCollider(*self);
  return flags;
}

void CharacterController::LeftWorld() {
  m_Flags = CollisionFlags::None;
  m_LastMotion = glm::vec3(0.0f);
}

}  // namespace engine
