// Level objects on real frames and real physics contacts: pickups, pads, crashables,
// self-restoring props, fall-out zones, near-by physics props, the wrong-way alert and the
// jump mode's landing grounds.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "gameplay/GameplayHud.h"
#include "gameplay/level/BoostSpeedController.h"
#include "gameplay/level/CameraZoneControllers.h"
#include "gameplay/level/CollectableItemController.h"
#include "gameplay/level/CrashAbleItemController.h"
#include "gameplay/level/JumpGateControllers.h"
#include "gameplay/level/JumpModeLink.h"
#include "gameplay/level/LevelRunSupport.h"
#include "gameplay/level/LevelWaypoints.h"
#include "gameplay/level/OutLevelController.h"
#include "gameplay/level/PreviewMapController.h"
#include "gameplay/level/RespawnableItemController.h"
#include "gameplay/level/TriggerActiveRigid.h"
#include "gameplay/level/WrongTurnAlert.h"
#include "gameplay/ramp/LevelRampManager.h"
#include "gameplay/ramp/RampGameManager.h"
#include "gameplay/ramp/SavePointController.h"
#include "gameplay/level/LevelFile.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Tween.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/vehicle/CarController.h"
#include "platform/vehicle/StuntCarBuilder.h"

namespace {

// Counts how often the alert is raised and cleared, so a test can tell a single raise from one
// repeated on each check. The remaining overrides do nothing because these tests never look at
// them.
class WrongWayHud : public GameplayHud {
 public:
  int shown = 0;
  int hidden = 0;
  void ActivePlayer(GameObject*) override {}
  void SwitchControl(bool) override {}
  void SetRepairStatus(RepairState) override {}
  void ShowWrongWayAlertVfx() override { ++shown; }
  void HideWrongWayAlertVfx() override { ++hidden; }
};

// Keeps every argument in call order, so a test can check both the value passed and how many calls
// were made.
class PreviewHud : public GameplayHud {
 public:
  std::vector<bool> skip, select;
  void ActivePlayer(GameObject*) override {}
  void SwitchControl(bool) override {}
  void SetRepairStatus(RepairState) override {}
  void SetSkipPreviewActive(bool a) override { skip.push_back(a); }
  void SetSelectCharacterActive(bool a) override { select.push_back(a); }
};

class LevelObjects : public LevelRunTest {
 protected:
  // A floating body tagged "Player" (or not) that the tests move into triggers.
  GameObject* Probe(const char* tag = "Player", glm::vec3 at = {0, 50, -50}) {
    GameObject* go = GameObject::Create("Probe");
    go->SetTag(tag);
    go->transform().SetPosition(at);
    // Each half-length matters to tests that compute contact points: the body reaches 2 units
    // ahead of and behind its centre along Z.
    go->AddComponent<BoxCollider>()->SetSize({1.8f, 1, 4});
    auto* body = go->AddComponent<Rigidbody>();
    // Without this the probe would drop between moves and could leave the trigger it was just
    // placed in.
    body->SetUseGravity(false);
    return go;
  }
  // Teleports rather than drives: the body touches only what lies at the destination, never what
  // lies on the way. The three frames let physics notice the new overlap and deliver its trigger
  // callbacks before the test reads any result.
  static void MoveTo(GameObject* go, glm::vec3 p) {
    go->transform().SetPosition(p);
    Frames(3);
  }
  GameObject* Ground() {
    GameObject* g = GameObject::Create("Ground");
    // The box is 1 thick and centred at -0.5, so its top face lies exactly at y = 0, just below
    // the car's default start height of 0.2.
    g->transform().SetPosition({0, -0.5f, 0});
    g->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
    return g;
  }
  CarController* Car(glm::vec3 at = {0, 0.2f, 0}) {
    GameObject* go = StuntCarBuilder::Build();
    go->SetTag("Player");
    go->transform().SetPosition(at);
    auto* car = go->GetComponent<CarController>();
    car->externalInput = true;
    return car;
  }
  // Builds a trigger sphere with an item child and an effect child and hands both to the
  // controller T. The helper never sets the controller's collider field, though tests read it, so
  // the sphere is added before T.
  template <typename T>
  T* Pickup(glm::vec3 at, GameObject** particle = nullptr) {
    GameObject* go = GameObject::Create("Pickup");
    go->transform().SetPosition(at);
    auto* sphere = go->AddComponent<SphereCollider>();
    sphere->SetRadius(1.5f);
    sphere->SetIsTrigger(true);
    GameObject* item = GameObject::Create("Item", &go->transform());
    GameObject* fx = GameObject::Create("Particle", &go->transform());
    // Starts hidden, so finding it active later proves that the pickup switched it on.
    fx->SetActive(false);
    auto* p = go->AddComponent<T>();
    p->item = item;
    p->particle = fx;
    if (particle) *particle = fx;
    return p;
  }
};

// ---- pickups ---------------------------------------------------------------------------------

TEST_F(LevelObjects, CoinPaysTenOnceAndOnlyForThePlayer) {
  GameObject* fx = nullptr;
  auto* coin = Pickup<ItemCollectableCoinController>({0, 50, 0}, &fx);
  int collected = 0;
  coin->OnCollected.Add([&] { ++collected; });
  GameObject* stranger = Probe("Untagged", {0, 50, -20});
  // Both probes start 20 units short of the coin, outside its 1.5 radius, and 5 apart sideways so
  // that their 1.8 wide boxes do not touch each other.
  GameObject* player = Probe("Player", {5, 50, -20});
  Frames(2);
  // The balance belongs to a shared instance and need not start at zero, so the test compares
  // against this reading instead of a fixed total.
  int before = UserDataManager::Instance()->GetUserCoin();

  MoveTo(stranger, {0, 50, 0});
  EXPECT_EQ(UserDataManager::Instance()->GetUserCoin(), before) << "not the player's car";
  EXPECT_TRUE(coin->item->activeSelf());

  MoveTo(player, {0, 50, 0});
  EXPECT_EQ(UserDataManager::Instance()->GetUserCoin(), before + 10);
  EXPECT_FALSE(coin->item->activeSelf());
  EXPECT_TRUE(fx->activeSelf());
  EXPECT_FALSE(coin->collider->enabled());
  EXPECT_EQ(collected, 1);

  // Leaves and comes back to produce a fresh overlap. The collider was disabled by the first
  // pickup, so neither the balance nor the event count may move.
  MoveTo(player, {0, 50, -20});
  MoveTo(player, {0, 50, 0});
  EXPECT_EQ(UserDataManager::Instance()->GetUserCoin(), before + 10) << "collected once";
  EXPECT_EQ(collected, 1);
}

TEST_F(LevelObjects, NitroAddsTwentyFiveToTheActiveCarOnce) {
  Ground();
  CarController* car = Car();
  car->SetNitro(40);
  Seconds(0.5f);
  // Created right on top of the settled car, so the overlap begins without moving the vehicle. The
  // tank then goes from 40 to 40 + 25 = 65.
  auto* nitro = Pickup<ItemCollectableNitroController>(car->transform().position() + glm::vec3(0, 0.8f, 0));
  Frames(3);
  EXPECT_FLOAT_EQ(car->nitro(), 65);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(car->nitro(), 65) << "the car still sits in it: no second pickup";
  EXPECT_FALSE(nitro->collider->enabled());
}

TEST_F(LevelObjects, NitroWithoutAPlayerCarStillPlaysItsEffect) {
  GameObject* fx = nullptr;
  auto* nitro = Pickup<ItemCollectableNitroController>({0, 50, 0}, &fx);
  GameObject* player = Probe();  // tagged, but no vehicle
  Frames(2);
  // The probe passes the tag test but has no CarController to receive nitro. The pickup must still
  // hide its item and show its effect rather than depend on finding a car.
  MoveTo(player, {0, 50, 0});
  EXPECT_TRUE(fx->activeSelf());
  EXPECT_FALSE(nitro->item->activeSelf());
}

TEST_F(LevelObjects, AdCoinCollectsOnlyWhenItsPopupHasHidden) {
  std::vector<bool> opened;
  std::function<void()> hidden;
  // Stands in for the popup: it records which variant was asked for and keeps the callback, so the
  // test decides when the popup counts as hidden.
  AdsItemCollectableCoinController::openCoinsPopup = [&](bool triple, std::function<void()> onHidden) {
    opened.push_back(triple);
    hidden = std::move(onHidden);
  };
  AdsItemCollectableCoinController::pickTriple = [] { return true; };
  auto* coin = Pickup<AdsItemCollectableCoinController>({0, 50, 0});
  GameObject* player = Probe();
  Frames(2);
  MoveTo(player, {0, 50, 0});
  // Stops the test if the popup was not opened exactly once, because the callback called below
  // would then be empty and calling it would throw.
  ASSERT_EQ(opened, std::vector<bool>{true});
  EXPECT_FALSE(coin->collider->enabled());
  EXPECT_TRUE(coin->item->activeSelf()) << "waits for the popup";
  // Plays the part of the popup closing. Contact alone disables the collider, which blocks a
  // second popup, while the item disappears only through this callback.
  hidden();
  EXPECT_FALSE(coin->item->activeSelf());
  // The hooks are static and outlive the test, and this one captures local variables by reference.
  // Left in place, it would refer to destroyed locals in a later test.
  AdsItemCollectableCoinController::openCoinsPopup = nullptr;
  AdsItemCollectableCoinController::pickTriple = nullptr;
}

// ---- boost pad and crashables ------------------------------------------------------------------

TEST_F(LevelObjects, BoostPadBoostsForFiveSecondsOfRealTime) {
  Ground();
  CarController* car = Car();
  Seconds(0.5f);
  GameObject* pad = GameObject::Create("Pad");
  pad->transform().SetPosition(car->transform().position());
  auto* box = pad->AddComponent<BoxCollider>();
  box->SetSize({6, 2, 8});
  box->SetIsTrigger(true);
  // The car already stands inside the pad's volume, so the boost starts within the next few frames
  // without any driving.
  pad->AddComponent<BoostSpeedController>();
  Frames(3);
  EXPECT_TRUE(car->boost());
  EXPECT_FLOAT_EQ(car->boostInput(), 1);
  Time::SetTimeScale(0);  // real time: the pause does not hold the boost
  // The two waits bracket the limit: after 4.8 s the boost must still hold, and after 4.8 + 0.3 =
  // 5.1 s it must be gone, all with the time scale at zero.
  Seconds(4.8f);
  EXPECT_TRUE(car->boost());
  Seconds(0.3f);
  EXPECT_FALSE(car->boost());
  EXPECT_FLOAT_EQ(car->boostInput(), 0);
  // The time scale is global state, so it has to go back to 1 or everything that runs on scaled
  // time afterwards would stand still.
  Time::SetTimeScale(1);
}

TEST_F(LevelObjects, CrashablePropCrashesOnceOnThePlayersContact) {
  GameObject* go = GameObject::Create("Crate");
  go->transform().SetPosition({0, 50, 0});
  auto* box = go->AddComponent<BoxCollider>();
  box->SetIsTrigger(true);
  auto* crash = go->AddComponent<CrashAbleItemController>();
  int crashes = 0;
  crash->OnCrash.Add([&] { ++crashes; });
  GameObject* player = Probe();
  Frames(2);
  MoveTo(player, {0, 50, 0});
  EXPECT_EQ(crashes, 1);
  EXPECT_FALSE(box->enabled());
  // A second approach after leaving. The prop's collider was switched off by the first crash, so
  // no new contact can arise and the count stays at 1.
  MoveTo(player, {0, 50, -30});
  MoveTo(player, {0, 50, 0});
  EXPECT_EQ(crashes, 1);
}

// ---- self-restoring props ----------------------------------------------------------------------

TEST_F(LevelObjects, RestoringPropRebuildsFifteenSecondsAfterTheLastHit) {
  GameObject* root = GameObject::Create("Stack");
  root->transform().SetPosition({0, 50, 0});
  auto* trigger = root->AddComponent<BoxCollider>();
  trigger->SetSize({6, 4, 6});
  trigger->SetIsTrigger(true);
  GameObject* piece = GameObject::Create("Piece", &root->transform());
  // Poses are set before the restoring component is added, because that is when it records them.
  // In world space the piece starts at (1, 50.5, 0) and the sign one unit higher at (1, 51.5, 0).
  piece->transform().SetLocalPosition({1, 0.5f, 0});
  GameObject* sign = GameObject::Create("Sign", &piece->transform());
  sign->transform().SetLocalPosition({0, 1, 0});
  sign->SetActive(false);  // hidden ones are recorded too
  auto* restore = root->AddComponent<RespawnableItemController>();
  restore->viewObjects.emplace_back(sign);
  int respawns = 0;
  restore->OnRespawn.Add([&] { ++respawns; });
  // Three entries: the root itself, the piece and the hidden sign nested below it. They exist as
  // soon as the component is added, before any frame has run.
  ASSERT_EQ(restore->itemsOriginalPosition.size(), 3u);

  GameObject* player = Probe();
  Frames(2);
  // The probe stays inside the trigger from here on. Remaining there must neither prolong the
  // countdown nor start another one after the rebuild.
  MoveTo(player, {0, 50, 0});  // the first hit
  EXPECT_TRUE(restore->isActivated);
  piece->transform().SetPosition({9, 40, 3});
  piece->transform().SetRotation(glm::quat(glm::radians(glm::vec3(0, 90, 30))));
  // Moving the piece has already dragged its child along; this gives the sign a displacement of
  // its own, so parent and child must both be put back for the final world positions to match.
  sign->transform().SetPosition({20, 0, 0});

  Seconds(10);
  restore->OnActivatedEvent();  // hit again after 10 s: the wait starts over
  Seconds(14.8f);
  EXPECT_EQ(respawns, 0) << "24.8 s after the first hit, 14.8 s after the second";
  EXPECT_EQ(piece->transform().position(), glm::vec3(9, 40, 3));
  // Now 14.8 + 0.3 = 15.1 s after the second hit, just past the wait.
  Seconds(0.3f);
  EXPECT_EQ(respawns, 1);
  EXPECT_FALSE(restore->isActivated);
  // The countdown is back at its full length, ready for the next hit.
  EXPECT_FLOAT_EQ(restore->timeRespawn, RespawnableItemController::kRespawnSeconds);
  EXPECT_NEAR(glm::distance(piece->transform().position(), glm::vec3(1, 50.5f, 0)), 0, 1e-4f);
  // A quaternion and its negative describe the same rotation, so the absolute dot product with the
  // identity is compared: 1 means unrotated whichever sign came back.
  EXPECT_NEAR(std::abs(glm::dot(piece->transform().rotation(), glm::quat(1, 0, 0, 0))), 1, 1e-5f);
  EXPECT_NEAR(glm::distance(sign->transform().position(), glm::vec3(1, 51.5f, 0)), 0, 1e-4f);
  EXPECT_TRUE(sign->activeSelf()) << "view objects show again";
  Seconds(20);
  EXPECT_EQ(respawns, 1) << "idle until hit again";
}

// ---- fall-out zones ----------------------------------------------------------------------------

class OutLevel : public LevelObjects {
 protected:
  RampGameManager* ramp = nullptr;
  GameObject* zone = nullptr;
  GameObject* player = nullptr;
  // The zone spans y from -55 to -45 and 50 units each way in x and z. The probe waits at y = 50,
  // far above it, so nothing counts as fallen until a test moves it down.
  void SetUp() override {
    LevelObjects::SetUp();
    ramp = GameObject::Create("RampGameManager")->AddComponent<RampGameManager>();
    zone = GameObject::Create("OutZone");
    zone->transform().SetPosition({0, -50, 0});
    auto* box = zone->AddComponent<BoxCollider>();
    box->SetSize({100, 10, 100});
    box->SetIsTrigger(true);
    zone->AddComponent<OutLevelController>();
    player = Probe();
    Frames(2);
  }
  // Goes in and straight back out, so that each call produces a new entry into the zone. It does
  // not wait for the respawn; tests do that themselves.
  void Fall() {
    MoveTo(player, {0, -50, 0});
    MoveTo(player, {0, 50, 0});
  }
};

TEST_F(OutLevel, AFallInPlayCountsOnceAndRespawnsAfterTwoSeconds) {
  GameStateManager::Play();
  Fall();
  EXPECT_TRUE(ramp->IsReSpawn());
  Fall();  // during the wait: ignored
  Seconds(2.1f);
  // The count starts at 5. Two falls within one wait cost a single respawn, giving 4, and the
  // later fall outside the wait brings it to 3.
  EXPECT_EQ(ramp->AmountRespawn(), 4);
  EXPECT_FALSE(ramp->IsReSpawn());
  Fall();
  Seconds(2.1f);
  EXPECT_EQ(ramp->AmountRespawn(), 3);
}

TEST_F(OutLevel, AFallOutsidePlayOrByAnotherObjectIsIgnored) {
  GameStateManager::Ready();
  Fall();
  EXPECT_FALSE(ramp->IsReSpawn());
  GameStateManager::Play();
  // Placed at x = 30, clear of the player but still above the zone, which reaches to x = 50. The
  // tag is therefore the only reason for its fall to be ignored.
  GameObject* crate = Probe("Untagged", {30, 50, 0});
  MoveTo(crate, {30, -50, 0});
  EXPECT_FALSE(ramp->IsReSpawn());
  // Waits longer than the two-second respawn delay, so a respawn that had been scheduled by
  // mistake would show up in the count.
  Seconds(3);
  EXPECT_EQ(ramp->AmountRespawn(), 5);
}

// ---- near-by physics props ---------------------------------------------------------------------

TEST_F(LevelObjects, NearbyPropTurnsPhysicalNearTheCarAndStaysSoOnceHit) {
  GameObject* prop = GameObject::Create("Barrel");
  prop->transform().SetPosition({0, 50, 0});
  prop->AddComponent<BoxCollider>();
  auto* old = prop->AddComponent<Rigidbody>();
  old->SetMass(20);
  GameObject* revealed = GameObject::Create("Dent", &prop->transform());
  GameObject* trigger = GameObject::Create("Near");
  trigger->transform().SetPosition({0, 50, 0});
  trigger->AddComponent<SphereCollider>()->SetRadius(5);
  // Must exist before the Author call, since the warning about the prop's own Rigidbody is logged
  // there.
  LogCapture log;
  TriggerActiveRigid* near = TriggerActiveRigid::Author(trigger, prop);
  near->interactiveGameOjects.emplace_back(revealed);
  revealed->SetActive(false);
  EXPECT_TRUE(log.Contains("Please remove Rigidbody in Barrel to improve Performance"));
  // The mass of the Rigidbody found on the prop is carried over, so the prop keeps its weight of
  // 20 when it turns physical.
  EXPECT_FLOAT_EQ(near->mass, 20);
  // At rest the prop is kinematic with its own collider off, and only the surrounding trigger
  // listens. ActiveRigid(true) flips all of these together.
  EXPECT_TRUE(near->body->isKinematic());
  EXPECT_FALSE(near->interactiveCollider->enabled());
  EXPECT_TRUE(near->activeCollider->isTrigger());

  near->ActiveRigid(true);
  EXPECT_FALSE(near->body->isKinematic());
  EXPECT_TRUE(near->body->detectCollisions());
  EXPECT_TRUE(near->interactiveCollider->enabled());
  EXPECT_FALSE(near->activeCollider->enabled());

  near->Impacted(Collision{});
  // A repeated hit must be harmless: one prop can report several contacts before its trigger
  // object is removed.
  near->Impacted(Collision{});
  EXPECT_TRUE(near->isImpacted);
  EXPECT_TRUE(revealed->activeSelf());
  Frames(1);
  EXPECT_EQ(GameObject::Find("Near"), nullptr) << "the trigger goes, the prop stays physical";
  // Read through the prop and not through near, because the trigger object has been destroyed by
  // this frame.
  EXPECT_FALSE(prop->GetComponent<Rigidbody>()->isKinematic());
}

// ---- wrong-way alert ---------------------------------------------------------------------------

class WrongWay : public LevelObjects {
 protected:
  WrongWayHud* hud = nullptr;
  CarController* car = nullptr;
  WrongTurnAlert* alert = nullptr;
  RampWaypointPath* path = nullptr;
  RampGameManager* ramp = nullptr;

