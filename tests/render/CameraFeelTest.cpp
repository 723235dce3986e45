// The feel of speed on the chase camera: the landing shake's size, its decay and that it never
// drags the chase away from where it would be.
#include <gtest/gtest.h>

#include <vector>

#include "gameplay/effects/LandingWatch.h"
#include "gameplay/vehicles/CameraControllers.h"
#include "platform/camera/CameraShake.h"
#include "platform/camera/CarChaseCamera.h"
#include "platform/core/GameObject.h"
#include "support/EngineTest.h"

namespace {

// Checks the landing shake at three levels: CameraShake alone, the rule that turns a fall speed
// into a kick, and a shake carried by a whole CarChaseCamera. Time moves only by explicit steps,
// so nothing depends on the clock. The last test runs two cameras that differ in a single kick, so
// the distance between them is the shake itself.
TEST(CameraShakeTest, AKickDiesAwayWithinASecondTheSameWayEveryTime) {
  auto run = [] {
    CameraShake shake;
    shake.Kick(0.2f);
    std::vector<glm::vec3> offsets;
    for (int i = 0; i < 60; ++i) offsets.push_back(shake.Step(1.0f / 60));
    return offsets;
  };
  // Compared exactly, with no tolerance: two fresh shakes given the same kick and steps must agree
  // to the last bit.
  std::vector<glm::vec3> a = run(), b = run();
  EXPECT_EQ(a, b);
  float early = 0, late = 0;
  for (int i = 0; i < 10; ++i) early = std::max(early, glm::length(a[i]));
  for (int i = 50; i < 60; ++i) late = std::max(late, glm::length(a[i]));
  EXPECT_GT(early, 0.05f);
  // The offset may be a fifth longer than the kick: up to 0.24 for a kick of 0.2.
  EXPECT_LE(early, 0.2f * 1.2f);
  EXPECT_LT(late, early * 0.05f) << "gone within a second";
  CameraShake still;
  EXPECT_EQ(still.Step(0.1f), glm::vec3(0)) << "no kick, no shake";
}

TEST(CameraShakeTest, KicksDoNotPileUpPastTheLimit) {
  CameraShake shake;
  for (int i = 0; i < 20; ++i) shake.Kick(0.3f);
  EXPECT_FLOAT_EQ(shake.strength(), 0.3f) << "the stronger kick holds; they do not add";
  shake.Kick(5);
  EXPECT_FLOAT_EQ(shake.strength(), shake.maxStrength);
  // One step lets the strength fall below the limit; without it the strict comparison after the
  // weak kick could not hold.
  shake.Step(1.0f / 60);
  shake.Kick(0.01f);
  EXPECT_LT(shake.strength(), shake.maxStrength) << "a weak kick does not reset a strong shake";
}

TEST(CameraShakeTest, LandingsShakeMoreTheHarderTheyComeDown) {
  CarCameraFeel feel;
  EXPECT_EQ(feel.LandingShake(0), 0);
  EXPECT_EQ(feel.LandingShake(feel.minFallSpeed - 0.1f), 0) << "rolling off a kerb does not shake";
  float soft = feel.LandingShake(5), hard = feel.LandingShake(15), huge = feel.LandingShake(40);
  EXPECT_GT(soft, 0);
  EXPECT_GT(hard, soft);
  EXPECT_GT(huge, hard);

  LandingWatch watch;
  EXPECT_EQ(watch.Step(true, 0), 0) << "standing still";
  EXPECT_EQ(watch.Step(false, 2), 0) << "taking off";
  EXPECT_EQ(watch.Step(false, -9), 0) << "falling";
  // The touch-down frame itself passes only -1, so the 9 must be remembered from the frame before,
  // with its sign turned.
  EXPECT_FLOAT_EQ(watch.Step(true, -1), 9) << "the touch-down tells the last fall speed";
  EXPECT_EQ(watch.Step(true, 0), 0) << "once";
}

class ChaseShakeTest : public EngineTest {};

TEST_F(ChaseShakeTest, TheShakeRidesOnTopOfTheChaseAndLeavesItWhereItWas) {
  auto make = [](const char* name) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition({1, 2, 3});
    auto* cam = go->AddComponent<CarChaseCamera>();
    cam->positionDamping = 0.3f;
    return cam;
  };
  CarChaseCamera* plain = make("plain");
  CarChaseCamera* shaken = make("shaken");
  const float dt = 1.0f / 60;
  plain->UpdateState(dt);
  shaken->UpdateState(dt);
  shaken->shake.Kick(0.3f);
  float most = 0;
  // 90 steps are 1.5 s, longer than a kick lasts, so the peak has to be recorded on the way.
  for (int i = 0; i < 90; ++i) {
    plain->UpdateState(dt);
    shaken->UpdateState(dt);
    most = std::max(most, glm::distance(plain->state().position, shaken->state().position));
  }
  EXPECT_GT(most, 0.1f) << "the shake shows";
  EXPECT_LT(glm::distance(plain->state().position, shaken->state().position), 0.002f) << "and leaves no drift";
  EXPECT_EQ(shaken->transform().position(), shaken->state().position);
}

}  // namespace
