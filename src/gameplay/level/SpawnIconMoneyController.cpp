/*
 * Passes the configured icon count to the HUD, or does nothing without one.
 */
#include "gameplay/level/SpawnIconMoneyController.h"

#include "gameplay/GameplayHud.h"
#include "platform/core/GameObject.h"

void SpawnIconMoneyController::SpawnIcon() {
  if (GameplayHud* hud = GameplayHud::Instance()) hud->SpawnIconMoney(glm::vec2(0), iconAmount);
}
