/*
 * Passes the gates' events on to the jump manager and the HUD, and records progress when a level
 * is completed. The end gate, once stored in `triggerEnd`, marks the flight as begun and from then
 * on blocks the start gate. Handlers extending the base class run its version first.
 */
#include "gameplay/jump/LevelJumpManager.h"

#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/GameplayHud.h"
#include "gameplay/jump/JumpGameManager.h"
#include "gameplay/ramp/SavePointController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

// The cast yields null when the running level manager is of another kind, so callers must test the
// result.
LevelJumpManager* LevelJumpManager::Instance() { return dynamic_cast<LevelJumpManager*>(LevelManager::Instance()); }

void LevelJumpManager::OnTriggerStartEnter() {
  JumpGameManager* jump = JumpGameManager::Instance();
  // Rolling back through the start gate after the flight began starts nothing again.
  if (!jump || triggerEnd) return;
  jump->SetStartCounting(true);
  if (GameplayHud* hud = GameplayHud::Instance()) {
    hud->ActiveCounterTimer(true);
    hud->UpdateCounterTimer(jump->CounterTime());
    hud->SetGetOutVehicleActive(false);
  }
}

void LevelJumpManager::OnTriggerEndEnter(GameObject* endTrigger) {
  JumpGameManager* jump = JumpGameManager::Instance();
  // A landing already judged freezes the flight for good.
  if (!jump || !endTrigger || jump->IsTriggered()) return;
  // Until the landing is judged, a further pass through the gate runs the steps below again; only
  // the log line is limited to the first.
  if (!triggerEnd) Log::Info("[LevelJumpManager] end gate passed: the flight is measured");
  triggerEnd = endTrigger;
  jump->SetStartCounting(false);
  jump->SetJumping(true);
  if (GameplayHud* hud = GameplayHud::Instance()) {
    hud->ActiveCounterTimer(false);
    hud->ActiveReward(true);
  }
}

void LevelJumpManager::SavePointEnter(SavePointController* savePoint) {
  LevelManager::SavePointEnter(savePoint);
  if (!savePoint || savePoint->savePointIndex != 0) return;
  if (GameplayHud* hud = GameplayHud::Instance()) hud->SetGetOutVehicleActive(false);
}

// Levels count from 0. With 10 levels and 8 the highest, finishing 8 opens 9, replaying 3 opens
// nothing, and finishing 9 opens nothing because 10 is not below the count.
bool LevelJumpManager::ShouldUnlockNext(int level, int highestLevel, int levelCount) {
  return level >= highestLevel && level + 1 < levelCount;
}

void LevelJumpManager::OnGameStateChanged(GameState current, GameState last, const std::any& data) {
  LevelManager::OnGameStateChanged(current, last, data);
  if (current != GameState::WaitComplete) return;
  // Without both managers and the jump catalogue there is no progress to compare, so the unlock is
  // skipped.
  UserDataManager* progress = UserDataManager::HasInstance() ? UserDataManager::Instance() : nullptr;
  GameDataManager* catalogue = GameDataManager::HasInstance() ? GameDataManager::Instance() : nullptr;
  if (!progress || !catalogue || !catalogue->jumpModeDatas) return;
  int level = progress->GetCurrenJumpModeLevel();
  int count = static_cast<int>(catalogue->jumpModeDatas->levelDatas.size());
  if (ShouldUnlockNext(level, progress->GetHighestJumpModeLevel(), count)) progress->SetHighestJumpModeLevel(level + 1);
}
