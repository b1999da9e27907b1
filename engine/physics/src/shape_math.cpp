/*
 * Finds where rays meet spheres, boxes and capsules, and the closest points between points,
 * segments, triangles and boxes. The functions share no state; the larger ones are built from the
 * smaller, as the capsule test is from two sphere tests and a cylinder, and the segment-triangle
 * query from point and edge queries. Oriented boxes are handled by turning the input into the
 * box's frame and the result back. Small thresholds catch parallel rays and segments shrunk to a
 * point before anything is divided by them.
 */
#include "shape_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::detail {

// Solves t² + 2bt + c = 0, whose leading factor is 1 only because direction is unit length. From
// (0,0,-5) along +z at a unit sphere on the origin, c = 24, b = -5 and disc = 1, so t = 4.
std::optional<RayShapeHit> RaySphere(glm::vec3 origin, glm::vec3 direction, float maxDistance, glm::vec3 center,
                                     float radius) {
  const glm::vec3 oc = origin - center;
  const float c = glm::dot(oc, oc) - radius * radius;
  if (c < 0.0f) return std::nullopt;  // starts inside
  const float b = glm::dot(oc, direction);
  if (b > 0.0f) return std::nullopt;  // outside and pointing away
  const float disc = b * b - c;
  if (disc < 0.0f) return std::nullopt;
  // The smaller root is the near side. With c >= 0 and b <= 0 it is negative only through
  // rounding, which the max removes.
  const float t = std::max(-b - std::sqrt(disc), 0.0f);
  if (t > maxDistance) return std::nullopt;
  const glm::vec3 n = origin + direction * t - center;
  const float len = glm::length(n);
  // A zero radius can put the hit exactly on the centre, where there is no direction to normalize.
  return RayShapeHit{t, len > 0.0f ? n / len : -direction};
}

std::optional<RayShapeHit> RayBox(glm::vec3 origin, glm::vec3 direction, float maxDistance, glm::vec3 center,
                                  glm::quat rotation, glm::vec3 halfExtents) {
  const glm::quat inv = glm::inverse(rotation);
  // Rotation keeps lengths, so distances found in the box's frame hold in world space too.
  const glm::vec3 o = inv * (origin - center);
  const glm::vec3 d = inv * direction;
  // Strict comparisons leave an origin lying on a face outside, so it can still hit at distance 0.
  if (std::abs(o.x) < halfExtents.x && std::abs(o.y) < halfExtents.y && std::abs(o.z) < halfExtents.z)
    return std::nullopt;  // starts inside
  float tEnter = -std::numeric_limits<float>::infinity();
  float tExit = std::numeric_limits<float>::infinity();
  int enterAxis = -1;
  float enterSign = 0.0f;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces never crosses them: it misses if it starts outside
    // them, and otherwise the axis sets no limit.
    if (std::abs(d[i]) < 1e-12f) {
      if (o[i] < -halfExtents[i] || o[i] > halfExtents[i]) return std::nullopt;
      continue;
    }
    // With half extent 1, o = -5 and d = 1 give 4 and 6, entering by the negative face. With o = 5
    // and d = -1 they come out as 6 and 4, so the swap also flips the sign.
    float t0 = (-halfExtents[i] - o[i]) / d[i];
    float t1 = (halfExtents[i] - o[i]) / d[i];
    float sign = -1.0f;  // entering through the face on the negative side
    if (t0 > t1) {
      std::swap(t0, t1);
      sign = 1.0f;
    }
    // The box is entered only once the ray is between all three pairs of faces, so the latest
    // entry decides both distance and normal. On a tie the lower axis stays.
    if (t0 > tEnter) {
      tEnter = t0;
      enterAxis = i;
      enterSign = sign;
    }
    tExit = std::min(tExit, t1);
  }
  // enterAxis stays -1 when direction is near zero on every axis. An entry later than the earliest
  // exit means the ray passes beside the box, and a negative one means the box is behind.
  if (enterAxis < 0 || tEnter > tExit || tEnter < 0.0f || tEnter > maxDistance) return std::nullopt;
  glm::vec3 n(0.0f);
  n[enterAxis] = enterSign;
  return RayShapeHit{tEnter, rotation * n};
}

