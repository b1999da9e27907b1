/*
 * Turns a lens and a camera's place in the world into the matrices and conversions that drawing
 * and picking use. The free functions hold the maths and take a lens and a matrix; the Camera
 * methods feed them its own Lens and Transform. Pixel sizes are raised to at least 1, so no
 * division by zero comes from an empty window. Screen points count y upwards from the bottom, and
 * camera space looks along +z.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/det_math.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/device.h"

namespace engine {

float CameraLens::Aspect() const {
  const int h = std::max(1, PixelHeight);
  return static_cast<float>(std::max(1, PixelWidth)) / static_cast<float>(h);
}

glm::mat4 CameraLens::Projection() const {
  return glm::perspectiveLH_NO(glm::radians(FieldOfView), Aspect(), NearClipPlane, FarClipPlane);
}

glm::mat4 CameraToWorld(glm::vec3 position, const glm::quat& rotation) {
  glm::mat4 m = glm::mat4_cast(rotation);
  m[3] = glm::vec4(position, 1.0f);
  return m;
}

// Pixels become -1..1 (on a lens 1280 wide, x = 960 gives 0.5), then a point on the near plane;
// screenPoint.z is ignored. NearClipPlane must be above 0, or eye and point coincide and the
// direction has no length.
Ray ScreenPointToRay(const CameraLens& lens, const glm::mat4& cameraToWorld, glm::vec3 screenPoint) {
  const float w = static_cast<float>(std::max(1, lens.PixelWidth));
  const float h = static_cast<float>(std::max(1, lens.PixelHeight));
  const float ndcX = 2.0f * screenPoint.x / w - 1.0f;
  const float ndcY = 2.0f * screenPoint.y / h - 1.0f;
  const float tanHalf = DetMath::Tan(glm::radians(lens.FieldOfView) * 0.5f);
  const glm::vec3 local(ndcX * tanHalf * lens.Aspect() * lens.NearClipPlane, ndcY * tanHalf * lens.NearClipPlane,
                        lens.NearClipPlane);
  const glm::vec3 eye(cameraToWorld[3]);
  const glm::vec3 onNear = glm::vec3(cameraToWorld * glm::vec4(local, 1.0f));
  Ray ray;
  ray.Origin = onNear;
  ray.Direction = glm::normalize(onNear - eye);
  return ray;
}

glm::vec3 WorldToViewportPoint(const CameraLens& lens, const glm::mat4& worldToCamera, glm::vec3 world) {
  const glm::vec4 view = worldToCamera * glm::vec4(world, 1.0f);
  const glm::vec4 clip = lens.Projection() * view;
  // clip.w is the depth before the eye, so a point level with it cannot be divided and reports the
  // middle. Behind the eye x and y come out mirrored: check that z is positive.
  if (std::abs(clip.w) < 1e-12f) return {0.5f, 0.5f, view.z};
  const float ndcX = clip.x / clip.w;
  const float ndcY = clip.y / clip.w;
  return {ndcX * 0.5f + 0.5f, ndcY * 0.5f + 0.5f, view.z};
}

void Camera::SetPixelSize(int width, int height) {
  Lens.PixelWidth = std::max(1, width);
  Lens.PixelHeight = std::max(1, height);
}

void Camera::Awake() {
  if (const Device* device = Device::TryGet()) SetPixelSize(device->Info().ScreenWidth, device->Info().ScreenHeight);
}

glm::mat4 Camera::CameraToWorldMatrix() const {
  const Transform& t = GetTransform();
  return CameraToWorld(t.Position(), t.Rotation());
}

// Both are applied on the right, so the shift runs along the camera's own axes and the turn pivots
// on the shifted eye. Picking and the viewport conversions use the plain matrix and ignore both.
glm::mat4 Camera::RenderCameraToWorldMatrix() const {
  glm::mat4 m = CameraToWorldMatrix();
  if (RenderShift != glm::vec3(0.0f)) m = glm::translate(m, RenderShift);
  if (RenderTurn != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) m = m * glm::mat4_cast(RenderTurn);
  return m;
}

glm::mat4 Camera::WorldToCameraMatrix() const { return glm::inverse(CameraToWorldMatrix()); }

Ray Camera::ScreenPointToRay(glm::vec3 screenPoint) const {
  return engine::ScreenPointToRay(Lens, CameraToWorldMatrix(), screenPoint);
}

glm::vec3 Camera::WorldToViewportPoint(glm::vec3 world) const {
  return engine::WorldToViewportPoint(Lens, WorldToCameraMatrix(), world);
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ViewportToScreenPoint(glm::vec3 viewport) const {
  return {viewport.x * static_cast<float>(Lens.PixelWidth), viewport.y * static_cast<float>(Lens.PixelHeight),
          viewport.z};
}

}  // namespace engine
