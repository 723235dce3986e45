/*
 * Turns what the car does into progress reports for the running game mode. The drift and air-time
 * senders poll a MissionCar every frame and pass their amounts to SendStuntProgress, which picks
 * the manager by mode. Pickups and obstacles react to contacts instead, filter them with
 * IsPlayerContact and call the ramp manager directly.
 */
#include "gameplay/missions/MissionSender.h"

#include <cmath>

#include "Base/GameStateManager.h"
#include "data/Constant.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/missions/MissionEvents.h"
#include "gameplay/ramp/RampGameManager.h"
#include "platform/core/Contacts.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"

using ESubMissionType = Base::Tallowin::SubMissionGameData::ESubMissionType;
using EMainMissionType = Base::Tallowin::MainMissionGameData::EMainMissionType;

// The body is checked as well because a car's collider may sit on an untagged child while the tag
// is on the object holding the rigidbody.
bool IsPlayerContact(const Collider& other) {
  if (other.CompareTag(Constant::PLAYER_TAG)) return true;
  Rigidbody* body = other.attachedRigidbody();
  return body && body->CompareTag(Constant::PLAYER_TAG);
}

bool IsPlayerContact(const Collision& collision) {
  if (collision.collider && IsPlayerContact(*collision.collider)) return true;
  if (collision.gameObject && collision.gameObject->CompareTag(Constant::PLAYER_TAG)) return true;
  return collision.rigidbody && collision.rigidbody->CompareTag(Constant::PLAYER_TAG);
}

void SendStuntProgress(ESubMissionType type, float value) {
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  switch (gm->CurrentMode()) {
    case GameManager::ModeType::SpecialCity:
      // MissionEventReceiver is not related to GameManager by inheritance, so the dynamic_cast
      // finds it through the concrete manager. A manager that does not implement it yields null
      // and the step is dropped.
      if (auto* city = dynamic_cast<MissionEventReceiver*>(gm)) city->UpdateEvent(type, value);
      break;
    case GameManager::ModeType::DodaRamp:
      if (auto* ramp = dynamic_cast<RampGameManager*>(gm)) ramp->UpdateSubMissionsProgress(type, value);
      break;
    default:
      break;
  }
}

// ---- the car as the senders see it ------------------------------------------------------------

CarControllerMissionCar::CarControllerMissionCar(CarController* car) : car_(car) {}

bool CarControllerMissionCar::Exists() const {
  CarController* car = car_.get();
  return car && !car->IsDestroyRequested() && car->gameObject()->activeInHierarchy();
}
glm::vec3 CarControllerMissionCar::Position() const { return car_ ? car_->transform().position() : glm::vec3(0); }
float CarControllerMissionCar::Speed() const { return car_ ? car_->speed() : 0; }
bool CarControllerMissionCar::IsDrifting() const { return car_ && car_->isDrifting(); }
float CarControllerMissionCar::DriftAngle() const { return car_ ? car_->driftAngle() : 0; }
bool CarControllerMissionCar::AnyWheelGrounded() const { return car_ && car_->isGrounded(); }

namespace {
std::shared_ptr<MissionCar> CarOf(const Component& sender) {
  CarController* car = sender.GetComponentInParent<CarController>();
  // The component may be null when the sender has no car above it; the adapter is still created
  // and its Exists then stays false.
  return std::make_shared<CarControllerMissionCar>(car);
}
}  // namespace

// ---- drift ----------------------------------------------------------------------------------

void DriftMissionSender::Start() {
  // A car set beforehand, such as a test double, is kept.
  if (!car) car = CarOf(*this);
  if (car->Exists()) {
    start = car->Position();
    hasStart_ = true;
  }
}

void DriftMissionSender::Update() {
  if (!car || !car->Exists()) return;
  glm::vec3 position = car->Position();
  // Covers a car that did not exist yet in Start. Without it the first distance would be measured
  // from the world origin and could report a huge drift.
  if (!hasStart_) {
    start = position;
    hasStart_ = true;
  }
  if (car->IsDrifting() && std::fabs(car->DriftAngle()) > kMinDriftAngle) {
    // Drifting 0.4 m per frame in a straight line gives 0.4, 0.8, then 1.2: the first two return
    // with `start` unmoved, the third reports 1.2 and moves it. The whole distance is sent, not
    // rounded down to 1.
    float d = glm::distance(start, position);
    // Short stretches add up: `start` stays put until the drift reaches a metre.
    if (d < kMinDistance) return;
    SendStuntProgress(ESubMissionType::Drift, d);
  }
  // Also reached when not drifting, so ordinary driving never counts towards the next drift. A
  // remainder under a metre is lost when the drift ends.
  start = position;
}

// ---- air time -------------------------------------------------------------------------------

void OnAirMissionSender::Start() {
  if (!car) car = CarOf(*this);
}

void OnAirMissionSender::Update() {
  if (GameStateManager::CurrentState() != GameState::Play) return;
  // Exists must be asked first: the adapter answers false for AnyWheelGrounded when there is no
  // car, which would look like being airborne.
  if (!car || !car->Exists()) return;
  // The frame times add up to seconds: 30 airborne frames of 0.02 s report 0.6 in total.
  if (!car->AnyWheelGrounded() && car->Speed() > kMinSpeed) SendStuntProgress(ESubMissionType::AirTime, Time::deltaTime());
}

// ---- pickups and obstacles --------------------------------------------------------------------

void NitroPickupMissionSender::OnTriggerEnter(Collider& other) {
  // There is no latch here, unlike the obstacle, so re-entering the zone counts again.
  if (IsPlayerContact(other)) SendMissionAmount();
}

void NitroPickupMissionSender::SendMissionAmount() {
  if (RampGameManager* ramp = RampGameManager::Instance()) ramp->UpdateSubMissionsProgress(ESubMissionType::NitroPickup, 1);
}

void ObstacleMissionSender::OnTriggerEnter(Collider& other) {
  if (IsPlayerContact(other)) Hit();
}

void ObstacleMissionSender::OnCollisionEnter(const Collision& collision) {
  if (IsPlayerContact(collision)) Hit();
}

void ObstacleMissionSender::Hit() {
  if (isSended) return;
  // Set before reporting and even without a ramp manager, so an obstacle that fires both trigger
  // and collision callbacks counts once.
  isSended = true;
  if (RampGameManager* ramp = RampGameManager::Instance()) {
    ramp->UpdateSubMissionsProgress(ESubMissionType::ObstacleCrash, static_cast<float>(obstacleValue));
    ramp->UpdateMainMissionProgress(EMainMissionType::Point, static_cast<float>(pointValue));
  }
}
