#pragma once
// The jump level scene's manager ("JUMP_LV<level>"): the gates report to it, it tells the jump
// manager and the HUD, and on WaitComplete it opens the next jump level (never past the last).
// A save point 0, if the level has one, hides the get-out-of-vehicle button.
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/level/JumpModeLink.h"

class LevelJumpManager : public LevelManager, public LevelJumpLink {
 public:
  static LevelJumpManager* Instance();

  Ref<GameObject> triggerEnd;  // the end gate, once passed

  GameObject* TriggerEnd() const override { return triggerEnd.get(); }
  // Start gate: the countdown runs (not again once the end gate is passed).
  void OnTriggerStartEnter() override;
  // End gate: the flight is measured from `endTrigger` (not again after the landing).
  void OnTriggerEndEnter(GameObject* endTrigger) override;
  void SavePointEnter(SavePointController* savePoint) override;
  void OnGameStateChanged(GameState current, GameState last, const std::any& data) override;
  std::string_view TypeName() const override { return "LevelJumpManager"; }

  // The unlock rule: level >= highest and level + 1 < levelCount.
  static bool ShouldUnlockNext(int level, int highestLevel, int levelCount);
};
