/*
 * Drives a complete car through the physics simulation and checks its behaviour by broad limits
 * rather than exact figures. The fixture lays a large flat ground, builds the car, puts it under
 * external input and lets it settle; the tests then set inputs, run frames or seconds, and read
 * speed, position and wheel contact. Inputs stay as set until changed, so a throttle from one step
 * still acts in the next. Speeds are in km/h, distances in metres, and the car faces +z unless a
 * test turns it.
 */
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/StuntCarBuilder.h"
#include "platform/vehicle/WheelCollider.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "support/EngineTest.h"

namespace {

class CarTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameObject* ground = GameObject::Create("ground");
    // The box is 1 m high and centred at -0.5, which puts its top at y = 0, the height the resting
    // car is measured against.
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({4000, 1, 4000});
    car = StuntCarBuilder::Build();
    // Starting at z = -1500 on ground that reaches z = 2000 leaves 3500 m of straight run for the
    // top speed tests.
    car->transform().SetPosition({0, 0.3f, -1500});
    controller = car->GetComponent<CarController>();
    controller->externalInput = true;
    Seconds(1);  // settle on the springs
  }

  // Holds the throttle until the car reaches `kmh` (or the limit runs out).
  bool DriveUpTo(float kmh, float limitSeconds = 20) {
    // The throttle is still at full when this returns, so a test that wants to coast, brake or
    // stand still has to release it.
    controller->SetThrottleInput(1);
    // The limit is counted in frames at 60 per second: 20 seconds become 1200 frames.
    bool ok = FramesUntil([&] { return controller->speed() >= kmh; }, static_cast<int>(limitSeconds * 60));
    return ok;
  }

  GameObject* car = nullptr;
  CarController* controller = nullptr;
};

TEST_F(CarTest, RestsOnItsWheels) {
  EXPECT_TRUE(controller->allWheelsGrounded());
  EXPECT_LT(controller->speed(), 0.5f);
  EXPECT_NEAR(car->transform().position().y, 0, 0.08f) << "the origin sits on the ground at rest";
  EXPECT_GT(car->transform().up().y, 0.999f);
}

TEST_F(CarTest, AcceleratesHardAndSettlesNearTopSpeed) {
  controller->SetThrottleInput(1);
  Seconds(4.5f);
  EXPECT_GT(controller->speed(), 100) << "0-100 km/h in under 4.5 s";
  Seconds(20);
  EXPECT_GT(controller->speed(), controller->maxSpeed * 0.92f);
  EXPECT_LT(controller->speed(), controller->maxSpeed + 3);
  EXPECT_GT(controller->forwardSpeed(), 0);
  EXPECT_TRUE(controller->allWheelsGrounded()) << "stable at speed";
  EXPECT_NEAR(car->transform().position().x, 0, 1.0f) << "runs straight";
  EXPECT_GT(car->transform().up().y, 0.99f);
}

TEST_F(CarTest, SteersRightWithPositiveInputAndStaysUpright) {
  ASSERT_TRUE(DriveUpTo(70));
  controller->SetThrottleInput(0.4f);
  controller->SetSteerInput(1);
  float minUp = 1;
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    // The lowest value over all 90 frames is kept, so a brief tip that rights itself still counts.
    // 0.9 corresponds to a lean of about 26 degrees.
    minUp = std::min(minUp, car->transform().up().y);
  }
  glm::vec3 f = car->transform().forward();
  EXPECT_GT(f.x, 0.5f) << "heading swung to the right (+x)";
  EXPECT_GT(minUp, 0.9f) << "no roll-over in a full-lock turn at 70 km/h";
  EXPECT_GT(car->transform().position().x, 1);
}

TEST_F(CarTest, BrakesToAStandstillQuickly) {
  ASSERT_TRUE(DriveUpTo(100));
  glm::vec3 start = car->transform().position();
  controller->SetThrottleInput(0);
  controller->SetBrakeInput(1);
  ASSERT_TRUE(FramesUntil([&] { return controller->speed() < 1; }, 600));
  float distance = glm::distance(start, car->transform().position());
  // 100 km/h is 27.8 m/s. Stopping evenly in 60 m takes about 6.4 m/s², in 15 m about 25.7 m/s²,
  // so the two limits bracket the braking force.
  EXPECT_LT(distance, 60) << "100-0 km/h";
  EXPECT_GT(distance, 15) << "brakes are strong, not instant";
  EXPECT_GT(car->transform().up().y, 0.98f);
}

