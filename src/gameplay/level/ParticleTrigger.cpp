/*
 * Activates the listed effect objects on the player's contact and skips references that are empty.
 */
#include "gameplay/level/ParticleTrigger.h"

#include "gameplay/level/LevelContact.h"
#include "platform/core/GameObject.h"

void ParticleTrigger::OnTriggerEnter(Collider& other) {
  if (!LevelContact::IsPlayer(other)) return;
  for (auto& vfx : vfxs)
    if (vfx) vfx->SetActive(true);
}
