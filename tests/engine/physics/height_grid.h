#pragma once
// HeightGrid: a small height-field CollisionGeometry standing in for the terrain in the physics
// tests and the physics bench.

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "engine/physics/collision_geometry.h"

namespace physics_test {

// A square grid of cells, Cell units wide, over [-Half, Half] in x and z, two triangles per cell,
// with the height of each vertex from a function. Counts what it is asked, so a test can tell
// that a ray walked cells instead of asking for every triangle.
class HeightGrid final : public engine::CollisionGeometry {
public:
  HeightGrid(float half, float cell, std::function<float(float, float)> height)
      : m_Half(half), m_Cell(cell), m_Height(std::move(height)) {
    float lo = 1e9f;
    float hi = -1e9f;
    for (int i = 0; i <= Cells(); ++i)
      for (int j = 0; j <= Cells(); ++j) {
        const float h = m_Height(X(i), X(j));
        lo = std::min(lo, h);
        hi = std::max(hi, h);
      }
    m_Bounds = {{-m_Half, lo, -m_Half}, {m_Half, hi, m_Half}};
  }

  mutable int CollectCalls = 0;
  mutable int TrianglesGiven = 0;
  mutable int RaycastCalls = 0;
  mutable int CellsWalked = 0;

  engine::Aabb Bounds() const override { return m_Bounds; }

  void CollectTriangles(const engine::Aabb& box, engine::TriangleSink& sink) const override {
    ++CollectCalls;
    const int i0 = std::max(0, static_cast<int>(std::floor((box.Min.x + m_Half) / m_Cell)));
    const int i1 = std::min(Cells() - 1, static_cast<int>(std::floor((box.Max.x + m_Half) / m_Cell)));
    const int j0 = std::max(0, static_cast<int>(std::floor((box.Min.z + m_Half) / m_Cell)));
    const int j1 = std::min(Cells() - 1, static_cast<int>(std::floor((box.Max.z + m_Half) / m_Cell)));
    for (int i = i0; i <= i1; ++i)
      for (int j = j0; j <= j1; ++j) {
        glm::vec3 a, b, c, d;
        Corners(i, j, a, b, c, d);
        sink.Triangle(a, b, c);  // counter-clockwise seen from above
        sink.Triangle(a, c, d);
        TrianglesGiven += 2;
      }
  }

  // Walks the cells under the ray's path in small steps; good enough for a test stand-in.
  std::optional<engine::GeometryRayHit> Raycast(glm::vec3 origin, glm::vec3 direction,
                                                float maxDistance) const override {
    ++RaycastCalls;
    // Enter the grid's column first, so an unlimited ray costs what the grid costs.
    float t = 0.0f;
    float tEnd = maxDistance;
    for (int axis : {0, 2}) {
      if (std::abs(direction[axis]) < 1e-9f) {
        if (std::abs(origin[axis]) > m_Half) return std::nullopt;
        continue;
      }
      float a = (-m_Half - origin[axis]) / direction[axis];
      float b = (m_Half - origin[axis]) / direction[axis];
      if (a > b) std::swap(a, b);
      t = std::max(t, a);
      tEnd = std::min(tEnd, b);
    }
    const engine::Aabb bounds = Bounds();
    if (std::abs(direction.y) > 1e-9f) {
      float a = (bounds.Min.y - 1.0f - origin.y) / direction.y;
      float b = (bounds.Max.y + 1.0f - origin.y) / direction.y;
      if (a > b) std::swap(a, b);
      t = std::max(t, a);
      tEnd = std::min(tEnd, b);
    } else if (origin.y < bounds.Min.y - 1.0f || origin.y > bounds.Max.y + 1.0f) {
      return std::nullopt;
    }
    const float stepLength = m_Cell * 0.25f;
    float previous = Above(origin + direction * t);
    for (float s = t; s <= tEnd; s += stepLength) {
      ++CellsWalked;
      const float next = std::min(s + stepLength, tEnd);
      const float value = Above(origin + direction * next);
      if (previous > 0.0f && value <= 0.0f) {
        // Bisect the crossing.
        float lo = s;
        float hi = next;
        for (int k = 0; k < 40; ++k) {
          const float mid = 0.5f * (lo + hi);
          (Above(origin + direction * mid) > 0.0f ? lo : hi) = mid;
        }
        const glm::vec3 p = origin + direction * hi;
        return engine::GeometryRayHit{hi, p, NormalAt(p.x, p.z)};
      }
      previous = value;
      if (next >= tEnd) break;
    }
    return std::nullopt;
  }

private:
  int Cells() const { return static_cast<int>(std::lround(2.0f * m_Half / m_Cell)); }
  float X(int i) const { return -m_Half + static_cast<float>(i) * m_Cell; }
  void Corners(int i, int j, glm::vec3& a, glm::vec3& b, glm::vec3& c, glm::vec3& d) const {
    const float x0 = X(i), x1 = X(i + 1), z0 = X(j), z1 = X(j + 1);
    a = {x0, m_Height(x0, z0), z0};
    b = {x0, m_Height(x0, z1), z1};
    c = {x1, m_Height(x1, z1), z1};
    d = {x1, m_Height(x1, z0), z0};
  }
  // Height of the surface under (x, z), on the grid's triangles.
  float SurfaceY(float x, float z) const {
    const float fx = std::clamp((x + m_Half) / m_Cell, 0.0f, static_cast<float>(Cells()) - 1e-4f);
    const float fz = std::clamp((z + m_Half) / m_Cell, 0.0f, static_cast<float>(Cells()) - 1e-4f);
    const int i = static_cast<int>(fx), j = static_cast<int>(fz);
    const float u = fx - static_cast<float>(i), v = fz - static_cast<float>(j);
    glm::vec3 a, b, c, d;
    Corners(i, j, a, b, c, d);
    // Triangles (a, b, c) and (a, c, d): the diagonal runs from a to c (u == v).
    if (v >= u) return a.y + (c.y - b.y) * u + (b.y - a.y) * v;
    return a.y + (d.y - a.y) * u + (c.y - d.y) * v;
  }
  float Above(glm::vec3 p) const { return p.y - SurfaceY(p.x, p.z); }
  glm::vec3 NormalAt(float x, float z) const {
    const float e = m_Cell * 0.01f;
    const float dx = (SurfaceY(x + e, z) - SurfaceY(x - e, z)) / (2.0f * e);
    const float dz = (SurfaceY(x, z + e) - SurfaceY(x, z - e)) / (2.0f * e);
    return glm::normalize(glm::vec3(-dx, 1.0f, -dz));
  }

  float m_Half;
  float m_Cell;
  std::function<float(float, float)> m_Height;
  engine::Aabb m_Bounds;
};

}  // namespace physics_test
