// The drawn wheels never lag behind what they are drawn from: steering, the car moving, a visual
// moved by hand or replaced, frames with and without a physics step.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/StuntCarBuilder.h"
#include "platform/vehicle/WheelCollider.h"
#include "support/EngineTest.h"

namespace {

class WheelPoseTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameObject* ground = GameObject::Create("ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
    car = StuntCarBuilder::Build()->GetComponent<CarController>();
    car->externalInput = true;
    Seconds(1);  // at rest on the springs
  }

  // Each visual stands where its wheel is drawn, and a steered wheel's axle is turned from the
  // car's by its steering angle.
  void ExpectPosed(const char* what) {
    ASSERT_FALSE(car->wheels().empty()) << what;
    for (WheelCollider* w : car->wheels()) {
      glm::vec3 p;
      glm::quat r;
      w->GetWorldPose(p, r);
      GameObject* v = w->visual.get();
      ASSERT_NE(v, nullptr) << what;
      EXPECT_LT(glm::length(v->transform().position() - p), 1e-4f) << what;
      EXPECT_GT(std::abs(glm::dot(v->transform().rotation(), r)), 1 - 1e-5f) << what;
      glm::vec3 axle = r * glm::vec3(1, 0, 0);
      float turned = glm::degrees(std::acos(std::clamp(std::abs(glm::dot(axle, car->transform().right())), 0.0f, 1.0f)));
      EXPECT_NEAR(turned, std::abs(w->steerAngle()), 0.5f) << what;
    }
  }

  CarController* car = nullptr;
};

TEST_F(WheelPoseTest, TheDrawnWheelsNeverLagBehindWhatTheyAreDrawnFrom) {
  ExpectPosed("at rest");
  Frames(7);  // frames with and without a physics step
  ExpectPosed("still at rest");

  car->SetSteerInput(1);
  for (int i = 0; i < 6; ++i) {
    Frames(1);
    ExpectPosed("steering while standing");
  }
  EXPECT_GT(std::abs(car->wheels().front()->steerAngle()) + std::abs(car->wheels().back()->steerAngle()), 10);

  // Moved by hand: put back where the wheel is on the next frame, also on frames without a
  // physics step, when nothing else has changed.
  for (int i = 0; i < 6; ++i) {
    GameObject* visual = car->wheels().front()->visual.get();
    visual->transform().SetPosition(visual->transform().position() + glm::vec3(0, 3, 0));
    Frames(1);
    ExpectPosed("a visual moved by hand");
  }

  // New visuals: posed at once, without waiting for the car to move.
  car->ChangeWheels([] { return GameObject::Create("fresh wheel"); }, car->wheels().front()->radius);
  Frames(1);
  ExpectPosed("new visuals");

  car->SetSteerInput(0);
  car->SetThrottleInput(1);
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    ExpectPosed("driving off");
  }
  car->Transport({10, 1, 10}, glm::quat(glm::radians(glm::vec3(0, 90, 0))));
  ExpectPosed("transported");
  Frames(2);
  ExpectPosed("after the transport");
}

}  // namespace
