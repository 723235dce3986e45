// Camera maths without a window: projection to pixels, rays through pixels, and which camera
// is the main one.
#include <cmath>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "support/EngineTest.h"

namespace {

// Checks the camera's projection on a screen fixed at 1920x1080, so expected pixels can be written
// out: the centre is (960, 540) and y grows upwards. MakeCamera puts a Camera on a new GameObject,
// which looks along +Z until it is turned. The tests go from world to pixel, from pixel to ray and
// back, and then to capturing and the choice of the main camera. The screen size is static state,
// so TearDown sets it again for whichever test runs next.
class CameraTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetSize(1920, 1080);
  }
  void TearDown() override {
    EngineTest::TearDown();
    Screen::SetSize(1920, 1080);
  }

  static Camera* MakeCamera(glm::vec3 position, std::string name = "Camera") {
    GameObject* go = GameObject::Create(std::move(name));
    go->transform().SetPosition(position);
    return go->AddComponent<Camera>();
  }
};

// Each axis is checked on its own so a failure names it. For screen points one tolerance covers
// both pixels (x, y) and world distance (z).
void ExpectNear(glm::vec3 a, glm::vec3 b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(CameraTest, UnrotatedCameraBehindTheOriginSeesItAtTheCentre) {
  Camera* cam = MakeCamera({0, 0, -10});
  // The z of a screen point is the distance in front of the camera in world units, here 0 - (-10)
  // = 10, not a depth buffer value.
  ExpectNear(cam->WorldToScreenPoint({0, 0, 0}), {960, 540, 10}, 1e-3f);
  // Right is +X and up is +Y on the screen as in the world.
  glm::vec3 right = cam->WorldToScreenPoint({1, 0, 0});
  glm::vec3 up = cam->WorldToScreenPoint({0, 1, 0});
  EXPECT_GT(right.x, 960);
  EXPECT_NEAR(right.y, 540, 1e-3);
  EXPECT_GT(up.y, 540);
  EXPECT_NEAR(up.x, 960, 1e-3);
  // Behind the camera the distance is negative.
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -20}).z, 0);
}

TEST_F(CameraTest, FieldOfViewIsVerticalAndReachesTheScreenEdges) {
  Camera* cam = MakeCamera({0, 0, -10});
  cam->fieldOfView = 60;
  // Half of the 60 degree view at distance 10 is 10 * tan(30) = 5.77, so a point that high lands
  // on the top edge. Times the aspect of 1.78 it gives 10.26, the right edge.
  float half = 10 * std::tan(glm::radians(30.0f));
  EXPECT_NEAR(cam->WorldToScreenPoint({0, half, 0}).y, 1080, 0.05);
  EXPECT_NEAR(cam->WorldToScreenPoint({0, -half, 0}).y, 0, 0.05);
  EXPECT_NEAR(cam->WorldToScreenPoint({half * cam->aspect(), 0, 0}).x, 1920, 0.05);
  EXPECT_FLOAT_EQ(cam->aspect(), 1920.0f / 1080.0f);
}

TEST_F(CameraTest, ProjectionMapsNearAndFarToTheDepthRange) {
  Camera* cam = MakeCamera({0, 0, 0});
  cam->nearClipPlane = 0.5f;
  cam->farClipPlane = 200;
  auto ndcZ = [&](float z) {
    glm::vec4 clip = cam->ProjectionMatrix() * cam->ViewMatrix() * glm::vec4(0, 0, z, 1);
    // Dividing by w gives normalised depth, which runs from -1 to 1 as in OpenGL. The camera sits
    // unrotated at the origin, so z is also the distance from it.
    return clip.z / clip.w;
  };
  EXPECT_NEAR(ndcZ(0.5f), -1, 1e-4);
  EXPECT_NEAR(ndcZ(200), 1, 1e-4);
}

