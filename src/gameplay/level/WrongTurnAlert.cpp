/*
 * Tells the player when the car heads away from its next waypoint. Trigger contacts feed
 * WaypointTouched, which sets the path and index that Check reads; a one-second coroutine drives
 * Check. Check flips isWrongWay, which makes the HUD call and the sound coroutine start or stop
 * once per change and not at every check.
 */
#include "gameplay/level/WrongTurnAlert.h"

#include "Base/GameStateManager.h"
#include "gameplay/GameplayHud.h"
#include "gameplay/level/LevelContact.h"
#include "gameplay/level/LevelWaypoints.h"
#include "gameplay/ramp/LevelRampManager.h"
#include "gameplay/ramp/RampGameManager.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/vehicle/CarController.h"
#include "presentation/SoundManager.h"

void WrongTurnAlert::Start() {
  started_ = true;
  checkRoutine_ = StartCoroutine(DOCheck());
}

void WrongTurnAlert::OnEnable() {
  // Before Start has run this does nothing, as Start launches the first loop itself. Later it
  // restarts the loop that OnDisable stopped, and the IsRunning test prevents two loops side by
  // side.
  if (started_ && !checkRoutine_.IsRunning()) checkRoutine_ = StartCoroutine(DOCheck());
}

void WrongTurnAlert::OnDisable() {
  StopCoroutine(checkRoutine_);
  StopCoroutine(soundRoutine_);
}

Routine WrongTurnAlert::DOCheck() {
  co_await WaitForSeconds(1);
  for (;;) {
    Check();
    co_await WaitForSeconds(1);
  }
}

Routine WrongTurnAlert::DOAlertSound() {
  for (;;) {
    SoundManager::Play(kAlertSound);
    co_await WaitForSeconds(kAlertRepeat);
  }
}

void WrongTurnAlert::Check() {
  CarController* car = GetComponent<CarController>();
  if (!car || !gameObject()->CompareTag(LevelContact::PLAYER_TAG)) return;
  if (!car->canControl() || !car->isGrounded()) return;
  RampGameManager* ramp = RampGameManager::Instance();
  if (!ramp || !ramp->IsMainMissionStarted()) return;
  if (GameStateManager::CurrentState() != GameState::Play) return;
  RampWaypointPath* path = waypointsContainer.get();
  if (!path) return;
  std::vector<Transform*> points = LevelWaypoints::Points(*path);
  // Once the last waypoint is touched the index equals the count, so checks end here until the
  // start of a path is touched.
  if (currentWaypoint < 0 || currentWaypoint >= static_cast<int>(points.size())) return;

  glm::vec3 toPoint = points[static_cast<std::size_t>(currentWaypoint)]->position() - transform().position();
  // Normalizing a zero-length vector would divide by zero and give a meaningless dot.
  if (glm::length(toPoint) < 1e-4f) return;
  float dot = glm::dot(glm::normalize(toPoint), transform().forward());
  // The dot is the cosine of the angle between heading and target: -0.7 is about 134 degrees, 0.7
  // about 46. The gap between them keeps the alert from flickering near one limit.
  if (dot < kWrongDot && !isWrongWay) {
    isWrongWay = true;
    if (GameplayHud* hud = GameplayHud::Instance()) hud->ShowWrongWayAlertVfx();
    soundRoutine_ = StartCoroutine(DOAlertSound());
  } else if (dot > kRightDot && isWrongWay) {
    isWrongWay = false;
    if (GameplayHud* hud = GameplayHud::Instance()) hud->HideWrongWayAlertVfx();
    StopCoroutine(soundRoutine_);
  }
}

void WrongTurnAlert::OnTriggerEnter(Collider& other) { WaypointTouched(&other.transform()); }

void WrongTurnAlert::WaypointTouched(const Transform* waypoint) {
  if (!waypoint) return;
  if (RampWaypointPath* path = LevelWaypoints::PathStartingAt(waypoint)) {
    waypointsContainer = path;
    currentWaypoint = 0;
  }
  RampWaypointPath* path = waypointsContainer.get();
  if (!path || currentWaypoint < 0 || currentWaypoint >= LevelWaypoints::Count(*path)) return;
  int index = LevelWaypoints::IndexOf(*path, waypoint);
  // Order is not enforced: touching index 3 while 1 is expected moves on to 4, and touching an
  // earlier waypoint moves back.
  if (index >= 0) currentWaypoint = index + 1;
}
