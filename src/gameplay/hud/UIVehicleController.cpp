/*
 * Keeps the respawn read-out in step with the game manager by redrawing it on each respawn event,
 * from Start until the component is disabled.
 */
#include "gameplay/hud/UIVehicleController.h"

#include "gameplay/GameplayManagerBase.h"
#include "platform/core/GameObject.h"
#include "platform/core/Localization.h"
#include "platform/ui/Widgets.h"

void UIVehicleController::Start() {
  if (GameManager* gm = GameManager::Instance()) {
    respawnToken_ = gm->OnRespawn.Add([this] { Refresh(); });
    subscribedTo_ = gm;
  }
  Refresh();
}

void UIVehicleController::OnDisable() {
  // The token goes back to the manager that issued it, which Instance() may no longer return by
  // now.
  if (GameManager* gm = subscribedTo_.get(); gm && respawnToken_) gm->OnRespawn.Remove(respawnToken_);
  respawnToken_ = 0;
  subscribedTo_.reset();
}

void UIVehicleController::Refresh() {
  GameManager* gm = GameManager::Instance();
  int left = gm ? gm->AmountRespawn() : 0;
  if (Text* t = amountRespawnTxt.get()) t->text = Tr("HUD_RESPAWNS_LEFT", left);
  if (Image* icon = respawnIcon.get()) icon->gameObject()->SetActive(left > 0);
}
