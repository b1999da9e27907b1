#pragma once
// GeometryShape: a Bullet concave shape over a CollisionGeometry. Like a height field, it keeps no
// triangles: every contact, sweep or overlap asks the geometry for the triangles of the box it
// looks at, so an edit of the geometry needs no rebuild. Scaling is applied here.

#include <btBulletDynamicsCommon.h>

#include "engine/physics/collision_geometry.h"

namespace engine::detail {

ATTRIBUTE_ALIGNED16(class) GeometryShape final : public btConcaveShape {
public:
  BT_DECLARE_ALIGNED_ALLOCATOR();

  GeometryShape(const CollisionGeometry& geometry, const btVector3& scaling);

  const CollisionGeometry& Geometry() const { return *m_Geometry; }

  void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;
  // aabbMin/aabbMax are in the shape's space (scaled); triangles come back scaled.
  void processAllTriangles(btTriangleCallback * callback, const btVector3& aabbMin, const btVector3& aabbMax)
      const override;
  void calculateLocalInertia(btScalar mass, btVector3 & inertia) const override;
  void setLocalScaling(const btVector3& scaling) override { m_Scaling = scaling; }
  const btVector3& getLocalScaling() const override { return m_Scaling; }
  const char* getName() const override { return "BurrakGeometry"; }

private:
  const CollisionGeometry* m_Geometry;
  btVector3 m_Scaling;
};

}  // namespace engine::detail
