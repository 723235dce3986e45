#include "gameplay/level/CrashAbleItemController.h"

#include "gameplay/level/LevelContact.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

void CrashAbleItemController::Awake() {
  if (!collider) collider = GetComponent<Collider>();
}

void CrashAbleItemController::OnTriggerEnter(Collider& other) {
  if (!LevelContact::IsPlayer(other)) return;
  if (collider) collider->SetEnabled(false);
  CrashAction();
}

void CrashAbleItemController::CrashAction() { OnCrash.Invoke(); }
