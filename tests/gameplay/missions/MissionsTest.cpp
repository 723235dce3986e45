// The mission senders and accumulators: drift accumulation, air time, pickups, obstacles, the
// time bar and its text, routing by mode, and the accumulator's registration.
#include <memory>
#include <string>
#include <vector>

#include "gameplay/missions/MissionEvents.h"
#include "gameplay/missions/MissionSender.h"
#include "gameplay/ramp/RampTestSupport.h"
#include "platform/ui/Widgets.h"

namespace ramptest {
namespace {

// A car the test moves by hand.
class FakeCar : public MissionCar {
 public:
  // The defaults describe a present car resting on its wheels at the origin, so a sender given
  // this fake reports nothing until a test changes a field.
  bool exists = true;
  glm::vec3 position{0};
  float speed = 0;
  bool drifting = false;
  float driftAngle = 0;
  bool grounded = true;

  bool Exists() const override { return exists; }
  glm::vec3 Position() const override { return position; }
  float Speed() const override { return speed; }
  bool IsDrifting() const override { return drifting; }
  float DriftAngle() const override { return driftAngle; }
  bool AnyWheelGrounded() const override { return grounded; }
};

// A stand-in for the special city's manager: a mode manager that takes events.
class CityManagerDouble : public GameManager, public MissionEventReceiver {
 public:
  // Reports are kept in arrival order with their raw values; nothing is summed or passed on to an
  // accumulator.
  std::vector<std::pair<Sub, float>> events;
  // Stays null until an accumulator registers itself, which lets a test check that registration
  // took place.
  SubMissionsProgressController* eventController = nullptr;
  // The mode is set only when Start runs, so a test that wants another mode has to assign it after
  // the first frame.
  void Start() override { currentMode = ModeType::SpecialCity; }
  void UpdateEvent(ESubMissionType type, float value) override { events.emplace_back(type, value); }
  void SetEventController(SubMissionsProgressController* c) override { eventController = c; }
};

// Ramp tests go through StartRamp and get their manager from it; the special-city tests skip that
// call and build manager, car and accumulator by hand.
class MissionsTest : public RampFixture {
 protected:
  // Senders read this very object, so a field changed between two frames is what their next update
  // sees.
  std::shared_ptr<FakeCar> fake = std::make_shared<FakeCar>();

