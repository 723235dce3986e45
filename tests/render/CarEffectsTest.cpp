// The car's effects on a real car with real physics: nitro flame, exhaust, skid marks and tyre
// smoke in a slide, dust and a camera shake on a hard landing; nothing at all without a window.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gameplay/effects/CarEffects.h"
#include "gameplay/effects/EffectKinds.h"
#include "gameplay/effects/GlowEmitter.h"
#include "gameplay/vehicles/CameraControllers.h"
#include "platform/app/DesktopHost.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/CarChaseCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/StuntCarBuilder.h"
#include "support/DisplayTests.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

namespace {

// Drives a complete car through real frames and counts the particles its effects have alive.
// BuildRig sets up ground, a tagged camera with its brain, a sun and a car with effects attached,
// and returns a Rig of plain pointers into that scene. The window tests run only when display
// tests are asked for; the headless test drives the same rig without a window and expects no
// particles. The particle system is static, so the tests seed or clear it to get counts they can
// rely on.
struct Rig {
  CarController* car = nullptr;
  CarChaseCamera* chase = nullptr;
};

Rig BuildRig() {
  GameObject* ground = GameObject::Create("ground");
  // The box is 1 high and centred on its position, so its top face lies at y = 0.
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->SetSize({600, 1, 600});
  auto* look = ground->AddComponent<MeshRenderer>();
  look->mesh = Mesh::Box({600, 1, 600});
  look->color = {0.45f, 0.47f, 0.5f, 1};
  look->gridSpacing = 4;
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>();
  cam->AddComponent<CameraBrain>();
  GameObject::Create("Sun")->AddComponent<Light>()->transform().SetEulerAngles({50, -30, 0});

  Rig rig;
  GameObject* car = StuntCarBuilder::Build();
  car->transform().SetPosition({0, 0.3f, 0});
  CarEffects::Attach(car);
  rig.car = car->GetComponent<CarController>();
  rig.car->externalInput = true;
  rig.car->SetNitro(100);
  rig.chase = GameObject::Create("vehicle camera")->AddComponent<CarChaseCamera>();
  rig.chase->SetCar(rig.car);
  return rig;
}

// Counts the particles living now, not all those emitted, so the number falls again as they die.
int Alive(ParticleSystem::KindId id) { return ParticleSystem::count(id); }

class CarEffectsWindowTest : public EngineTest {
 protected:
  void SetUp() override {
    if (!DisplayTestsWanted()) GTEST_SKIP() << "set AIRTIME_DISPLAY_TESTS=1 with a DISPLAY to open a window";
    // An inherited SDL_VIDEODRIVER could pick a driver that shows no window, so it is dropped
    // before the host opens one.
    unsetenv("SDL_VIDEODRIVER");
    EngineTest::SetUp();
    std::string error;
    ASSERT_TRUE(DesktopHost::Open(640, 360, "Airtime effects test", error)) << error;
    DesktopHost::SetQualityLevel(QualityLevel::Ultra);  // every particle, so counts are not thinned
    ParticleSystem::Seed(5);
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after SetUp has skipped, and then there is no window or
    // engine to close.
    if (!DisplayTestsWanted()) return;
    // The scene is torn down first, while the window is still open.
    EngineTest::TearDown();
    DesktopHost::SetQualityLevel(QualityLevel::Low);
    DesktopHost::Close();
    // The window was 640x360; other tests count on the full size.
    Screen::SetSize(1920, 1080);
  }
  void Drive(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      // A failed ASSERT leaves only Drive; the calling test carries on with its next line.
      ASSERT_TRUE(DesktopHost::PumpEvents());
      Engine::Tick(kFrame);
    }
  }
  void Shot(const char* name) {
    // Without the variable, or with an empty one, no picture is taken and the test goes on.
    const char* out = std::getenv("AIRTIME_SCREENSHOT_DIR");
    if (!out || !*out) return;
    std::string error;
    EXPECT_TRUE(DesktopHost::SaveScreenshot(std::string(out) + "/" + name, error)) << error;
  }
};

