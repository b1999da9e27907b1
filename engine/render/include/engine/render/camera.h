#pragma once
// Camera: the eye a scene is drawn from, and the two projections game code needs even without a
// window (the aim ray through a screen point, a world point in viewport coordinates).
//
// Conventions (the engine's): x right, y up, the camera looks along its transform's +Z.
// Screen points are in pixels with the origin at the bottom-left corner of the screen; viewport
// points run from 0 to 1 across the screen, origin bottom-left. The pixel size is the screen's
// (the renderer sets it every frame; tests and the headless runner may set it themselves).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"

namespace engine {

struct Ray {
  glm::vec3 Origin{0.0f};
  glm::vec3 Direction{0.0f, 0.0f, 1.0f};  // unit length
  glm::vec3 GetPoint(float distance) const { return Origin + Direction * distance; }
};

// The pure projection of a camera: a pose, a lens and a pixel size. Camera wraps one for a scene
// object; the renderer and the tests also use it on its own.
struct CameraLens {
  float FieldOfView = 60.0f;  // vertical, degrees
  float NearClipPlane = 0.05f;
  float FarClipPlane = 400.0f;
  int PixelWidth = 1280;
  int PixelHeight = 720;

  float Aspect() const;
  // Left-handed perspective (camera space looks along +Z), clip depth -1..1.
  glm::mat4 Projection() const;
};

// camera-to-world: the camera's world position and rotation (scale is ignored).
glm::mat4 CameraToWorld(glm::vec3 position, const glm::quat& rotation);
// The ray from the camera through a screen point (pixels, origin bottom-left; z is ignored). The
// ray starts on the near plane.
Ray ScreenPointToRay(const CameraLens& lens, const glm::mat4& cameraToWorld, glm::vec3 screenPoint);
// x, y in viewport units (0..1, origin bottom-left); z the depth along the camera's forward axis
// in world units, negative behind the camera (where the division mirrors x and y about the centre).
glm::vec3 WorldToViewportPoint(const CameraLens& lens, const glm::mat4& worldToCamera, glm::vec3 world);

class Camera : public Component {
public:
  CameraLens Lens;
  // Several cameras: the highest depth is drawn last, on top. Only the highest one draws today.
  int Depth = 0;

  float FieldOfView() const { return Lens.FieldOfView; }
  void SetFieldOfView(float degrees) { Lens.FieldOfView = degrees; }
  int PixelWidth() const { return Lens.PixelWidth; }
  int PixelHeight() const { return Lens.PixelHeight; }
  void SetPixelSize(int width, int height);

  Ray ScreenPointToRay(glm::vec3 screenPoint) const;
  glm::vec3 WorldToViewportPoint(glm::vec3 world) const;
  glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
  glm::vec3 ViewportToScreenPoint(glm::vec3 viewport) const;

  // Takes the screen's size from the Device, when there is one.
  void Awake() override;

  glm::mat4 CameraToWorldMatrix() const;
  glm::mat4 WorldToCameraMatrix() const;

  // A turn and a shift in the camera's own axes that only the picture sees (a kick, a shake):
  // the aim ray and every projection above keep to the transform, so the game plays the same
  // whatever the picture does.
  glm::quat RenderTurn{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 RenderShift{0.0f};
  // What the renderer draws from: the transform with the turn and the shift on top.
  glm::mat4 RenderCameraToWorldMatrix() const;
  glm::mat4 ProjectionMatrix() const { return Lens.Projection(); }
};

}  // namespace engine