  // The car starts at the origin facing +Z, with five waypoints straight ahead at z = 40, 70, 100,
  // 130 and 160. The state is set to Play and the mission started last, because the alert checks
  // nothing unless both hold.
  void SetUp() override {
    LevelObjects::SetUp();
    Ground();
    hud = GameObject::Create("Hud")->AddComponent<WrongWayHud>();
    ramp = GameObject::Create("RampGameManager")->AddComponent<RampGameManager>();
    GameObject* level = GameObject::Create("LevelManager");
    level->AddComponent<LevelRampManager>();
    std::vector<LevelWaypoint> points;
    for (int i = 0; i < 5; ++i) points.push_back({{0, 0, 40.0f + i * 30}, 60});
    path = LevelWaypoints::Build(&level->transform(), points);
    car = Car();
    alert = car->gameObject()->AddComponent<WrongTurnAlert>();
    Seconds(0.5f);
    GameStateManager::Play();
    ramp->StartMainMission();
  }
  // Puts the current waypoint where the heading test reads d·f = `dot` (car facing +Z).
  void AimAt(float dot) {
    glm::vec3 at = car->transform().position();
    glm::vec3 f = car->transform().forward();
    glm::vec3 r = car->transform().right();
    glm::vec3 d = dot * f + std::sqrt(1 - dot * dot) * r;
    LevelWaypoints::Points(*path)[static_cast<std::size_t>(alert->currentWaypoint)]->SetPosition(at + d * 20.0f);
  }
};

// The two thresholds leave a dead band, so a heading that hovers near one of them does not make
// the alert flicker. No frames run between the steps, so the alert's own timer cannot interfere
// with the direct Check calls.
TEST_F(WrongWay, RaisesBelowMinusPointSevenKeepsInBetweenClearsAbovePointSeven) {
  // Assigned by hand to skip the adoption through waypoint contacts, which has tests of its own.
  alert->waypointsContainer = path;
  alert->currentWaypoint = 2;
  AimAt(-0.75f);
  alert->Check();
  EXPECT_TRUE(alert->isWrongWay);
  EXPECT_EQ(hud->shown, 1);
  AimAt(0.5f);
  alert->Check();
  EXPECT_TRUE(alert->isWrongWay) << "in between nothing changes";
  AimAt(-0.9f);
  alert->Check();
  EXPECT_EQ(hud->shown, 1) << "already raised";
  AimAt(0.8f);
  alert->Check();
  EXPECT_FALSE(alert->isWrongWay);
  EXPECT_EQ(hud->hidden, 1);
}

TEST_F(WrongWay, ChecksOnlyWhileTheMainMissionRunsInPlay) {
  alert->waypointsContainer = path;
  alert->currentWaypoint = 1;
  // The heading is well below -0.7 for the whole test, so each check that stays quiet does so
  // because of the one condition switched off before it: mission, game state or control.
  AimAt(-0.95f);
  ramp->StopMainMission();
  alert->Check();
  EXPECT_FALSE(alert->isWrongWay);
  ramp->StartMainMission();
  GameStateManager::Pause();
  alert->Check();
  EXPECT_FALSE(alert->isWrongWay);
  GameStateManager::Play();
  car->SetCanControl(false);
  alert->Check();
  EXPECT_FALSE(alert->isWrongWay) << "a car without control is not checked";
  car->SetCanControl(true);
  // Slightly more than one timer period, so at least one check falls inside the wait without a
  // direct call.
  Seconds(1.2f);  // the once-a-second timer runs the check by itself
  EXPECT_TRUE(alert->isWrongWay);
}

TEST_F(WrongWay, WaypointContactsAdoptThePathAtItsFirstPointAndMoveAlong) {
  std::vector<Transform*> points = LevelWaypoints::Points(*path);
  Frames(1);  // the level manager collects its paths on its first update
  alert->WaypointTouched(points[2]);
  EXPECT_FALSE(alert->waypointsContainer) << "no path is known before its first point";
  EXPECT_EQ(alert->currentWaypoint, 0);
  alert->WaypointTouched(points[0]);
  EXPECT_EQ(alert->waypointsContainer.get(), path);
  EXPECT_EQ(alert->currentWaypoint, 1);
  // Contact sets the index to the touched point plus one rather than adding one to the old value:
  // point 3 takes it from 1 to 4, so points missed on the way are skipped.
  alert->WaypointTouched(points[3]);
  EXPECT_EQ(alert->currentWaypoint, 4);
  alert->WaypointTouched(points[4]);
  EXPECT_EQ(alert->currentWaypoint, 5);
  // The index now equals the number of points and no longer names one. Touching an earlier point
  // must not pull it back into the path.
  alert->WaypointTouched(points[1]);
  EXPECT_EQ(alert->currentWaypoint, 5) << "past the end of the path: no more moves";
}

TEST_F(WrongWay, DrivingThroughAWaypointSphereCountsAsItsContact) {
  Frames(1);
  std::vector<Transform*> points = LevelWaypoints::Points(*path);
  // Brings the first waypoint to the car instead of driving there. The contact comes from real
  // physics and must lead to the same result as calling WaypointTouched directly.
  points[0]->SetPosition(car->transform().position() + glm::vec3(0, 0.5f, 0));
  Frames(3);
  EXPECT_EQ(alert->waypointsContainer.get(), path);
  EXPECT_EQ(alert->currentWaypoint, 1);
}

// ---- camera zones and the preview -------------------------------------------------------------

TEST_F(LevelObjects, CameraZoneShowsItsCameraAFifthOfASecondLaterAndTheExitHidesIt) {
  GameObject* player = Probe();
  GameObject* container = GameObject::Create("Container");
  GameObject* camGo = GameObject::Create("LevelCamera", &container->transform());
  auto* cam = camGo->AddComponent<VirtualCamera>();
  auto* target = camGo->AddComponent<GetTargetCamera>();
  target->virtualCamera = cam;
  // The camera sits below an inactive container, so showing and hiding the container is what sets
  // and clears its look-at target.
  container->SetActive(false);
  auto zone = [&](glm::vec3 at) {
    GameObject* go = GameObject::Create("Zone");
    go->transform().SetPosition(at);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize({6, 6, 2});
    box->SetIsTrigger(true);
    return go;
  };
  zone({0, 50, 0})->AddComponent<ActiveCameraController>()->virtualCameraContainer = container;
  // The zones are 30 apart and only 2 deep, so the 4 long probe is never in both at once.
  zone({0, 50, 30})->AddComponent<DeactiveCameraController>()->virtualCameraContainer = container;
  Frames(2);
  MoveTo(player, {0, 50, 0});
  EXPECT_FALSE(container->activeSelf()) << "not at once";
  Seconds(0.2f);
  EXPECT_TRUE(container->activeSelf());
  EXPECT_EQ(cam->lookAt(), &player->transform()) << "aimed at the player's car while shown";
  EXPECT_EQ(cam->follow(), nullptr);
  MoveTo(player, {0, 50, 30});
  // No extra wait here: hiding happens within the frames of the move, unlike showing, which is
  // delayed.
  EXPECT_FALSE(container->activeSelf());
  EXPECT_EQ(cam->lookAt(), nullptr) << "cleared when hidden";
}

TEST_F(LevelObjects, PreviewFinishesAtOnceAndASkippedTweenStopsAndHides) {
  auto* hud = GameObject::Create("Hud")->AddComponent<PreviewHud>();
  GameObject* characterCamera = GameObject::Create(PreviewMapController::kCharacterCameraName);
  characterCamera->SetActive(false);
  auto* preview = GameObject::Create("Preview")->AddComponent<PreviewMapController>();
  // Set before the first frame runs, since that frame already finishes the preview and activates
  // this camera.
  preview->camCharacterGO = characterCamera;
  Frames(1);
  EXPECT_EQ(hud->skip, std::vector<bool>{false});
  EXPECT_EQ(hud->select, std::vector<bool>{true});
  EXPECT_TRUE(characterCamera->activeSelf());

  preview->SkipPreview();
  // Still only the one entry from the start, so a skip without a tween does not touch the HUD.
  EXPECT_EQ(hud->skip.size(), 1u) << "nothing to skip without a running tween";
  GameObject* flyer = GameObject::Create("Flyer");
  float value = 0;
  // Runs from 0 to 10 over 5 s. Skipping after 1 s catches it midway, so a tween that was not
  // stopped would visibly change the value during the following second.
  TweenPtr tween = Tweens::Ptr(Tweens::To([&] { return value; }, [&](float v) { value = v; }, 10, 5));
  preview->TweenStarted({flyer, tween});
  Seconds(1);
  preview->SkipPreview();
  float stoppedAt = value;
  Seconds(1);
  EXPECT_FLOAT_EQ(value, stoppedAt) << "the tween stopped";
  EXPECT_FALSE(flyer->activeSelf());
  EXPECT_EQ(hud->skip.size(), 2u);
}

// ---- landing grounds of the jump mode --------------------------------------------------------

class FakeJumpManager : public GameManager, public JumpGameLink {
 public:
  bool start = false, jumping = false, triggered = false;
  std::vector<glm::vec3> cameras;
  int explosions = 0;
  bool IsStart() const override { return start; }
  bool IsJumping() const override { return jumping; }
  bool IsTriggered() const override { return triggered; }
  void SetTriggered(bool t) override { triggered = t; }
  void SpawnCamera(const glm::vec3& p) override { cameras.push_back(p); }
  void PlayExplosion(bool) override { ++explosions; }
};

// Remembers the gate handed over on entry and returns it from TriggerEnd, which is how a ground
// can later learn where the end gate stands.
class FakeLevelJumpManager : public LevelManager, public LevelJumpLink {
 public:
  int starts = 0;
  Ref<GameObject> end;
  void OnTriggerStartEnter() override { ++starts; }
  void OnTriggerEndEnter(GameObject* e) override { end = e; }
  GameObject* TriggerEnd() const override { return end.get(); }
};

TEST_F(LevelObjects, TerrainBeforeTheEndGateLosesAfterItWinsWithACameraAndOnlyOnce) {
  auto* jump = GameObject::Create("JumpManager")->AddComponent<FakeJumpManager>();
  GameObject* groundGo = GameObject::Create("Terrain");
  groundGo->transform().SetPosition({0, 0, 100});
  auto* terrain = groundGo->AddComponent<TerrainGroundController>();
  GameObject* carGo = Probe("Player", {0, 3, 80});
  auto* carCollider = carGo->GetComponent<BoxCollider>();
  Frames(2);

  GameStateManager::Play();
  // The jumping flag is still false, so touching the terrain loses. The landing also sets the
  // triggered latch.
  terrain->Landed(carCollider, carGo->transform().position());
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::WaitGameOver);
  EXPECT_EQ(jump->explosions, 1);

