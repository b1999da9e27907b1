#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"

namespace {

TEST(CameraTest, ScreenCentreRayRunsAlongTheViewAndCornersSpreadByTheFieldOfView) {
  engine::CameraLens lens;
  lens.FieldOfView = 90.0f;  // tan(45) = 1: the top edge is one unit up per unit forward
  lens.PixelWidth = 200;
  lens.PixelHeight = 100;
  const glm::mat4 pose = engine::CameraToWorld({1, 2, 3}, glm::quat(1, 0, 0, 0));

  const engine::Ray centre = engine::ScreenPointToRay(lens, pose, {100, 50, 0});
  EXPECT_NEAR(centre.Direction.x, 0.0f, 1e-5f);
  EXPECT_NEAR(centre.Direction.y, 0.0f, 1e-5f);
  EXPECT_NEAR(centre.Direction.z, 1.0f, 1e-5f);
  EXPECT_NEAR(centre.Origin.z, 3.0f + lens.NearClipPlane, 1e-5f);  // starts on the near plane

  // Top-right corner (origin bottom-left): x = aspect (2), y = 1 per unit of depth.
  const engine::Ray corner = engine::ScreenPointToRay(lens, pose, {200, 100, 0});
  EXPECT_NEAR(corner.Direction.x / corner.Direction.z, 2.0f, 1e-4f);
  EXPECT_NEAR(corner.Direction.y / corner.Direction.z, 1.0f, 1e-4f);
}

TEST(CameraTest, TurnedCameraAimsWhereItsTransformFaces) {
  engine::ManualClock clock;
  engine::Engine engine(clock);
  engine::GameObject* o = engine.CreateObject("Eye");
  o->GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});  // yaw right: forward becomes +X
  engine::Camera* cam = o->AddComponent<engine::Camera>();
  cam->SetPixelSize(640, 480);
  const engine::Ray ray = cam->ScreenPointToRay({320, 240, 0});
  EXPECT_NEAR(ray.Direction.x, 1.0f, 1e-4f);
  EXPECT_NEAR(ray.Direction.z, 0.0f, 1e-4f);
}

struct ViewportCase {
  glm::vec3 World;
  glm::vec3 Expected;  // x, y in viewport units, z the depth along the view
};

class WorldToViewportTest : public ::testing::TestWithParam<ViewportCase> {};

TEST_P(WorldToViewportTest, ProjectsAsTheHudMarkerExpects) {
  engine::CameraLens lens;
  lens.FieldOfView = 90.0f;
  lens.PixelWidth = 100;
  lens.PixelHeight = 100;
  const glm::mat4 worldToCamera = glm::inverse(engine::CameraToWorld({0, 0, 0}, glm::quat(1, 0, 0, 0)));
  const glm::vec3 v = engine::WorldToViewportPoint(lens, worldToCamera, GetParam().World);
  EXPECT_NEAR(v.x, GetParam().Expected.x, 1e-4f);
  EXPECT_NEAR(v.y, GetParam().Expected.y, 1e-4f);
  EXPECT_NEAR(v.z, GetParam().Expected.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Points, WorldToViewportTest,
                         ::testing::Values(ViewportCase{{0, 0, 5}, {0.5f, 0.5f, 5}},              // straight ahead
                                           ViewportCase{{5, 5, 5}, {1.0f, 1.0f, 5}},              // top-right edge
                                           ViewportCase{{-2.5f, 0, 5}, {0.25f, 0.5f, 5}},         // left half-way
                                           ViewportCase{{2.5f, 2.5f, -5}, {0.25f, 0.25f, -5}}));  // behind: mirrored

}  // namespace