  // A ramp run with the start line passed, and the senders on the player's car.
  RampGameManager* RunningRamp(int levelId = 4) {
    // The order matters: the level is built, then the state goes to Play, then save point 0 is
    // entered. Reports made before that entry are not counted, so a test that needs the time
    // before the start line calls StartRamp and Play itself. The default level 4 has a time bar as
    // its main mission, level 5 a points bar.
    RampGameManager* ramp = StartRamp(0, levelId);
    Play();
    savePoints[0]->Enter();
    return ramp;
  }
  template <typename T>
  T* Sender() {
    // The component sits on the fixture's car object but takes its motion from the fake. The fake
    // is put in before the caller runs a frame, so a test controls position, speed and wheel
    // contact exactly, without physics.
    T* s = car->gameObject()->AddComponent<T>();
    s->car = fake;
    return s;
  }
};

// ---- drift ---------------------------------------------------------------------------------

TEST_F(MissionsTest, ShortDriftsAddUpUntilTheyReachAMetre) {
  RampGameManager* ramp = RunningRamp();
  Sender<DriftMissionSender>();
  // One frame without drifting fixes the start of the stretch at the origin.
  Frames(1);
  fake->drifting = true;
  fake->driftAngle = 0.3f;
  fake->position = {0.4f, 0, 0};
  Frames(1);
  EXPECT_TRUE(hud->events.empty()) << "0.4 m is not reported";
  fake->position = {1.1f, 0, 0};
  Frames(1);
  ASSERT_EQ(hud->events.size(), 1u);
  EXPECT_EQ(hud->events[0].first, Sub::Drift);
  EXPECT_NEAR(hud->events[0].second, 1.1f, 1e-5);
  EXPECT_NEAR(ramp->SubMissionProgress(Sub::Drift), 1.1f, 1e-5);
  // The next stretch starts where the report was made.
  fake->position = {2.0f, 0, 0};
  // 2.0 - 1.1 = 0.9 m since the last report, still under a metre, so no second event. At 2.3 the
  // stretch is 1.2 m and is reported whole.
  Frames(1);
  EXPECT_EQ(hud->events.size(), 1u);
  fake->position = {2.3f, 0, 0};
  Frames(1);
  ASSERT_EQ(hud->events.size(), 2u);
  EXPECT_NEAR(hud->events[1].second, 1.2f, 1e-5);
}

TEST_F(MissionsTest, LeavingTheDriftOrASmallAngleDropsTheStretch) {
  RampGameManager* ramp = RunningRamp();
  // Positions are chosen so that a start that failed to move would show. With the drift off at
  // 0.9, the later 1.5 is only 0.6 m on; measured from the origin it would be 1.5 m and be
  // reported.
  Sender<DriftMissionSender>();
  Frames(1);
  fake->drifting = true;
  fake->driftAngle = -0.3f;  // either side counts
  fake->position = {0.6f, 0, 0};
  Frames(1);
  fake->drifting = false;  // the stretch ends short: `start` follows the car
  fake->position = {0.9f, 0, 0};
  Frames(1);
  fake->drifting = true;
  fake->position = {1.5f, 0, 0};
  Frames(1);
  EXPECT_EQ(ramp->SubMissionProgress(Sub::Drift), 0) << "0.6 m since the drift began again";
  fake->driftAngle = 0.15f;  // not above the threshold
  fake->position = {5.0f, 0, 0};
  Frames(1);
  EXPECT_EQ(ramp->SubMissionProgress(Sub::Drift), 0);
  // The frame at the small angle moved the start to 5.0, so this stretch is 6.5 - 5.0 = 1.5 m. Had
  // the start stayed at 0.9, the report would be 5.6 m.
  fake->driftAngle = 0.16f;
  fake->position = {6.5f, 0, 0};
  Frames(1);
  EXPECT_NEAR(ramp->SubMissionProgress(Sub::Drift), 1.5f, 1e-5);
}

TEST_F(MissionsTest, DriftAndAirTimeGoToTheSpecialCityInThatMode) {
  auto* city = GameObject::Create("SPCityGameManager")->AddComponent<CityManagerDouble>();
  GameObject* carGo = GameObject::Create("car");
  auto* drift = carGo->AddComponent<DriftMissionSender>();
  drift->car = fake;
  auto* air = carGo->AddComponent<OnAirMissionSender>();
  air->car = fake;
  auto* subs = GameObject::Create("Events")->AddComponent<SubMissionsProgressController>();
  GameStateManager::Play();
  Frames(1);
  EXPECT_EQ(city->eventController, subs) << "the accumulator registers with the city";
  // Both stunts are made true within the same frame: a 3 m drift along z, and no wheel down at a
  // speed above 20. One frame must therefore give exactly two events, drift first, as the senders
  // were added.
  fake->drifting = true;
  fake->driftAngle = 1;
  fake->position = {0, 0, 3};
  fake->grounded = false;
  fake->speed = 40;
  Frames(1);
  ASSERT_EQ(city->events.size(), 2u);
  EXPECT_EQ(city->events[0], std::make_pair(Sub::Drift, 3.0f));
  EXPECT_EQ(city->events[1].first, Sub::AirTime);
  EXPECT_NEAR(city->events[1].second, 1.0f / 60, 1e-6);
  // Special-city events count from the start: the accumulator takes reports at once.
  subs->UpdateCurrentProgress(Sub::Drift, 2);
  // The city double only records events, so the 3 m drift above never reached the accumulator and
  // the total is 2, not 5.
  EXPECT_EQ(subs->GetCurrentProgress(Sub::Drift), 2);
}

TEST_F(MissionsTest, OtherModesReceiveNoStunts) {
  auto* city = GameObject::Create("SPCityGameManager")->AddComponent<CityManagerDouble>();
  GameStateManager::Play();
  Frames(1);
  // Assigned after the frame above, because Start would set the mode back to SpecialCity. The
  // report is then sent directly, so no sender threshold can be the reason that nothing arrives.
  city->currentMode = GameManager::ModeType::CarJump;
  SendStuntProgress(Sub::Drift, 5);
  EXPECT_TRUE(city->events.empty());
}

// ---- air time ------------------------------------------------------------------------------

TEST_F(MissionsTest, AirTimeCountsPerFrameAboveSpeedTwentyWithNoWheelDown) {
  RampGameManager* ramp = RunningRamp();
  Sender<OnAirMissionSender>();
  // Each stage changes what blocks the count while the other conditions hold, so a total that
  // stays put points to one rule. At 60 frames a second, the 30 frames at speed 25 add 30 / 60 =
  // 0.5 s, and that total must survive every later stage.
  fake->grounded = false;
  fake->speed = 18;
  Frames(30);
  EXPECT_EQ(ramp->SubMissionProgress(Sub::AirTime), 0) << "too slow";
  fake->speed = 20;
  Frames(30);
  EXPECT_EQ(ramp->SubMissionProgress(Sub::AirTime), 0) << "20 is not above 20";
  fake->speed = 25;
  Frames(30);
  EXPECT_NEAR(ramp->SubMissionProgress(Sub::AirTime), 0.5f, 1e-4);
  fake->grounded = true;
  Frames(30);
  EXPECT_NEAR(ramp->SubMissionProgress(Sub::AirTime), 0.5f, 1e-4);
  // The wheels leave the ground again so that the pause alone stops the count.
  fake->grounded = false;
  GameStateManager::Pause();
  Frames(30);
  EXPECT_NEAR(ramp->SubMissionProgress(Sub::AirTime), 0.5f, 1e-4) << "only in Play";
  GameStateManager::Play();
  fake->exists = false;
  Frames(30);
  EXPECT_NEAR(ramp->SubMissionProgress(Sub::AirTime), 0.5f, 1e-4) << "no car";
}

// ---- pickups and obstacles -------------------------------------------------------------------

TEST_F(MissionsTest, EveryNitroPickupEntryCounts) {
  RampGameManager* ramp = RunningRamp();
  auto* zone = GameObject::Create("NitroZone")->AddComponent<NitroPickupMissionSender>();
  auto* carCollider = car->gameObject()->AddComponent<BoxCollider>();
  // The trigger is called by hand, without a physics step. Two entries by the car give 2, since
  // the zone is not used up by the first; the unrelated collider adds nothing.
  zone->OnTriggerEnter(*carCollider);
  zone->OnTriggerEnter(*carCollider);
  auto* stranger = GameObject::Create("Stranger")->AddComponent<BoxCollider>();
  zone->OnTriggerEnter(*stranger);
  EXPECT_EQ(ramp->SubMissionProgress(Sub::NitroPickup), 2);
}

TEST_F(MissionsTest, AnObstacleCountsOnceAsCrashAndPoints) {
  RampGameManager* ramp = RunningRamp(5);  // the points level
  auto* obstacle = GameObject::Create("Cone")->AddComponent<ObstacleMissionSender>();
  obstacle->obstacleValue = 2;
  obstacle->pointValue = 3;
  // A hand-made collision with only the other object filled in is enough for the sender to tell
  // whether the car hit it.
  Collision hit;
  hit.gameObject = car->gameObject();
  obstacle->OnCollisionEnter(hit);
  obstacle->OnCollisionEnter(hit);
  // A direct Hit shares the once-only flag with the collisions. If all three calls counted, the
  // totals would be 6 and 9 instead of 2 and 3.
  obstacle->Hit();
  EXPECT_TRUE(obstacle->isSended);
  EXPECT_EQ(ramp->SubMissionProgress(Sub::ObstacleCrash), 2);
  EXPECT_EQ(ramp->MainMissionProgress(), 3);
  Collision other;
  other.gameObject = GameObject::Create("Rock");
  auto* second = GameObject::Create("Cone2")->AddComponent<ObstacleMissionSender>();
  second->OnCollisionEnter(other);
  EXPECT_FALSE(second->isSended) << "only the player's car counts";
}

TEST_F(MissionsTest, AnObstacleHitBeforeTheStartLineIsSpentButNotCounted) {
  // RunningRamp would already have crossed the start line, and the first hit has to come before
  // it. That hit uses the obstacle up, so the second one, made when reports do count, adds nothing
  // either.
  RampGameManager* ramp = StartRamp(0, 5);
  Play();
  auto* obstacle = GameObject::Create("Cone")->AddComponent<ObstacleMissionSender>();
  obstacle->Hit();
  savePoints[0]->Enter();
  obstacle->Hit();
  EXPECT_EQ(ramp->SubMissionProgress(Sub::ObstacleCrash), 0);
  EXPECT_EQ(ramp->MainMissionProgress(), 0);
}

// ---- the accumulators ---------------------------------------------------------------------------

TEST_F(MissionsTest, AccumulatorsAreMadeOnFirstUseInReportOrder) {
  RampGameManager* ramp = RunningRamp();
  SubMissionsProgressController* subs = ramp->subMissionsProgressController.get();
  ASSERT_NE(subs, nullptr);
  // Asking for a type that was never reported returns 0 and must not create an entry, hence the
  // empty list right after.
  EXPECT_EQ(subs->GetCurrentProgress(Sub::Drift), 0);
  EXPECT_TRUE(subs->GetMissions().empty());
  subs->UpdateCurrentProgress(Sub::Drift, 1.5f);
  subs->UpdateCurrentProgress(Sub::AirTime, 0.5f);
  // The second drift report adds to the existing entry, 1.5 + 2 = 3.5, and leaves drift in first
  // place.
  subs->UpdateCurrentProgress(Sub::Drift, 2);
  auto missions = subs->GetMissions();
  ASSERT_EQ(missions.size(), 2u);
  EXPECT_EQ(missions[0].missionType, Sub::Drift);
  EXPECT_FLOAT_EQ(missions[0].missionValue, 3.5f);
  EXPECT_EQ(missions[1].missionType, Sub::AirTime);
  missions[0].missionValue = 100;  // a copy
  EXPECT_FLOAT_EQ(subs->GetCurrentProgress(Sub::Drift), 3.5f);
}

TEST_F(MissionsTest, TwoSecondsOfBoostReachANitroMeterOfTen) {
  RampGameManager* ramp = RunningRamp();
  // What the car's nitro component reports: physics step x 5 per step, 100 steps in 2 s.
  for (int step = 0; step < 100; ++step) ramp->UpdateSubMissionsProgress(Sub::NitroMeter, 0.02f * 5);
  float p = ramp->SubMissionProgress(Sub::NitroMeter);
  EXPECT_TRUE(RampGameManager::IsSubMissionAchieved(Sub::NitroMeter, p, 10)) << p;
}

TEST_F(MissionsTest, ThreeAirTimeReportsAddUpOnTheBannerFeed) {
  RampGameManager* ramp = RunningRamp();
  for (int i = 0; i < 3; ++i) ramp->UpdateSubMissionsProgress(Sub::AirTime, 0.4f);
  // The HUD gets one event per report, not one merged event, while the progress holds the sum 3 x
  // 0.4 = 1.2.
  ASSERT_EQ(hud->events.size(), 3u);
  EXPECT_NEAR(ramp->SubMissionProgress(Sub::AirTime), 1.2f, 1e-5);
}

// ---- the main-mission bars -----------------------------------------------------------------------

TEST_F(MissionsTest, TheTimeBarCountsFrameTimeOnlyWhileTheMissionRunsAndShowsIt) {
  // Started without entering save point 0, so that a second of Play can pass first and prove that
  // the bar stays at 0 until the line is crossed.
  RampGameManager* ramp = StartRamp(0, 4);
  Play();
  auto* bar = dynamic_cast<MissionTimeProgressController*>(ramp->mainMissionProgressController.get());
  ASSERT_NE(bar, nullptr) << "the shown bar registered itself";
  GameObject* labelGo = GameObject::Create("Label", &bar->transform());
  bar->progressText = Ref<Text>(labelGo->AddComponent<Text>());
  Seconds(1);
  EXPECT_EQ(bar->GetCurrentProgress(), 0);
  savePoints[0]->Enter();
  Seconds(2);
  GameStateManager::Pause();  // frame time is 0 while paused
  Seconds(2);
  GameStateManager::Play();
  // The tolerance is a little more than one frame (1 / 60 = 0.017 s).
  EXPECT_NEAR(bar->GetCurrentProgress(), 2, 0.02);
  Frames(1);
  // Only minutes and seconds are compared; the milliseconds depend on the exact number of frames
  // run.
  EXPECT_EQ(bar->progressText->text.substr(0, 6), "00:02:");
}

TEST_F(MissionsTest, ABarIgnoresTheOtherMainMissionType) {
  RampGameManager* ramp = RunningRamp(5);
  auto* bar = ramp->mainMissionProgressController.get();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->missionType, Main::Point);
  // The time report is dropped, not converted: the bar ends at 2, where accepting both would give
  // 7.
  bar->UpdateCurrentProgress(Main::Time, 5);
  bar->UpdateCurrentProgress(Main::Point, 2);
  EXPECT_EQ(bar->GetCurrentProgress(), 2);
}

TEST(MissionTimeFormat, MinutesSecondsMilliseconds) {
  // The edge cases fix the rounding and the range. 59.9999 s rounds to 60000 ms before it is
  // split, so it carries into the minute instead of showing 1000 ms. A full hour shows as zero
  // because there is no hours field, and negative time shows as zero too.
  const std::pair<float, const char*> cases[] = {
      {65.25f, "01:05:250"}, {29.5f, "00:29:500"}, {0, "00:00:000"}, {59.9999f, "01:00:000"}, {3599.5f, "59:59:500"},
      {3600, "00:00:000"},   {-2, "00:00:000"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(MissionTimeProgressController::FormatTime(seconds), text) << seconds;
}

}  // namespace
}  // namespace ramptest