TEST_F(CameraTest, RotatedCameraSeesWhatItLooksAt) {
  Camera* cam = MakeCamera({5, 3, -8});
  glm::vec3 target(1, 2, 3);
  cam->transform().LookAt(target);
  // Depth equals the straight distance only because the target lies exactly on the view axis:
  // sqrt(16 + 1 + 121) = 11.75.
  ExpectNear(cam->WorldToScreenPoint(target), {960, 540, glm::distance(target, glm::vec3(5, 3, -8))}, 1e-2f);
}

TEST_F(CameraTest, RayThroughTheCentreIsForwardFromTheNearPlane) {
  Camera* cam = MakeCamera({2, 1, -4});
  cam->transform().SetEulerAngles({20, 35, 0});
  Ray ray = cam->ScreenPointToRay({960, 540});
  ExpectNear(ray.direction, cam->transform().forward(), 1e-5f);
  ExpectNear(ray.origin, cam->transform().position() + cam->transform().forward() * cam->nearClipPlane, 1e-5f);
}

TEST_F(CameraTest, ScreenPointToRayAndBackLandOnTheSamePixel) {
  Camera* cam = MakeCamera({-3, 4, -12});
  cam->transform().SetEulerAngles({15, -25, 5});
  const glm::vec2 pixels[] = {{0, 0}, {1920, 1080}, {100, 900}, {1500, 200}, {960, 1}};
  for (glm::vec2 p : pixels)
    for (float distance : {1.0f, 7.5f, 300.0f}) {
      Ray ray = cam->ScreenPointToRay(p);
      EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5);
      // Ray distances count from the near plane, where the ray starts, so even the point at 1 lies
      // beyond nearClipPlane.
      glm::vec3 screen = cam->WorldToScreenPoint(ray.GetPoint(distance));
      EXPECT_NEAR(screen.x, p.x, 0.05) << p.x << "," << p.y << " at " << distance;
      EXPECT_NEAR(screen.y, p.y, 0.05) << p.x << "," << p.y << " at " << distance;
      EXPECT_GT(screen.z, cam->nearClipPlane);
    }
}

TEST_F(CameraTest, CaptureSizeDrivesTheAspectWhileCapturing) {
  Camera* cam = MakeCamera({0, 0, -10});
  Camera* other = MakeCamera({0, 0, -5});
  Camera::BeginCapture(cam, 400, 400);
  EXPECT_EQ(Camera::current(), cam);
  EXPECT_FLOAT_EQ(cam->aspect(), 1);
  // The capture size applies to the captured camera alone; the other one keeps the screen's
  // aspect.
  EXPECT_FLOAT_EQ(other->aspect(), 1920.0f / 1080.0f);
  ExpectNear(cam->WorldToScreenPoint({0, 0, 0}), {200, 200, 10}, 1e-3f);
  Camera::EndCapture();
  EXPECT_FLOAT_EQ(cam->aspect(), 1920.0f / 1080.0f);
}

TEST_F(CameraTest, MainIsTheTaggedCameraThenTheDeepestEnabledOne) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* low = MakeCamera({0, 0, 0}, "low");
  Camera* high = MakeCamera({0, 0, 0}, "high");
  high->depth = 5;
  EXPECT_EQ(Camera::main(), high);
  EXPECT_EQ(Camera::current(), high);

  low->gameObject()->SetTag("MainCamera");
  // The tag wins over depth: high still has depth 5.
  EXPECT_EQ(Camera::main(), low);

  // A disabled camera is passed over even with the tag, and so is one on an inactive object, which
  // leaves no main camera at all.
  low->SetEnabled(false);
  EXPECT_EQ(Camera::main(), high);
  high->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);

  low->SetEnabled(true);
  EXPECT_EQ(Camera::main(), low);
  GameObject::Destroy(low->gameObject());
  EXPECT_EQ(Camera::main(), nullptr);  // gone at once for every later check
  Frames(1);
  // The list is empty although high was only made inactive, not destroyed.
  EXPECT_TRUE(Camera::allCameras().empty());
}

}  // namespace