TEST_F(CarTest, ReversesWhenBrakingAtStandstill) {
  // At rest the brake input acts as reverse. forwardSpeed turns negative while speed stays a
  // positive magnitude, which is why the two checks differ in sign.
  controller->SetBrakeInput(1);
  Seconds(3);
  EXPECT_LT(controller->forwardSpeed(), -3);
  EXPECT_LT(controller->speed(), controller->reverseSpeed + 2);
}

TEST_F(CarTest, HandbrakeAtSpeedMakesItDrift) {
  ASSERT_TRUE(DriveUpTo(90));
  controller->SetSteerInput(1);
  controller->SetHandbrakeInput(1);
  bool drifted = false;
  float maxAngle = 0;
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    // Sampled on each frame, because the slide may be over by the time the loop ends.
    drifted |= controller->isDrifting();
    maxAngle = std::max(maxAngle, std::abs(controller->driftAngle()));
  }
  EXPECT_TRUE(drifted);
  EXPECT_GT(maxAngle, 0.2f);
}

TEST_F(CarTest, ControlOffIgnoresInputsAndEngineOffDoesNotDrive) {
  controller->SetCanControl(false);
  // The throttle is set once, while control is off, and not sent again. The last check therefore
  // also shows that the value outlives both the lost control and the stopped engine.
  controller->SetThrottleInput(1);
  Seconds(2);
  EXPECT_LT(controller->speed(), 1);
  controller->SetCanControl(true);
  controller->KillEngine();
  Seconds(2);
  EXPECT_LT(controller->speed(), 1);
  controller->StartEngine();
  Seconds(2);
  EXPECT_GT(controller->speed(), 30);
}

TEST_F(CarTest, TransportPlacesTheCarAtRestAndTellsListeners) {
  ASSERT_TRUE(DriveUpTo(80));
  int told = 0;
  controller->onTransported.Add([&] { ++told; });
  // A turn of +90 degrees about y swings the nose from +z to +x, hence the check on forward().x
  // below.
  glm::quat facing = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  controller->Transport({50, 1, 50}, facing);
  auto* rb = car->GetComponent<Rigidbody>();
  // No frame has run since the call, so Transport itself must clear both velocities and notify the
  // listeners.
  EXPECT_EQ(rb->velocity(), glm::vec3(0));
  EXPECT_EQ(rb->angularVelocity(), glm::vec3(0));
  EXPECT_EQ(told, 1);
  // Releases the throttle left by DriveUpTo; otherwise the car would leave the spot it was placed
  // on.
  controller->SetThrottleInput(0);
  Seconds(1.5f);
  EXPECT_NEAR(car->transform().position().x, 50, 0.3f);
  EXPECT_NEAR(car->transform().position().z, 50, 0.3f);
  EXPECT_GT(car->transform().forward().x, 0.99f);
  EXPECT_TRUE(controller->allWheelsGrounded());
}

TEST_F(CarTest, BoostUsesNitroAndRaisesTheSpeed) {
  ASSERT_TRUE(DriveUpTo(150));
  // Ten more seconds at full throttle bring the car to its cruising speed, so the later gain can
  // be put down to the boost.
  Seconds(10);
  float cruise = controller->speed();
  controller->SetNitro(100);
  controller->SetBoostInput(1);
  Seconds(2);
  EXPECT_TRUE(controller->isBoosting());
  // Consumption is per second, so two seconds of boost cost twice the rate; the tolerance covers
  // frame rounding.
  EXPECT_NEAR(controller->nitro(), 100 - 2 * controller->nitroConsumption, 1.0f);
  EXPECT_GT(controller->speed(), cruise + 10);
  // The boost input is still held, so the empty tank alone has to end the boost.
  controller->SetNitro(0);
  Seconds(0.1f);
  EXPECT_FALSE(controller->isBoosting()) << "no nitro, no boost";
  controller->SetBoost(true);  // a boost pad
  Seconds(1);
  EXPECT_TRUE(controller->isBoosting());
  EXPECT_EQ(controller->nitro(), 0) << "pads boost for free";
}

