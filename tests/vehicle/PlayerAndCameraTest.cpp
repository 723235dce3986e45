/*
 * Covers the cameras, the walking driver and the change between walking and driving. Virtual
 * cameras only propose a view; the CameraBrain on the main camera object picks one by priority and
 * moves its own transform there, by cut or by blend, so the tests read the result from the brain.
 * A change of priority, enabled state or driver shows after the next frame. The last tests tap a
 * key to move the driver in and out of a car, which also swaps the active camera.
 */
#include <cmath>

#include "platform/camera/CameraBrain.h"
#include "platform/camera/CarChaseCamera.h"
#include "platform/camera/FinishCamera.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/camera/StateDrivenCamera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/StuntCarBuilder.h"
#include "platform/vehicle/ThirdPersonCharacter.h"
#include "platform/vehicle/VehicleEnterExit.h"
#include "support/EngineTest.h"
#include "support/KeyTap.h"

namespace {

class RigTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Cleared before and after each test, because key state is global and a held key would carry
    // over.
    Input::Reset();
    GameObject* ground = GameObject::Create("ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
  }
  void TearDown() override {
    Input::Reset();
    EngineTest::TearDown();
  }
  static void Tap(KeyCode key) { TapKey(key, kFrame); }
  // Makes a camera that follows nothing, so its view is exactly the given position.
  static VirtualCamera* Fixed(const char* name, glm::vec3 at, int priority) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(at);
    auto* cam = go->AddComponent<VirtualCamera>();
    cam->SetPriority(priority);
    return cam;
  }
  static CameraBrain* Brain() {
    GameObject* go = GameObject::Create("Main Camera");
    go->AddComponent<Camera>();
    return go->AddComponent<CameraBrain>();
  }
};

TEST_F(RigTest, BrainShowsTheHighestPriorityCameraAndCutsAtOnce) {
  CameraBrain* brain = Brain();
  // The length of 2 has no effect on a cut, as the check for the same frame below confirms.
  brain->SetDefaultBlend(CameraBlendStyle::Cut, 2);
  VirtualCamera* low = Fixed("low", {0, 5, 0}, 5);
  VirtualCamera* high = Fixed("high", {10, 5, 0}, 20);
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), high);
  EXPECT_NEAR(brain->transform().position().x, 10, 1e-4f);
  // A disabled camera drops out of the choice whatever its priority, so the one with 5 takes over
  // from the one with 20.
  high->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), low);
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_NEAR(brain->transform().position().x, 0, 1e-4f) << "a cut lands on the new view in the same frame";
}

TEST_F(RigTest, EasedBlendMovesSlowlyFirstAndEndsOnTheNewCamera) {
  CameraBrain* brain = Brain();
  brain->SetDefaultBlend(CameraBlendStyle::EaseInOut, 1);
  Fixed("a", {0, 5, 0}, 10);
  // Lets the first camera become the current view, so there is something to blend from when b
  // appears.
  Frames(2);
  VirtualCamera* b = Fixed("b", {10, 5, 0}, 30);
  Seconds(0.25f);
  float x = brain->transform().position().x;
  EXPECT_TRUE(brain->IsBlending());
  EXPECT_GT(x, 0.5f);
  // At a quarter of the time a linear blend would stand at 2.5 m; a smoothstep curve, for example,
  // gives about 1.56 m, well inside the limits.
  EXPECT_LT(x, 2.4f) << "eased: well short of the linear 2.5 m at a quarter of the time";
  Seconds(1);
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_EQ(brain->ActiveVirtualCamera(), b);
  EXPECT_NEAR(brain->transform().position().x, 10, 1e-3f);
}

TEST_F(RigTest, ChaseCameraSitsBehindTheCarAndSnapsBackAfterATransport) {
  CameraBrain* brain = Brain();
  GameObject* car = StuntCarBuilder::Build();
  auto* controller = car->GetComponent<CarController>();
  controller->externalInput = true;
  auto* chase = GameObject::Create("vehicle camera")->AddComponent<CarChaseCamera>();
  chase->SetCar(controller);
  Seconds(0.5f);
  glm::vec3 cam = brain->transform().position();
  EXPECT_LT(cam.z, car->transform().position().z - 4) << "behind the car (it faces +z)";
  EXPECT_GT(cam.y, 1.5f);
  glm::vec3 toCar = glm::normalize(car->transform().position() - cam);
  EXPECT_GT(glm::dot(brain->transform().forward(), toCar), 0.95f) << "looks at the car";

  // Turning -90 degrees about y points the nose to -x, so behind the car is now +x: more than 104
  // for a car at 100. A single frame is allowed, too short for an ordinary smooth follow over such
  // a distance.
  controller->Transport({100, 0.2f, 100}, glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0)));
  Frames(1);
  cam = brain->transform().position();
  EXPECT_GT(cam.x, 104) << "snapped behind the car, which now faces -x";
  EXPECT_NEAR(cam.z, 100, 0.5f);

  chase->SetColorFringe(true);
  // Read before the next frame so that the widening can be measured against it.
  float fov = chase->fieldOfView();
  Frames(1);
  EXPECT_GT(chase->fieldOfView(), fov + 5) << "the boost widens the lens";
}

