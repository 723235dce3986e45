/*
 * Sorts what touches the zone into the player's car and other cars. The first goes to CarOut,
 * which asks the game manager to handle leaving the level; the second goes to PutBack, which
 * returns the car to its recorded start.
 */
#include "gameplay/level/OutLevelController.h"

#include "Base/GameStateManager.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/level/LevelContact.h"
#include "gameplay/vehicles/StartPose.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/CarController.h"
#include "platform/core/GameObject.h"

namespace {

CarController* CarOf(const Collider& other) {
  // A car's collider can sit on a child object, so the car is looked up on the body that owns it.
  if (Rigidbody* body = other.attachedRigidbody()) return body->GetComponent<CarController>();
  return other.GetComponent<CarController>();
}

}  // namespace

void OutLevelController::OnTriggerEnter(Collider& other) {
  if (LevelContact::IsPlayer(other)) CarOut();
  else PutBack(CarOf(other));
}

void OutLevelController::OnCollisionEnter(const Collision& collision) {
  if (LevelContact::IsPlayer(collision)) CarOut();
  else if (collision.collider) PutBack(CarOf(*collision.collider));
}

bool OutLevelController::PutBack(CarController* car) {
  StartPose* start = car ? car->GetComponent<StartPose>() : nullptr;
  if (!start || car->gameObject()->CompareTag(LevelContact::PLAYER_TAG)) return false;
  car->Transport(start->position, start->rotation);
  return true;
}

void OutLevelController::CarOut() {
  if (GameStateManager::CurrentState() != GameState::Play) return;
  GameManager* gm = GameManager::Instance();
  // A car can touch the zone with several colliders; a pending respawn stops repeated reports.
  if (!gm || gm->IsReSpawn()) return;
  gm->CarOutLevel();
}