TEST_F(CarTest, PutsItselfBackOnItsWheelsAfterLandingOnTheRoof) {
  // Half a turn about z puts the wheels up but leaves the nose pointing along +z.
  glm::quat roof = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 0, 1));
  controller->Transport({0, 2, -1500}, roof);
  Seconds(1);
  EXPECT_TRUE(controller->isFlipped());
  // Waits the full reset delay plus 1.5 s for the car to turn over and settle.
  Seconds(controller->autoResetDelay + 1.5f);
  EXPECT_FALSE(controller->isFlipped());
  EXPECT_TRUE(controller->allWheelsGrounded());
}

TEST_F(CarTest, BiggerWheelsLiftTheCar) {
  float before = car->GetComponent<WheelCollider>() ? 0 : car->transform().position().y;
  before = car->transform().position().y;
  controller->SetWheelRadius(0.5f);
  // Gives the springs time to settle at the new ride height before it is measured.
  Seconds(1);
  EXPECT_NEAR(car->transform().position().y - before, 0.14f, 0.03f);
  for (WheelCollider* w : controller->wheels()) EXPECT_FLOAT_EQ(w->radius, 0.5f);
}

// A ramp on the track: the car must leave the ground, fly and come down on its wheels.
TEST_F(CarTest, FliesOffARampAndLandsUpright) {
  GameObject* ramp = GameObject::Create("ramp");
  // About 200 m ahead of the start, which is the run-up for reaching 110 km/h.
  ramp->transform().SetPosition({0, 0, -1300});
  auto* mc = ramp->AddComponent<MeshCollider>();
  mc->SetSharedMesh(Mesh::Wedge({10, 3.5f, 14}));
  mc->SetConvex(true);
  ASSERT_TRUE(DriveUpTo(110, 30));
  controller->SetThrottleInput(0.6f);
  float air = 0, maxAir = 0, maxHeight = 0, minUp = 1;
  bool landed = false;
  for (int i = 0; i < 60 * 8; ++i) {
    Frames(1);
    maxHeight = std::max(maxHeight, car->transform().position().y);
    // Air time adds up frame by frame and restarts at contact, so maxAir holds the longest single
    // flight. Tilt is sampled only while airborne.
    if (!controller->isGrounded()) {
      air += kFrame;
      maxAir = std::max(maxAir, air);
      minUp = std::min(minUp, car->transform().up().y);
    } else if (air > 0.5f) {
      // Touching down counts as a landing only after more than half a second in the air, so small
      // hops on the ramp do not pass for the jump.
      landed = true;
    }
    // Has to come after the landing check, which still needs the length of the flight just ended.
    if (controller->isGrounded()) air = 0;
  }
  EXPECT_GT(maxAir, 1.0f) << "a real jump";
  EXPECT_GT(maxHeight, 4.0f);
  EXPECT_TRUE(landed);
  EXPECT_GT(minUp, 0.75f) << "kept level in the air";
  EXPECT_GT(car->transform().up().y, 0.98f) << "back on its wheels";
  EXPECT_TRUE(controller->allWheelsGrounded());
  EXPECT_GT(controller->speed(), 40) << "drives on after the landing";
  EXPECT_LT(controller->damage(), 30);
}

TEST_F(CarTest, AHardBellyLandingSpringsBackOntoTheWheels) {
  controller->Transport({0, 12, -1500}, glm::quat(1, 0, 0, 0));
  Seconds(4);
  EXPECT_TRUE(controller->allWheelsGrounded());
  EXPECT_NEAR(car->transform().position().y, 0, 0.08f);
  controller->SetThrottleInput(1);
  Seconds(3);
  EXPECT_GT(controller->speed(), 50) << "drives away";
}

