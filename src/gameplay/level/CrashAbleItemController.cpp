/*
 * Reacts to the player's car hitting a prop: the contact is resolved to the tagged object, the
 * trigger goes off, the sound plays and OnCrash runs. A speed() of 90 gives a crash strength of 90
 * / 3.6 * 0.6 = 15.
 */
#include "gameplay/level/CrashAbleItemController.h"

#include "gameplay/level/LevelContact.h"
#include "gameplay/vehicles/CarSoundController.h"
#include "platform/vehicle/CarController.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

void CrashAbleItemController::Awake() {
  if (!collider) collider = GetComponent<Collider>();
}

void CrashAbleItemController::OnTriggerEnter(Collider& other) {
  GameObject* player = LevelContact::PlayerObject(other);
  if (!player) return;
  if (collider) collider->SetEnabled(false);
  // Heard as a crash as hard as the car drove into it.
  if (auto* car = player->GetComponent<CarController>())
    if (auto* sound = player->GetComponent<CarSoundController>()) sound->Crash(car->speed() / 3.6f * kCrashShare);
  // Runs even when the player object lacks a car or sound component.
  CrashAction();
}

void CrashAbleItemController::CrashAction() { OnCrash.Invoke(); }