  // Clears the latch and, two lines down, restores Play, since the lost landing changed both.
  // Otherwise the second landing would be ignored.
  jump->triggered = false;
  jump->jumping = true;
  GameStateManager::Play();
  terrain->Landed(carCollider, carGo->transform().position());
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::WaitComplete);
  ASSERT_EQ(jump->cameras.size(), 1u);
  EXPECT_NEAR(glm::distance(jump->cameras[0], carCollider->ClosestPoint({0, 0, 100})), 0, 1e-3f);
  // The car is centred at z = 80 and is 4 long, so its front face, the part nearest the terrain at
  // z = 100, lies at 80 + 4 / 2 = 82.
  EXPECT_NEAR(jump->cameras[0].z, 82, 0.05f) << "the car's point nearest the ground";

  // Play is restored but the latch stays set, so only the latch can reject this landing. The
  // explosion total remains 2, one for each of the landings that counted.
  GameStateManager::Play();
  terrain->Landed(carCollider, carGo->transform().position());  // the bounce
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play);
  EXPECT_EQ(jump->explosions, 2);
  EXPECT_EQ(jump->cameras.size(), 1u);
}

TEST_F(LevelObjects, CityGroundWinsOnlyAheadOfTheEndGate) {
  auto* jump = GameObject::Create("JumpManager")->AddComponent<FakeJumpManager>();
  auto* level = GameObject::Create("LevelJump")->AddComponent<FakeLevelJumpManager>();
  GameObject* gate = GameObject::Create("EndGate");
  gate->transform().SetPosition({0, 0, 50});
  gate->AddComponent<BoxCollider>()->SetIsTrigger(true);
  gate->AddComponent<TriggerEndController>();
  auto* city = GameObject::Create("City")->AddComponent<CityGroundController>();
  GameObject* anything = Probe("Untagged", {0, 0, 0});
  Frames(2);
  // Contact with the gate is what registers it with the level manager. The city ground needs that
  // gate as its reference, so this has to come before any landing.
  MoveTo(anything, {0, 0, 50});  // any collider opens the end gate
  ASSERT_EQ(level->TriggerEnd(), gate);

  GameStateManager::Play();
  jump->jumping = true;
  // The gate stands at z = 50. A landing at z = 40 is short of it and must leave the latch unset,
  // so that the landing at z = 70 can still win.
  city->Landed({0, 0, 40});
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Play) << "behind the gate";
  EXPECT_FALSE(jump->triggered);
  city->Landed({3, 0, 70});
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::WaitComplete);
  EXPECT_EQ(jump->explosions, 1);
  // Unlike the terrain, a win on city ground spawns no camera.
  EXPECT_TRUE(jump->cameras.empty());
}

}  // namespace