TEST_F(CarTest, TheCentreOfMassFollowsItsMarker) {
  // An assertion that stops the test, since the marker is dereferenced below.
  ASSERT_TRUE(controller->COM);
  auto* rb = car->GetComponent<Rigidbody>();
  EXPECT_LT(glm::distance(rb->centerOfMass(), controller->COM->transform().localPosition()), 1e-4f);
  controller->COM->transform().SetLocalPosition({0, 0.2f, 0.6f});
  Frames(2);
  EXPECT_NEAR(rb->centerOfMass().z, 0.6f, 1e-4f);
  EXPECT_NEAR(rb->centerOfMass().y, 0.2f, 1e-4f);
  Seconds(1);
  EXPECT_TRUE(controller->allWheelsGrounded()) << "the springs keep their mounts when the centre moves";
  EXPECT_NEAR(car->transform().position().z, -1500, 0.05f) << "and the car does not creep";
}

TEST_F(CarTest, ExternalInputIgnoresTheKeyboardAndDeviceInputReadsIt) {
  Input::Reset();
  Input::InjectKey(KeyCode::W, true);
  Seconds(1);
  EXPECT_LT(controller->speed(), 1) << "a bot-driven car ignores the keys";
  // W is still held from the injection above, so switching the flag is enough to make the car
  // move.
  controller->externalInput = false;
  Seconds(2);
  EXPECT_GT(controller->speed(), 20) << "W drives the player's car";
  // Releases the injected key so that it does not stay down after this test.
  Input::Reset();
}

TEST_F(CarTest, ExplosionShowsAnEffectThatGoesAwayAndKicksTheCar) {
  controller->PlayExplosion(true);
  EXPECT_TRUE(controller->isExploding());
  Frames(3);
  EXPECT_GT(car->GetComponent<Rigidbody>()->velocity().y, 1) << "a kick upwards";
  Seconds(3);
  EXPECT_FALSE(controller->isExploding()) << "the effect ends on its own";
  controller->PlayExplosion(true);
  // Switched on and off with no frame between, so the effect has to end by the call and not by its
  // own timer.
  controller->PlayExplosion(false);
  Frames(1);
  EXPECT_FALSE(controller->isExploding());
}

TEST_F(CarTest, RepairClearsDamageFromAHardCrash) {
  GameObject* wall = GameObject::Create("wall");
  // 80 m ahead of the start, with its base on the ground: centre at 1.5, height 3.
  wall->transform().SetPosition({0, 1.5f, -1420});
  wall->AddComponent<BoxCollider>()->SetSize({20, 3, 1});
  float hit = 0;
  controller->onImpact.Add([&](float v) { hit = v; });
  ASSERT_TRUE(DriveUpTo(100));
  // The throttle is still full, so the car drives on into the wall during these seconds.
  Seconds(4);
  EXPECT_GT(hit, 9);
  EXPECT_GT(controller->damage(), 0);
  controller->Repair();
  EXPECT_EQ(controller->damage(), 0);
}

TEST_F(CarTest, ALostWheelObjectLeavesTheCarOnTheOthers) {
  WheelCollider* lost = controller->wheels().back();
  GameObject::Destroy(lost->gameObject());
  Frames(2);
  EXPECT_EQ(controller->wheels().size(), 3u);
  // Runs over the wheel list after the loss, so a stale entry for the destroyed wheel would be
  // touched here.
  controller->SetWheelRadius(0.4f);
  Seconds(1);
  for (WheelCollider* w : controller->wheels()) EXPECT_FLOAT_EQ(w->radius, 0.4f);
  GameObject::Destroy(car);  // children go first: the car must not touch them afterwards
  Frames(2);
}

TEST_F(CarTest, ATimeScaleOfZeroFreezesTheCarAndOneLetsItGoOn) {
  ASSERT_TRUE(DriveUpTo(60));
  glm::vec3 at = car->transform().position();
  float speed = controller->speed();
  Time::SetTimeScale(0);
  Seconds(1);
  // Frames keep running at scale zero, yet the position must match exactly, not just closely.
  EXPECT_EQ(car->transform().position(), at);
  Time::SetTimeScale(1);
  Frames(2);
  EXPECT_GT(car->transform().position().z, at.z);
  EXPECT_NEAR(controller->speed(), speed, 6) << "it carries on at the speed it had";
}

}  // namespace