TEST_F(CarEffectsWindowTest, NitroDriftAndLandingEachShowTheirEffect) {
  Rig rig = BuildRig();
  const EffectKinds& k = EffectKinds::Get();
  rig.car->StartEngine();
  rig.car->SetThrottleInput(1);
  Drive(1.5f);
  EXPECT_GT(Alive(k.exhaust), 0) << "the running engine puffs";
  EXPECT_EQ(Alive(k.nitroFlame), 0) << "no flame before the boost";
  // Read before the boost, as the base for the wider view checked after it.
  float cruisingFov = rig.chase->fieldOfView();

  rig.car->SetBoostInput(1);
  Drive(1.0f);
  // Stops the test here if the boost did not start, since the flame count would then mean nothing.
  ASSERT_TRUE(rig.car->isBoosting());
  EXPECT_GT(Alive(k.nitroFlame), 20);
  Shot("effects-nitro.png");
  rig.car->SetBoostInput(0);
  // No frame has run since the boost input was released, so this still reads the view at boost
  // speed.
  EXPECT_GT(rig.chase->fieldOfView(), cruisingFov) << "the lens widens with speed";

  rig.car->SetThrottleInput(0.6f);
  rig.car->SetHandbrakeInput(1);
  rig.car->SetSteerInput(1);
  Drive(0.8f);
  EXPECT_GT(Alive(k.skidMark), 10) << "the sliding tyres leave marks";
  EXPECT_GT(Alive(k.tyreSmoke), 5);
  Shot("effects-drift.png");
  rig.car->SetHandbrakeInput(0);
  rig.car->SetSteerInput(0);
  rig.car->SetThrottleInput(0);

  // Dropped from 6 m: dust at the wheels and the camera shakes.
  EXPECT_EQ(Alive(k.dust), 0);
  glm::vec3 at = rig.car->transform().position();
  rig.car->Transport(at + glm::vec3(0, 6, 0), rig.car->transform().rotation());
  bool shook = false;
  // Runs frame by frame until the first dust, for at most 150 frames or 2.5 s; a free fall of 6 m
  // takes about 1.1 s at normal gravity. The shake fades, so its strength is sampled after each
  // frame.
  for (int i = 0; i < 150 && Alive(k.dust) == 0; ++i) {
    Drive(1.0f / 60);
    shook |= rig.chase->shake.strength() > 0;
  }
  // Two more frames let the dust build up and catch a shake that starts just after it.
  Drive(2.0f / 60);
  shook |= rig.chase->shake.strength() > 0;
  EXPECT_GT(Alive(k.dust), 10);
  EXPECT_TRUE(shook) << "the landing shakes the camera";
  Shot("effects-landing.png");

  // A hard hit throws sparks.
  int sparks = Alive(k.spark);
  // The event is raised by hand and no frame runs before the count, so the sparks must appear
  // within the call.
  rig.car->onImpact.Invoke(15.0f);
  EXPECT_GT(Alive(k.spark), sparks + 10);
  ParticleSystem::Clear();
}

TEST_F(CarEffectsWindowTest, AGlowRisesOverItsAreaAtItsRate) {
  ParticleSystem::Clear();
  GameObject* pad = GameObject::Create("pad");
  pad->transform().SetPosition({10, 0, 5});
  GlowEmitter* glow = GlowEmitter::Attach(pad, {4, 0.05f, 6}, {1, 0.5f, 0.1f});
  EXPECT_FLOAT_EQ(glow->rate, 24.0f) << "one a second per square metre";
  const auto id = EffectKinds::Get().glow;
  Drive(0.5f);  // shorter than a glow particle lives: none has died yet
  // 24 a second for half a second gives 12; the margin of 1 allows for a particle falling on
  // either side of the last frame.
  EXPECT_NEAR(ParticleSystem::count(id), 12, 1);
  for (int i = 0; i < ParticleSystem::count(id); ++i) {
    glm::vec3 p = ParticleSystem::particles(id)[i].position;
    // Half the pad's width of 4, plus 0.5 for sideways drift; along z it is half of 6.
    EXPECT_LE(std::abs(p.x - 10), 2.0f + 0.5f);
    EXPECT_LE(std::abs(p.z - 5), 3.0f + 0.5f);
    EXPECT_GE(p.y, 0.0f) << "rising from the pad";
  }
  ParticleSystem::SetBudget(0.5f);
  ParticleSystem::Clear();
  Drive(0.5f);
  // The same half second at half the budget: 12 becomes 6.
  EXPECT_NEAR(ParticleSystem::count(id), 6, 1) << "the effect budget thins it";
  ParticleSystem::Clear();
}

class CarEffectsHeadlessTest : public EngineTest {};

TEST_F(CarEffectsHeadlessTest, WithoutAWindowACarMakesNoParticles) {
  ASSERT_FALSE(ParticleSystem::active());
  Rig rig = BuildRig();
  rig.car->StartEngine();
  rig.car->SetThrottleInput(1);
  rig.car->SetBoostInput(1);
  Seconds(1);
  rig.car->onImpact.Invoke(20.0f);
  const EffectKinds& k = EffectKinds::Get();
  // Engine, boost and a hard impact have all been triggered by now, so the zeros come from the
  // missing window and not from an idle car.
  for (auto id : {k.exhaust, k.nitroFlame, k.spark, k.skidMark}) {
    EXPECT_EQ(ParticleSystem::count(id), 0) << ParticleSystem::kind(id).name;
    EXPECT_EQ(ParticleSystem::poolSize(id), 0u) << ParticleSystem::kind(id).name << " keeps no storage";
  }
}

}  // namespace