std::optional<RayShapeHit> RayCapsule(glm::vec3 origin, glm::vec3 direction, float maxDistance, glm::vec3 a,
                                      glm::vec3 b, float radius) {
  const glm::vec3 nearest = ClosestPointOnSegment(origin, a, b);
  // Tested against the whole capsule, since a ray starting in the middle is outside both end
  // spheres and would otherwise hit one of them from within.
  if (glm::dot(origin - nearest, origin - nearest) < radius * radius) return std::nullopt;  // starts inside
  std::optional<RayShapeHit> best;
  // The sphere tests may report a point buried in the capsule, but a ray from outside meets the
  // true surface earlier, so keeping the nearest hit is enough.
  auto keep = [&best](const std::optional<RayShapeHit>& hit) {
    if (hit && (!best || hit->Distance < best->Distance)) best = hit;
  };
  keep(RaySphere(origin, direction, maxDistance, a, radius));
  keep(RaySphere(origin, direction, maxDistance, b, radius));
  // The side: an infinite cylinder around a-b, kept between the caps.
  const glm::vec3 ba = b - a;
  const glm::vec3 oa = origin - a;
  const float baba = glm::dot(ba, ba);
  if (baba > 1e-12f) {
    const float bard = glm::dot(ba, direction);
    const float baoa = glm::dot(ba, oa);
    // The quadratic is multiplied through by baba to avoid dividing. qa falls to zero as the ray
    // becomes parallel to the axis, and then only the end spheres can be hit.
    const float qa = baba - bard * bard;
    const float qb = baba * glm::dot(oa, direction) - baoa * bard;
    const float qc = baba * glm::dot(oa, oa) - baoa * baoa - radius * radius * baba;
    const float h = qb * qb - qa * qc;
    if (qa > 1e-12f && h >= 0.0f) {
      const float t = (-qb - std::sqrt(h)) / qa;
      // Position along the axis, scaled by baba: 0 at a and baba at b. Outside that range the end
      // spheres answer instead.
      const float y = baoa + t * bard;
      if (t >= 0.0f && t <= maxDistance && y > 0.0f && y < baba) {
        const glm::vec3 n = (oa + direction * t - ba * (y / baba)) / radius;
        keep(RayShapeHit{t, glm::normalize(n)});
      }
    }
  }
  return best;
}

// Nothing is cut to the ray's start: tEnter is negative when origin is inside the box, and both
// are negative when the box lies behind, so callers must check. After a false return the two
// values may be partly computed.
bool RayAabb(glm::vec3 origin, glm::vec3 direction, glm::vec3 boxMin, glm::vec3 boxMax, float& tEnter, float& tExit) {
  tEnter = -std::numeric_limits<float>::infinity();
  tExit = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; ++i) {
    if (std::abs(direction[i]) < 1e-12f) {
      if (origin[i] < boxMin[i] || origin[i] > boxMax[i]) return false;
      continue;
    }
    float t0 = (boxMin[i] - origin[i]) / direction[i];
    float t1 = (boxMax[i] - origin[i]) / direction[i];
    if (t0 > t1) std::swap(t0, t1);
    tEnter = std::max(tEnter, t0);
    tExit = std::min(tExit, t1);
  }
  return tEnter <= tExit;
}

glm::vec3 ClosestPointOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
  const glm::vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // A segment this short counts as the point a, which avoids dividing by zero.
  if (len2 <= 1e-12f) return a;
  const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

