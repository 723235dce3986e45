#include "gameplay/level/OutLevelController.h"

#include "Base/GameStateManager.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/level/LevelContact.h"
#include "platform/core/GameObject.h"

void OutLevelController::OnTriggerEnter(Collider& other) {
  if (LevelContact::IsPlayer(other)) CarOut();
}

void OutLevelController::OnCollisionEnter(const Collision& collision) {
  if (LevelContact::IsPlayer(collision)) CarOut();
}

void OutLevelController::CarOut() {
  if (GameStateManager::CurrentState() != GameState::Play) return;
  GameManager* gm = GameManager::Instance();
  if (!gm || gm->IsReSpawn()) return;
  gm->CarOutLevel();
}
