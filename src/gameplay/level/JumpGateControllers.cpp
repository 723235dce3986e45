/*
 * Passes gate contacts on to the jump level and decides how a jump ends when the car touches a
 * landing ground. Both grounds funnel trigger and collision contacts into their own Landed, which
 * asks LandingManager whether a landing still counts. The flag set through SetTriggered is shared
 * by all grounds, so the first accepted landing closes the others.
 */
#include "gameplay/level/JumpGateControllers.h"

#include "Base/GameStateManager.h"
#include "gameplay/level/JumpModeLink.h"
#include "gameplay/level/LevelContact.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace {
// The landing rules shared by both grounds: Play, a jump manager, and not yet landed.
JumpGameLink* LandingManager() {
  // Null tells the caller to ignore the contact, whichever of the conditions failed.
  if (GameStateManager::CurrentState() != GameState::Play) return nullptr;
  JumpGameLink* jump = JumpGameLink::Current();
  if (!jump || jump->IsTriggered()) return nullptr;
  return jump;
}

glm::vec3 PlayerPosition(const Collider& other) {
  GameObject* player = LevelContact::PlayerObject(other);
  return player ? player->transform().position() : other.transform().position();
}
}  // namespace

void TriggerStartController::OnTriggerEnter(Collider&) {
  if (LevelJumpLink* level = LevelJumpLink::Current()) level->OnTriggerStartEnter();
}

void TriggerEndController::OnTriggerEnter(Collider&) {
  if (LevelJumpLink* level = LevelJumpLink::Current()) level->OnTriggerEndEnter(gameObject());
}

void TerrainGroundController::OnTriggerEnter(Collider& other) {
  if (LevelContact::IsPlayer(other)) Landed(&other, PlayerPosition(other));
}

void TerrainGroundController::OnCollisionEnter(const Collision& collision) {
  if (!collision.collider || !LevelContact::IsPlayer(*collision.collider)) return;
  Landed(collision.collider, PlayerPosition(*collision.collider));
}

void TerrainGroundController::Landed(const Collider* carCollider, const glm::vec3& carPosition) {
  JumpGameLink* jump = LandingManager();
  if (!jump) return;
  // Marked before the outcome is handled, so a further contact from the same landing finds it
  // already decided.
  jump->SetTriggered(true);
  if (jump->IsJumping()) {
    GameStateManager::WaitComplete();
    glm::vec3 ground = transform().position();
    // The camera goes to the point of the car's collider nearest this object's origin, or to the
    // car's position without a collider.
    jump->SpawnCamera(carCollider ? carCollider->ClosestPoint(ground) : carPosition);
  } else {
    GameStateManager::WaitGameOver();
  }
  jump->PlayExplosion(true);
}

void CityGroundController::OnTriggerEnter(Collider& other) {
  if (LevelContact::IsPlayer(other)) Landed(PlayerPosition(other));
}

void CityGroundController::OnCollisionEnter(const Collision& collision) {
  if (!collision.collider || !LevelContact::IsPlayer(*collision.collider)) return;
  Landed(PlayerPosition(*collision.collider));
}

void CityGroundController::Landed(const glm::vec3& carPosition) {
  JumpGameLink* jump = LandingManager();
  // Returning before SetTriggered keeps the landing open: a contact before take-off or short of
  // the gate does not use it up.
  if (!jump || !jump->IsJumping()) return;
  LevelJumpLink* level = LevelJumpLink::Current();
  GameObject* gate = level ? level->TriggerEnd() : nullptr;
  if (!gate) return;
  glm::vec3 toCar = carPosition - gate->transform().position();
  // A zero-length vector has no direction to normalize.
  if (glm::length(toCar) < 1e-5f) return;
  // With the gate at z = 100 facing +Z, a car at z = 130 gives 1 and counts; at z = 90 it gives -1
  // and is ignored, as is a car exactly level with the gate (0).
  if (glm::dot(gate->transform().forward(), glm::normalize(toCar)) <= 0) return;
  jump->SetTriggered(true);
  GameStateManager::WaitComplete();
  jump->PlayExplosion(true);
}
