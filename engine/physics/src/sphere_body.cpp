// The step of a sphere body (and of a shapeless point), in our own code. Bullet's library is built
// by each platform's packagers with their compiler's defaults, which on arm64 fuse multiplies and
// adds; a thrown charge stepped there lands a few bits apart from the same throw on x86-64, and the
// hole it blows follows it. Here everything is plain float arithmetic built without contraction, so
// one throw lands on the same bit everywhere.
//
// The sphere moves by its velocity, stopping at the first contact with anything solid around it
// (the other colliders are where they stand at the start of the step) and sliding along it: the
// part of the velocity into the contact is taken away (no bounce, as Bullet's default restitution
// of zero) and friction slows the rest, as Bullet's default friction of 0.5 on either side does.
// Something that moved into the sphere pushes it out first.

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "bullet_util.h"
#include "engine/core/det_math.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "shape_math.h"
#include "world_impl.h"

namespace engine::detail {
namespace {

constexpr int MaxSlides = 4;
constexpr int MaxPushOuts = 4;
constexpr int MaxAdvances = 32;
constexpr float Friction = 0.25f;      // both sides' 0.5, multiplied as Bullet combines them
constexpr float Touch = 1e-4f;         // a gap this small is a contact
constexpr float Reach = 0.05f;         // gathered beyond the sphere and its motion
constexpr float MinMotion = 1e-7f;     // shorter motions are not swept
constexpr float GroundNormalY = 0.5f;  // a contact facing up this much rolls the sphere

// One solid thing near the sphere: a triangle of a surface, or a convex collider.
struct Solid {
  ColliderKind Kind = ColliderKind::Box;
  const WorldShape* Shape = nullptr;    // for the colliders
  glm::vec3 A{0.0f}, B{0.0f}, C{0.0f};  // a triangle's corners
  glm::vec3 Face{0.0f, 1.0f, 0.0f};     // its face normal
};

struct Gap {
  float Distance = 0.0f;               // from the sphere's surface; below zero inside
  glm::vec3 Normal{0.0f, 1.0f, 0.0f};  // from the solid towards the sphere's centre
};

Gap Away(glm::vec3 from, glm::vec3 center, float d, float radius, glm::vec3 fallback) {
  const glm::vec3 n = d > 1e-6f ? (center - from) / d : fallback;
  return Gap{d - radius, n};
}

Gap GapTo(const Solid& s, glm::vec3 center, float radius) {
  switch (s.Kind) {
    case ColliderKind::Geometry: {
      const glm::vec3 q = ClosestPointOnTriangle(center, s.A, s.B, s.C);
      const glm::vec3 face = glm::dot(s.Face, center - s.A) >= 0.0f ? s.Face : -s.Face;
      return Away(q, center, glm::length(center - q), radius, face);
    }
    case ColliderKind::Sphere: {
      const float d = glm::length(center - s.Shape->Center);
      Gap g = Away(s.Shape->Center, center, d, radius, glm::vec3(0.0f, 1.0f, 0.0f));
      g.Distance -= s.Shape->Radius;
      return g;
    }
    case ColliderKind::Capsule:
    case ColliderKind::Controller: {
      const glm::vec3 q = ClosestPointOnSegment(center, s.Shape->SegmentA, s.Shape->SegmentB);
      Gap g = Away(q, center, glm::length(center - q), radius, glm::vec3(0.0f, 1.0f, 0.0f));
      g.Distance -= s.Shape->Radius;
      return g;
    }
    case ColliderKind::Box: {
      const WorldShape& w = *s.Shape;
      const glm::vec3 q = ClosestPointInBox(center, w.Center, w.Rotation, w.HalfExtents);
      const float d = glm::length(center - q);
      if (d > 1e-6f) return Away(q, center, d, radius, glm::vec3(0.0f, 1.0f, 0.0f));
      // The centre is inside: out through the nearest face.
      float depth = 0.0f;
      const glm::vec3 n = NearestBoxFace(center, w.Center, w.Rotation, w.HalfExtents, depth);
      return Gap{-depth - radius, n};
    }
  }
  return Gap{1e30f, glm::vec3(0.0f, 1.0f, 0.0f)};
}

// First contact, as a fraction of motion, of the sphere moving from `from` with a convex solid.
// Conservative advancement: the gap of a point moving along a line to a convex solid is a convex
// function of time, so stepping by gap over closing speed never passes the first contact.
bool FirstContact(const Solid& s, glm::vec3 from, glm::vec3 motion, float radius, float& fraction, glm::vec3& normal) {
  float lambda = 0.0f;
  for (int step = 0; step < MaxAdvances; ++step) {
    const Gap g = GapTo(s, from + motion * lambda, radius);
    const float closing = -glm::dot(motion, g.Normal);
    if (closing <= 1e-9f) return false;  // not approaching, even if touching
    if (g.Distance <= Touch) {
      fraction = lambda;
      normal = g.Normal;
      return true;
    }
    lambda += g.Distance / closing;
    if (lambda > 1.0f) return false;
  }
  fraction = lambda;
  normal = GapTo(s, from + motion * lambda, radius).Normal;
  return true;
}

// Takes away the part of velocity going into the contact, and slows the rest by friction.
void Meet(glm::vec3& velocity, glm::vec3 normal) {
  const float into = glm::dot(velocity, normal);
  if (into >= 0.0f) return;
  velocity -= normal * into;
  const float speed = glm::length(velocity);
  const float slowed = speed + Friction * into;  // into < 0
  velocity = slowed > 0.0f && speed > 0.0f ? velocity * (slowed / speed) : glm::vec3(0.0f);
}

}  // namespace

void WorldImpl::StepOwnBody(BodyProxy& body, float dt) {
  Rigidbody& rb = *body.Owner;
  btRigidBody& rigid = *body.Body;
  const btTransform before = rigid.getWorldTransform();
  glm::vec3 center = ToGlm(before.getOrigin());
  glm::quat rotation = ToGlm(before.getRotation());

  // Velocity first, then position, as Bullet integrates.
  const float mass = std::max(rb.Mass, 1e-4f);
  glm::vec3 velocity = body.Velocity + body.Force / mass * dt;
  if (rb.UseGravity) velocity += Gravity * dt;
  body.Force = glm::vec3(0.0f);
  const float keep = DetMath::Pow(1.0f - std::clamp(rb.Drag, 0.0f, 1.0f), dt);
  const float keepSpin = DetMath::Pow(1.0f - std::clamp(rb.AngularDrag, 0.0f, 1.0f), dt);
  velocity *= keep;
  glm::vec3 spin = rb.FreezeRotation ? glm::vec3(0.0f) : body.Spin * keepSpin;

  const ColliderProxy* self = body.ShapeOf;
  if (self) {
    const float radius = self->World.Radius;
    const glm::vec3 motion = velocity * dt;
    const glm::vec3 margin(radius + Reach);
    const glm::vec3 lo = glm::min(center, center + motion) - margin;
    const glm::vec3 hi = glm::max(center, center + motion) + margin;

    // What is solid around it, in a fixed order.
    std::vector<ColliderProxy*> nearby;
    Nearby(ToBt(lo), ToBt(hi), nearby);
    std::sort(nearby.begin(), nearby.end(),
              [](const ColliderProxy* a, const ColliderProxy* b) { return a->Serial < b->Serial; });
    nearby.erase(std::unique(nearby.begin(), nearby.end()), nearby.end());
    std::vector<Solid> solids;
    std::vector<glm::vec3> corners;
    for (ColliderProxy* p : nearby) {
      if (p == self || !p->Built() || p->Trigger || SameHierarchy(*p->Owner, *self->Owner)) continue;
      if (!LayersCollide(self->Layer, p->Layer)) continue;
      if (!p->IsGeometry()) {
        Solid s;
        s.Kind = p->Key.Kind;
        s.Shape = &p->World;
        solids.push_back(s);
        continue;
      }
      corners.clear();
      GeometryTriangles(*p, lo, hi, corners);
      for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
        Solid s;
        s.Kind = ColliderKind::Geometry;
        s.A = corners[i];
        s.B = corners[i + 1];
        s.C = corners[i + 2];
        const glm::vec3 n = glm::cross(s.B - s.A, s.C - s.A);
        const float length = glm::length(n);
        if (!(length > 1e-12f)) continue;  // degenerate
        s.Face = n / length;
        solids.push_back(s);
      }
    }

    // Out of whatever moved into it (or it was put into), deepest first.
    for (int i = 0; i < MaxPushOuts; ++i) {
      Gap deepest{-Touch, glm::vec3(0.0f)};
      bool found = false;
      for (const Solid& s : solids) {
        const Gap g = GapTo(s, center, radius);
        if (g.Distance < deepest.Distance) {
          deepest = g;
          found = true;
        }
      }
      if (!found) break;
      center += deepest.Normal * -deepest.Distance;
      Meet(velocity, deepest.Normal);
    }

    // Along its motion, sliding along what it meets.
    glm::vec3 remaining = motion;
    glm::vec3 ground(0.0f);
    for (int i = 0; i < MaxSlides; ++i) {
      if (glm::length(remaining) < MinMotion) break;
      float first = 2.0f;
      glm::vec3 normal(0.0f);
      for (const Solid& s : solids) {
        float fraction = 0.0f;
        glm::vec3 n(0.0f);
        if (FirstContact(s, center, remaining, radius, fraction, n) && fraction < first) {
          first = fraction;
          normal = n;
        }
      }
      if (first > 1.0f) {
        center += remaining;
        break;
      }
      center += remaining * first;
      remaining *= 1.0f - first;
      Meet(velocity, normal);
      const float into = glm::dot(remaining, normal);
      if (into < 0.0f) remaining -= normal * into;
      if (normal.y > ground.y) ground = normal;
    }
    // On the ground it rolls as it goes.
    if (ground.y >= GroundNormalY && radius > 0.0f && !rb.FreezeRotation) {
      spin = glm::cross(ground, velocity) / radius;
    }
  } else {
    center += velocity * dt;
  }

  // Turned by its spin: the rotation's rate of change is half the spin times the rotation (no
  // sines here, whose last bits may differ between C libraries).
  if (!rb.FreezeRotation && spin != glm::vec3(0.0f)) {
    const glm::quat turn = glm::quat(0.0f, spin.x, spin.y, spin.z) * rotation;
    rotation = glm::normalize(glm::quat(rotation.w + 0.5f * dt * turn.w, rotation.x + 0.5f * dt * turn.x,
                                        rotation.y + 0.5f * dt * turn.y, rotation.z + 0.5f * dt * turn.z));
  }
  body.Velocity = velocity;
  body.Spin = spin;
  rigid.setInterpolationWorldTransform(before);
  rigid.setWorldTransform(btTransform(ToBt(rotation), ToBt(center)));
  Bullet.updateSingleAabb(&rigid);
}

}  // namespace engine::detail
