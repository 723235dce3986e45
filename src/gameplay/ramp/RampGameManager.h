#pragma once
// The Doda ramp mode's manager (scene "RampGamePlay"). It looks the chosen level up in the
// catalogue, counts play time and mission progress between the start line (save point 0) and
// the finish, judges the run at `WaitComplete` (stars, coins, the stored best result), and
// moves on to `Complete` 4 s of real time later, with the completion interstitial and the win
// analytics at 3 s.
//
// Callers:
//   mission senders and the HUD's bars  UpdateMainMissionProgress / UpdateSubMissionsProgress
//                                       (ignored before save point 0 and after the finish)
//   level manager at save point 0       StartMainMission()
//   finish trigger                      see ramp/FinishTrigger.h
//   scene data                          End()  (-> WaitComplete)
//   end screens                         StarMainMission(), StarSubMission(), LevelReward()
//
// Rewards: main-mission stars 1 / 2 / 3 pay 1000 / 2000 / 4500 coins, each achieved
// sub-mission one star and 500. The coins are credited by the complete screen, which reads
// `LevelReward()`.
#include <vector>

#include "data/Tallowin/UserLevelData.h"
#include "gameplay/GameplayManagerBase.h"

class MissionProgressController;
class SubMissionsProgressController;

class RampGameManager : public GameManager {
 public:
  using EMainMissionType = Base::Tallowin::MainMissionGameData::EMainMissionType;
  using SubMissionGameData = Base::Tallowin::SubMissionGameData;
  using UserLevelData = Base::Tallowin::UserLevelData;

  static constexpr float kWinStepDelay = 3;   // real seconds from WaitComplete to the win step
  static constexpr float kCompleteDelay = 4;  // real seconds from WaitComplete to Complete
  static constexpr const char* kCompletePlacement = "CompleteLevel";

  // The running ramp manager, or null (another mode, or none).
  static RampGameManager* Instance();

  // ---- fields --------------------------------------------------------------------------
  bool isMainMissionStarted = false;
  Ref<MissionProgressController> mainMissionProgressController;      // registered by the HUD bar
  Ref<SubMissionsProgressController> subMissionsProgressController;  // registers itself
  int starMainMission = 0;
  int starSubMission = 0;
  int levelReward = 0;

  // ---- readers -------------------------------------------------------------------------
  int StarMainMission() const { return starMainMission; }
  int StarSubMission() const { return starSubMission; }
  int LevelReward() const { return levelReward; }
  bool IsMainMissionStarted() const { return isMainMissionStarted; }
  // (The two controllers are read through the fields above.)

  // ---- progress ------------------------------------------------------------------------
  void UpdateMainMissionProgress(EMainMissionType missionType, float value);
  // Also shows the HUD's event banner for that type and value.
  void UpdateSubMissionsProgress(SubMissionGameData::ESubMissionType missionType, float value);
  // Save point 0 was passed.
  void StartMainMission() { isMainMissionStarted = true; }
  // The finish was passed (after the finish's own reports and WaitComplete).
  void StopMainMission() { isMainMissionStarted = false; }

  // WaitComplete (bindable in scene data).
  void End();

  // ---- judging -------------------------------------------------------------------------
  // Stars, coins and the stored result. Runs once per level, at WaitComplete.
  void CalculateReward();
  // Stars for main-mission progress against the bounds (3-star bound first): 3 - i at the
  // first bound i with progress <= bound, 0 when none is met.
  static int MainMissionStars(const std::vector<float>& bounds, float progress);
  // Coins for main-mission stars (0 for anything but 1, 2, 3).
  static int MainMissionReward(int stars);
  // The sub-mission rule: progress > 0, and <= target for RaceTime, >= target for the others.
  static bool IsSubMissionAchieved(SubMissionGameData::ESubMissionType type, float progress, float target);
  // Progress of one sub-mission type so far (0 without an accumulator).
  float SubMissionProgress(SubMissionGameData::ESubMissionType type) const;
  float MainMissionProgress() const;
  // The record UpdateUserData stores, from the current stars and progress.
  UserLevelData BuildLevelResult() const;

  // ---- lifecycle and reactions ---------------------------------------------------------
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnGameStateChanged(GameState current, GameState last, const std::any& data) override;
  void UpdateUserData() override;
  std::string_view TypeName() const override { return "RampGameManager"; }

 private:
  Routine IEWaitComplete();
  void WinStep();

  int season_ = 0;
  int level_ = 0;
  bool rewardCalculated_ = false;
};