glm::vec3 ClosestPointOnTriangle(glm::vec3 p, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  // Voronoi regions of the triangle, vertex, edge, then face.
  const glm::vec3 ab = b - a;
  const glm::vec3 ac = c - a;
  const glm::vec3 ap = p - a;
  const float d1 = glm::dot(ab, ap);
  const float d2 = glm::dot(ac, ap);
  if (d1 <= 0.0f && d2 <= 0.0f) return a;
  const glm::vec3 bp = p - b;
  const float d3 = glm::dot(ab, bp);
  const float d4 = glm::dot(ac, bp);
  if (d3 >= 0.0f && d4 <= d3) return b;
  // vc, vb and va are scaled areas of the parts opposite c, b and a; one that is not positive puts
  // the projected point on or beyond that edge.
  const float vc = d1 * d4 - d3 * d2;
  // For a = (0,0,0), b = (4,0,0), c = (0,4,0) and p = (1,-2,0), d1 = 4 and d3 = -12, so the answer
  // is a quarter along ab, (1,0,0).
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
  const glm::vec3 cp = p - c;
  const float d5 = glm::dot(ab, cp);
  const float d6 = glm::dot(ac, cp);
  if (d6 >= 0.0f && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float sum = va + vb + vc;
  if (sum == 0.0f) return a;  // degenerate triangle
  const float v = vb / sum;
  const float w = vc / sum;
  return a + ab * v + ac * w;
}

glm::vec3 ClosestPointInBox(glm::vec3 p, glm::vec3 center, glm::quat rotation, glm::vec3 halfExtents) {
  // A point already inside is not moved by the clamp, so it comes back as itself apart from
  // rounding.
  const glm::vec3 local = glm::inverse(rotation) * (p - center);
  return center + rotation * glm::clamp(local, -halfExtents, halfExtents);
}

glm::vec3 NearestBoxFace(glm::vec3 p, glm::vec3 center, glm::quat rotation, glm::vec3 halfExtents, float& depth) {
  const glm::vec3 local = glm::inverse(rotation) * (p - center);
  int axis = 0;
  // The smallest depth wins: half extents (1,2,3) and local (0.5,0,0) give 0.5, 2 and 3, so +x is
  // chosen. Ties go to the lower axis, and a coordinate of 0 to the positive face.
  depth = halfExtents.x - std::abs(local.x);
  for (int k = 1; k < 3; ++k) {
    const float dk = halfExtents[k] - std::abs(local[k]);
    if (dk < depth) {
      depth = dk;
      axis = k;
    }
  }
  glm::vec3 n(0.0f);
  n[axis] = local[axis] >= 0.0f ? 1.0f : -1.0f;
  return rotation * n;
}

float SegmentSegmentDistanceSq(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2) {
  glm::vec3 a;
  glm::vec3 b;
  return ClosestSegmentSegment(p1, q1, p2, q2, a, b);
}

float ClosestSegmentSegment(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2, glm::vec3& onFirst,
                            glm::vec3& onSecond) {
  const glm::vec3 d1 = q1 - p1;
  const glm::vec3 d2 = q2 - p2;
  const glm::vec3 r = p1 - p2;
  const float a = glm::dot(d1, d1);
  const float e = glm::dot(d2, d2);
  const float f = glm::dot(d2, r);
  constexpr float Eps = 1e-12f;
  float s = 0.0f;
  float t = 0.0f;
  if (a <= Eps && e <= Eps) {
    // both points
  } else if (a <= Eps) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = glm::dot(d1, r);
    if (e <= Eps) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = glm::dot(d1, d2);
      const float denom = a * e - b * b;
      // Parallel segments have no single closest pair, so s starts at 0 and t follows from it.
      s = denom > Eps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      // s was found for the unclamped t, so once t is moved to an end, s must be solved again for
      // that end point.
      if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  onFirst = p1 + d1 * s;
  onSecond = p2 + d2 * t;
  const glm::vec3 diff = onFirst - onSecond;
  return glm::dot(diff, diff);
}

float ClosestSegmentTriangle(glm::vec3 p, glm::vec3 q, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3& onSegment,
                             glm::vec3& onTriangle) {
  // Through the face?
  const glm::vec3 n = glm::cross(b - a, c - a);
  const float dp = glm::dot(n, p - a);
  const float dq = glm::dot(n, q - a);
  if ((dp <= 0.0f && dq >= 0.0f) || (dp >= 0.0f && dq <= 0.0f)) {
    // Equal values here mean both are zero: the segment lies in the plane or the triangle has no
    // area, and the division below would fail.
    if (dp != dq) {
      // With dp = 2 and dq = -6 the crossing is a quarter of the way from p to q.
      const glm::vec3 x = p + (q - p) * (dp / (dp - dq));
      // Inside when x is on the inner side of all three edges.
      if (glm::dot(glm::cross(b - a, x - a), n) >= 0.0f && glm::dot(glm::cross(c - b, x - b), n) >= 0.0f &&
          glm::dot(glm::cross(a - c, x - c), n) >= 0.0f) {
        onSegment = x;
        onTriangle = x;
        return 0.0f;
      }
    }
  }
  // Otherwise the closest pair has an end of the segment or an edge of the triangle in it.
  float best = std::numeric_limits<float>::max();
  auto keep = [&](glm::vec3 s, glm::vec3 t) {
    const glm::vec3 d = s - t;
    const float d2 = glm::dot(d, d);
    if (d2 < best) {
      best = d2;
      onSegment = s;
      onTriangle = t;
    }
  };
  keep(p, ClosestPointOnTriangle(p, a, b, c));
  keep(q, ClosestPointOnTriangle(q, a, b, c));
  // Needed besides the two ends, because the middle of the segment can be what passes closest to
  // an edge, or crosses it within the triangle's plane.
  const glm::vec3 edges[3][2] = {{a, b}, {b, c}, {c, a}};
  for (const auto& edge : edges) {
    glm::vec3 s;
    glm::vec3 t;
    ClosestSegmentSegment(p, q, edge[0], edge[1], s, t);
    keep(s, t);
  }
  return best;
}

}  // namespace engine::detail
