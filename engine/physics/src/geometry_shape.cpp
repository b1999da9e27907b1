/*
 * Presents a CollisionGeometry to Bullet as a concave shape that holds a pointer and a scale.
 * Bullet asks for boxes and triangles in scaled space, so a query box is divided by the scale
 * before it reaches the geometry, and the sink multiplies the triangles that come back by that
 * same scale. The geometry is not owned and must outlive the shape.
 */
#include "geometry_shape.h"

#include <algorithm>

#include "bullet_util.h"

namespace engine::detail {
namespace {

// Hands the geometry's triangles to Bullet, scaled into the shape's space.
class BulletSink final : public TriangleSink {
public:
  BulletSink(btTriangleCallback& callback, const btVector3& scaling) : m_Callback(&callback), m_Scaling(scaling) {}
  void Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) override {
    btVector3 v[3] = {ToBt(a) * m_Scaling, ToBt(b) * m_Scaling, ToBt(c) * m_Scaling};
    // The index counts triangles within one query, so it does not name the same triangle in the
    // next.
    m_Callback->processTriangle(v, 0, m_Index++);
  }

private:
  btTriangleCallback* m_Callback;
  btVector3 m_Scaling;
  int m_Index = 0;
};

}  // namespace

GeometryShape::GeometryShape(const CollisionGeometry& geometry, const btVector3& scaling)
    : m_Geometry(&geometry), m_Scaling(scaling) {
  // A concave type Bullet has no special case for, so it takes the generic triangle paths.
  m_shapeType = FAST_CONCAVE_MESH_PROXYTYPE;
  m_collisionMargin = 0.0f;
}

void GeometryShape::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const {
  const Aabb bounds = m_Geometry->Bounds();
  btVector3 lo = ToBt(bounds.Min) * m_Scaling;
  btVector3 hi = ToBt(bounds.Max) * m_Scaling;
  // A negative scale swaps the corners, so they are sorted: bounds 1 to 3 at scale -2 give -2 and
  // -6, sorted to -6 and -2.
  btVector3 localMin = lo;
  localMin.setMin(hi);
  btVector3 localMax = lo;
  localMax.setMax(hi);
  const btVector3 halfExtents = 0.5f * (localMax - localMin);
  const btVector3 localCenter = 0.5f * (localMax + localMin);
  const btMatrix3x3 abs = t.getBasis().absolute();
  const btVector3 center = t(localCenter);
  const btVector3 extent(abs[0].dot(halfExtents), abs[1].dot(halfExtents), abs[2].dot(halfExtents));
  aabbMin = center - extent;
  aabbMax = center + extent;
}

void GeometryShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                        const btVector3& aabbMax) const {
  // A flattened axis (scale 0) maps to 0 instead of dividing by zero.
  auto unscale = [this](const btVector3& v) {
    return btVector3(m_Scaling.x() != 0.0f ? v.x() / m_Scaling.x() : 0.0f,
                     m_Scaling.y() != 0.0f ? v.y() / m_Scaling.y() : 0.0f,
                     m_Scaling.z() != 0.0f ? v.z() / m_Scaling.z() : 0.0f);
  };
  btVector3 a = unscale(aabbMin);
  btVector3 b = unscale(aabbMax);
  btVector3 lo = a;
  lo.setMin(b);
  btVector3 hi = a;
  hi.setMax(b);
  BulletSink sink(*callback, m_Scaling);
  m_Geometry->CollectTriangles(Aabb{ToGlm(lo), ToGlm(hi)}, sink);
}

void GeometryShape::calculateLocalInertia(btScalar /*mass*/, btVector3& inertia) const {
  inertia.setValue(0.0f, 0.0f, 0.0f);  // never moves
}

}  // namespace engine::detail
