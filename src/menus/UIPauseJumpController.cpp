/*
 * Gives the common restart its jump scenes, taking the current level from the user data, or level
 * 0 without it.
 */
#include "menus/UIPauseJumpController.h"

#include "data/UserDataManager.h"
#include "flow/SceneNames.h"

void UIPauseJumpController::RestartLevel() {
  UserDataManager* progress = UserDataManager::Instance();
  int level = progress ? progress->GetCurrenJumpModeLevel() : 0;
  ReloadLevel(SceneNames::JumpGamePlay, SceneNames::JumpLevel(level));
}
