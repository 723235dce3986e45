// The shipped cars and drivers on screen (needs a display): each car is drawn from its model in
// the paint the garage gives it, and the pictures can be kept for a look
// (AIRTIME_SCREENSHOT_DIR).
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "gameplay/vehicles/CarParts.h"
#include "gameplay/vehicles/VehicleSceneTest.h"
#include "platform/app/DesktopHost.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/GltfModel.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/MeshRenderer.h"
#include "platform/vehicle/CarController.h"
#include "support/DisplayTests.h"
#include "support/TempDir.h"

namespace {

class VehicleModelsLookTest : public VehicleSceneTest {
 protected:
  void SetUp() override {
    if (!DisplayTestsWanted()) GTEST_SKIP() << "set AIRTIME_DISPLAY_TESTS=1 with a DISPLAY to open a window";
    unsetenv("SDL_VIDEODRIVER");
    VehicleSceneTest::SetUp();
    std::string error;
    ASSERT_TRUE(DesktopHost::Open(640, 360, "Airtime model test", error)) << error;
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
    GameObject* cam = GameObject::Create("Camera");
    camera = cam->AddComponent<Camera>();
  }
  void TearDown() override {
    if (!DisplayTestsWanted()) return;
    VehicleSceneTest::TearDown();
    DesktopHost::Close();
    Screen::SetSize(1920, 1080);
  }
  void Keep(const std::vector<unsigned char>& rgba, const std::string& name) {
    const char* out = std::getenv("AIRTIME_SCREENSHOT_DIR");
    if (!out || !*out) return;
    std::string error;
    ImageConversion::WritePNG(std::string(out) + "/" + name, rgba, kWidth, kHeight, error);
  }

  static constexpr int kWidth = 480, kHeight = 270;
  Camera* camera = nullptr;
};

TEST_F(VehicleModelsLookTest, EveryCarIsDrawnFromItsModelInTheGaragesPaint) {
  const glm::vec4 green(0.1f, 0.85f, 0.2f, 1);
  for (const auto& item : data->GetCarData().itemDatas) {
    SCOPED_TRACE("car " + std::to_string(item.id));
    GameObject* car = BuildCatalogCar(item.id);
    car->transform().SetPosition({0, 0.02f, 0});
    Frames(30);  // settled on its wheels
    GameObject* look = car->transform().Find("Model") ? car->transform().Find("Model")->gameObject() : nullptr;
    ASSERT_TRUE(look);
    MeshRenderer* body = FindModelPart(look->transform(), "Body")->GetComponent<MeshRenderer>();
    glm::vec3 lo = body->mesh->boundsMin(), hi = body->mesh->boundsMax();
    std::vector<unsigned char> rgba;
    std::string error;
    // From the side and the back right, for a look.
    camera->transform().SetPosition({-6.5f, 1.2f, 0});
    camera->transform().LookAt({0, 0.7f, 0});
    ASSERT_TRUE(DesktopHost::CaptureCamera(camera, kWidth, kHeight, rgba, error)) << error;
    Keep(rgba, "car_" + std::to_string(item.id) + "_side.png");
    camera->transform().SetPosition({3.9f, 1.9f, -4.6f});
    camera->transform().LookAt({0, 0.7f, 0});
    ASSERT_TRUE(DesktopHost::CaptureCamera(camera, kWidth, kHeight, rgba, error)) << error;
    Keep(rgba, "car_" + std::to_string(item.id) + "_rear.png");
    // Three quarters from the front left, a little above.
    camera->transform().SetPosition({-3.9f, 1.9f, 4.6f});
    camera->transform().LookAt({0, 0.7f, 0});
    ASSERT_TRUE(DesktopHost::CaptureCamera(camera, kWidth, kHeight, rgba, error)) << error;
    Keep(rgba, "car_" + std::to_string(item.id) + ".png");

    car->GetComponent<CarColorController>()->SetCarColor(green);
    ASSERT_TRUE(DesktopHost::CaptureCamera(camera, kWidth, kHeight, rgba, error)) << error;
    // The door: half way along the car, a little above the body's middle height, on the near side.
    glm::vec3 door = body->transform().TransformPoint({lo.x, lo.y + (hi.y - lo.y) * 0.55f, (lo.z + hi.z) / 2});
    glm::vec3 screen = camera->WorldToScreenPoint(door);
    int x = static_cast<int>(screen.x / Screen::width() * kWidth), y = kHeight - 1 - static_cast<int>(screen.y / Screen::height() * kHeight);
    ASSERT_TRUE(x > 0 && x < kWidth && y > 0 && y < kHeight);
    // A few pixels in from the outline, towards the car's middle.
    const unsigned char* p = &rgba[(std::size_t(y) * kWidth + std::size_t(x + 6)) * 4];
    EXPECT_GT(p[1], p[0] + 30) << "green paint on the door";
    EXPECT_GT(p[1], p[2] + 30) << "green paint on the door";
    GameObject::Destroy(car);
    Frames(1);
  }
}

TEST_F(VehicleModelsLookTest, DriversStandAsFigures) {
  for (const auto& item : data->GetCharData().itemDatas) {
    SCOPED_TRACE("driver " + std::to_string(item.id));
    GameObject* driver = BuildCatalogCharacter(item.id);
    Frames(5);
    camera->transform().SetPosition({1.2f, 1.4f, 3.2f});
    camera->transform().LookAt({0, 1, 0});
    std::vector<unsigned char> rgba;
    std::string error;
    ASSERT_TRUE(DesktopHost::CaptureCamera(camera, kWidth, kHeight, rgba, error)) << error;
    Keep(rgba, "char_" + std::to_string(item.id) + ".png");
    // The head shows above the shoulders: a pixel at the head's middle is not the sky.
    glm::vec3 head = FindModelPart(driver->transform(), "Head")->transform().TransformPoint({0, 0.12f, 0.05f});
    glm::vec3 screen = camera->WorldToScreenPoint(head);
    int x = static_cast<int>(screen.x / Screen::width() * kWidth), y = kHeight - 1 - static_cast<int>(screen.y / Screen::height() * kHeight);
    ASSERT_TRUE(x > 0 && x < kWidth && y > 60 && y < kHeight);
    const unsigned char* p = &rgba[(std::size_t(y) * kWidth + std::size_t(x)) * 4];
    const unsigned char* sky = &rgba[(std::size_t(y - 60) * kWidth + std::size_t(x)) * 4];
    EXPECT_GT(std::abs(p[0] - sky[0]) + std::abs(p[1] - sky[1]) + std::abs(p[2] - sky[2]), 40) << "the head is drawn";
    GameObject::Destroy(driver);
    Frames(1);
  }
}

}  // namespace