TEST_F(RigTest, FinishCameraKeepsItsTargetFramed) {
  CameraBrain* brain = Brain();
  GameObject* target = GameObject::Create("target");
  target->transform().SetPosition({5, 0, 5});
  // The camera starts 15 m from the target on the ground plane, (5, -10) against (5, 5), and with
  // no offset in x. Any x offset found later must come from circling.
  FinishCamera::Spawn({5, 4, -10}, &target->transform());
  Seconds(2);
  glm::vec3 cam = brain->transform().position();
  // The aim point lies 0.8 above the target's origin; a dot product of 0.999 allows an error of
  // about 2.6 degrees.
  glm::vec3 toTarget = glm::normalize(target->transform().position() + glm::vec3(0, 0.8f, 0) - cam);
  EXPECT_GT(glm::dot(brain->transform().forward(), toTarget), 0.999f);
  float flat = glm::length(glm::vec2(cam.x - 5, cam.z - 5));
  EXPECT_NEAR(flat, 15, 0.1f) << "circles at its distance";
  EXPECT_GT(std::abs(cam.x - 5), 1) << "and moves round the target";
}

TEST_F(RigTest, StateDrivenCameraEnablesOnlyTheNamedState) {
  GameObject* rig = GameObject::Create("rig");
  // The child's name doubles as the state name that SetState and CameraFor look up.
  for (const char* name : {"Default", "Car", "Wheel"}) {
    GameObject* child = GameObject::Create(name, &rig->transform());
    child->AddComponent<VirtualCamera>();
  }
  auto* sdc = rig->AddComponent<StateDrivenCamera>();
  EXPECT_TRUE(sdc->SetState("Car"));
  EXPECT_TRUE(sdc->CameraFor("Car")->enabled());
  EXPECT_FALSE(sdc->CameraFor("Default")->enabled());
  // An unknown name is refused and the current state stays as it was.
  EXPECT_FALSE(sdc->SetState("Nowhere"));
  EXPECT_EQ(sdc->state(), "Car");
}

TEST_F(RigTest, DriverWalksWhereTheViewLooks) {
  GameObject* driver = CharacterBuilder::Build();
  driver->transform().SetPosition({0, 0.05f, 0});
  auto* walker = driver->GetComponent<ThirdPersonCharacter>();
  walker->externalInput = true;
  Seconds(0.5f);
  EXPECT_TRUE(walker->isGrounded());
  // Input {0, 1} moves the driver along +z and {1, 0} along +x. The drift in x is checked before
  // the sideways walk, which changes it on purpose.
  walker->SetMoveInput({0, 1});
  Seconds(2);
  EXPECT_GT(driver->transform().position().z, 4) << "walks forward";
  EXPECT_NEAR(driver->transform().position().x, 0, 0.2f);
  EXPECT_GT(driver->transform().up().y, 0.999f) << "never tips over";
  walker->SetMoveInput({1, 0});
  Seconds(1.5f);
  EXPECT_GT(driver->transform().position().x, 2) << "sideways to the right";
  EXPECT_GT(driver->transform().forward().x, 0.9f) << "turned to face its way";
}

TEST_F(RigTest, EKeyGetsTheDriverIntoANearbyCarAndOutAgain) {
  CameraBrain* brain = Brain();
  brain->SetDefaultBlend(CameraBlendStyle::Cut, 0);
  GameObject* car = StuntCarBuilder::Build();
  car->transform().SetPosition({0, 0.1f, 0});
  auto* controller = car->GetComponent<CarController>();
  // Control starts off, so finding it on later proves that getting in switched it on.
  controller->SetCanControl(false);
  GameObject* driver = CharacterBuilder::Build();
  driver->transform().SetPosition({-2.5f, 0.05f, 0});
  auto* kit = driver->GetComponent<VehicleEnterExit>();
  auto* walkCam = GameObject::Create("player camera")->AddComponent<FreeLookCamera>();
  walkCam->SetFollow(&driver->transform());
  auto* carCam = GameObject::Create("vehicle camera")->AddComponent<CarChaseCamera>();
  // The kit is handed both cameras and swaps them on entry and exit; the brain then follows that
  // choice.
  kit->playerCamera = walkCam;
  kit->vehicleCamera = carCam;
  CarController* entered = nullptr;
  kit->onEnter.Add([&](CarController* c) { entered = c; });
  Seconds(0.5f);

  Tap(KeyCode::E);
  ASSERT_TRUE(kit->isDriving());
  EXPECT_EQ(entered, controller);
  EXPECT_FALSE(driver->activeSelf()) << "the driver rides out of sight";
  EXPECT_TRUE(controller->canControl());
  // Device input has to be in charge now, otherwise the keys would not drive the car.
  EXPECT_FALSE(controller->externalInput);
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), carCam);

  // The driver object is inactive at this point, yet the key must still be noticed, or there would
  // be no way out of the car.
  Tap(KeyCode::E);
  EXPECT_FALSE(kit->isDriving());
  EXPECT_TRUE(driver->activeSelf());
  EXPECT_FALSE(controller->canControl()) << "a car without a driver holds still";
  // The driver reappears beside the car, not at the place where he got in, should the car have
  // moved.
  EXPECT_LT(glm::distance(driver->transform().position(), car->transform().position()), 3);
  Frames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), walkCam);
}

TEST_F(RigTest, EKeyFarFromEveryCarDoesNothing) {
  StuntCarBuilder::Build()->transform().SetPosition({0, 0.1f, 0});
  GameObject* driver = CharacterBuilder::Build();
  // 20 m from the car, against 2.5 m in the test above where the key works.
  driver->transform().SetPosition({-20, 0.05f, 0});
  Seconds(0.2f);
  Tap(KeyCode::E);
  EXPECT_FALSE(driver->GetComponent<VehicleEnterExit>()->isDriving());
  EXPECT_TRUE(driver->activeSelf());
}

}  // namespace
