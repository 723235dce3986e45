#include "gameplay/level/BoostSpeedController.h"

#include "gameplay/level/LevelContact.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/vehicle/CarController.h"

void BoostSpeedController::OnTriggerEnter(Collider& other) {
  GameObject* player = LevelContact::PlayerObject(other);
  if (!player) return;
  CarController* car = player->GetComponent<CarController>();
  if (!car) return;
  ++timesFired_;
  car->SetBoost(true);
  car->SetBoostInput(1);
  StartCoroutine(DOBoost(car));
}

Routine BoostSpeedController::DOBoost(Ref<CarController> car) {
  co_await WaitForSecondsRealtime(kBoostSeconds);
  if (!car) co_return;
  car->SetBoost(false);
  car->SetBoostInput(0);
}
