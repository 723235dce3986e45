#include "gameplay/ramp/SavePointController.h"

#include "gameplay/GameplayManagerBase.h"
#include "gameplay/missions/MissionSender.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

void SavePointController::Awake() { collider = Ref<Collider>(GetComponent<Collider>()); }

void SavePointController::OnTriggerEnter(Collider& other) {
  if (IsPlayerContact(other)) Enter();
}

void SavePointController::Enter() {
  if (!collider) collider = Ref<Collider>(GetComponent<Collider>());  // made before its collider
  // Each save point counts once: its collider is off after the first entry.
  if (Collider* c = collider.get(); c && !c->enabled()) return;
  if (LevelManager* lm = LevelManager::Instance()) lm->SavePointEnter(this);
  if (GameObject* marker = cube.get()) marker->SetActive(false);
}
