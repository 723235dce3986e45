#pragma once
// The mode manager every gameplay scene holds exactly one of (`RampGameManager`,
// `JumpGameManager`, `SPCityGameManager` derive from `GameManager`), and the level manager every
// level scene holds (`LevelRampManager` derives from `LevelManager`).
//
// `GameManager` owns what all modes share: the reachable instance, the respawn budget and the
// fall-out-of-level handling, the paid repair, the finished-level counter "RateCount" with the
// reward cars and mode unlocks it drives, the return to the menu and the base reactions to game
// states. Level triggers, the HUD and the end screens reach it through `GameManager::Instance()`
// and must check it for null (a scene without a mode manager).
//
// Entry points for level objects:
//   out-of-level zone   if (state is Play && !gm->IsReSpawn()) gm->CarOutLevel();
//                       (CarOutLevel repeats both checks, so a plain call is safe too)
//   save point          LevelManager::Instance()->SavePointEnter(savePoint)  (see ramp/)
//   finish              see ramp/FinishTrigger.h
//   missions            RampGameManager::UpdateMainMissionProgress / UpdateSubMissionsProgress
//
// Timing: the respawn after a fall waits `respawnDelay` (2 s) of real time, so it runs even
// while paused; a fall during that wait is ignored (`isReSpawn`).
//
// The player's car: `ActivePlayerCar()` is the car set with `SetPlayerCar` (the code that seats
// the driver calls it) or, when none is set, the first active car tagged "Player". On foot the
// player is the driver, who then carries the tag: `ActivePlayer()` is whichever of the two it is.
//
// A fall puts the player back at the current save point; before save point 0 there is none, so
// the car (or the driver on foot) goes back to where the level put it out (its `StartPose`), on
// the start pad.
#include <any>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Base/AdsEnums.h"
#include "Base/GameStateManager.h"
#include "data/Tallowin/LevelData.h"
#include "data/Tallowin/ModeData.h"
#include "gameplay/GameplayHud.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

class CarController;
class VirtualCamera;
class SavePointController;

// Outside services the managers use, as replaceable calls. They start wired to the ad front
// (`AdsManager`); tests and tools may replace them, and an empty one turns that feature off (the
// call is logged and ignored). `showSelectMode` starts empty: the menu shell sets it.
struct GameplayServices {
  using ShowVideoReward = std::function<void(AdResult, const std::string&, const std::string&)>;
  using ShowInterstitial = std::function<void(AdResult, const std::string&, const std::string&, bool)>;
  // AdsManager::ShowVideoReward(onResult, placementName, itemName)
  static ShowVideoReward showVideoReward;
  // AdsManager::ShowInterstitial(onResult, placementName, itemName, forceToShow)
  static ShowInterstitial showInterstitial;
  // Opens the mode-selection screen (UIInstance.UISelectMode) once the menu has loaded.
  static inline std::function<void()> showSelectMode;
  // Back to the start-up wiring: the ad front, no mode-selection screen.
  static void Reset();
};

class GameManager : public Component {
 public:
  using ModeType = Base::Tallowin::ModeData::ModeType;
  using LevelData = Base::Tallowin::LevelData;
  using ESubMissionType = Base::Tallowin::SubMissionGameData::ESubMissionType;

  static constexpr const char* TAG = "[GameManager] ";
  static constexpr const char* kRepairPlacement = "Repair";

  // The running mode manager, or null (also once it is being destroyed).
  static GameManager* Instance();

  // ---- fields --------------------------------------------------------------------------
  int amountRespawn = 5;        // respawns left
  Event<> OnRespawn;            // after each respawn
  bool isReSpawn = false;       // from a fall until the car is back; falls are ignored meanwhile
  ModeType currentMode = ModeType::None;  // set by the subclass on its first update
  LevelData currentLevelData;   // the level being played (ramp mode fills it)
  float currentPlayTime = 0;    // seconds, counted by the subclass
  std::string charName;         // the driver object in use
  std::string carName;          // the car in use
  Ref<VirtualCamera> _virtualCameraController;  // the level's finish camera
  float respawnDelay = 2;       // real seconds from a fall to the respawn

  // ---- properties ----------------------------------------------------------------------
  int AmountRespawn() const { return amountRespawn; }
  bool IsReSpawn() const { return isReSpawn; }
  void SetIsReSpawn(bool value) { isReSpawn = value; }
  ModeType CurrentMode() const { return currentMode; }
  void SetCurrentMode(ModeType mode) { currentMode = mode; }
  const LevelData& CurrentLevelData() const { return currentLevelData; }
  float CurrentPlayTime() const { return currentPlayTime; }
  const std::string& CharName() const { return charName; }
  void SetCharName(std::string name) { charName = std::move(name); }
  const std::string& CarName() const { return carName; }
  void SetCarName(std::string name) { carName = std::move(name); }

  // ---- the player's car ----------------------------------------------------------------
  CarController* ActivePlayerCar() const;
  void SetPlayerCar(CarController* car);
  // The player's car, else the active object tagged "Player" (the driver on foot), or null.
  GameObject* ActivePlayer() const;
  // Where a respawn puts `player`: the current save point, else its start pose, else the
  // level manager's own pose; false when there is nowhere to go.
  bool RespawnPose(GameObject* player, glm::vec3& position, glm::quat& rotation) const;

  // ---- lifecycle -----------------------------------------------------------------------
  // Creation: the budget, the state subscription, the instance. Subclasses call this first.
  void Awake() override;
  // Gives way to the next level's manager.
  void OnDisable() override;
  void OnDestroy() override;

  // ---- virtual operations --------------------------------------------------------------
  // Subclasses call the base first.
  virtual void OnGameStateChanged(GameState current, GameState last, const std::any& data);
  // Puts the car back at the current save point (the fall handling calls it after the delay;
  // the ramp revive calls it at once).
  virtual void RespawnCar();
  // The subclass's stored result; the base stores nothing.
  virtual void UpdateUserData() {}
  // A HUD event banner closed with its total; the base pays nothing.
  virtual void HideEvent(ESubMissionType /*type*/, float /*value*/) {}

  // ---- operations ----------------------------------------------------------------------
  void PauseGame();   // time scale 0
  void ResumeGame();  // time scale 1
  // The car left the level. Only in Play and while no respawn is pending; else ignored.
  void CarOutLevel();
  // A revive was paid for: three more respawns.
  void AddAmountRespawn();
  // Rewarded repair: on a fully watched ad, the car is repaired and the button calms down.
  void RepairCar();
  // "RateCount" += 1, saved at once.
  void CountComplete();
  // "RateCount" is 3 or 5.
  static bool IsCanShowUnLockModePopup();
  // Loading screen, "MainMenu", state Main, then mode selection.
  void ReturnToSelectModeScreen();
  // The same without opening a screen.
  void ReturnToGarage();

  // ---- the Complete step, split for reading --------------------------------------------
  // One finished level closer to unlocking FreeCity, then SpecialCity (those still locked).
  void CheckUnlockGameMode();
  // The reward car for the current "RateCount" (1, 2, 7 -> reward 1, 2, 3), if not owned yet.
  void CheckUnlockRewardCar();
  // The reward number for a "RateCount" value, 0 for none.
  static int RewardCarNumber(int rateCount);

  // "season_level" for the analytics "level" parameter, from the progress record.
  static std::string LevelParam();

  std::string_view TypeName() const override { return "GameManager"; }

 protected:
  // The current ramp season and its current level from the progress record (0, 0 without one).
  static void CurrentSeasonLevel(int& season, int& level);
  // The per-level event name for season 0 levels 0..9: prefix + "_" + "0" + "_" + level.
  static std::string PerLevelEventName(const std::string& prefix, int season, int level);

 private:
  Routine DORespawnAfterDelay(float seconds);
  // Control of the player (car or driver on foot) on or off.
  void SetPlayerControl(GameObject* player, bool on);
  void ReturnToMenu(bool openSelectMode);

  static inline Ref<GameManager> instance_;
  GameStateManager::Listeners::Token stateToken_ = 0;
  Ref<CarController> playerCar_;
};

// The level scene's manager: its save points in child order and the one last passed.
class LevelManager : public Component {
 public:
  // The loaded level's manager, or null.
  static LevelManager* Instance();

  std::vector<SavePointController*> savePoints;
  int currentSavePointIndex = -1;
  Ref<GameObject> blocker;

  int CurrentSavePointIndex() const { return currentSavePointIndex; }
  // Pose of the save point at `currentSavePointIndex`; the manager's own pose without one.
  glm::vec3 GetCurrentSavePointPosition() const;
  glm::quat GetCurrentSavePointRotation() const;
  SavePointController* GetCurrentSavePoint() const;

  // Shows or hides the blocker object (bindable).
  void ActiveBlocker(bool isActive);

  // ---- virtual operations --------------------------------------------------------------
  virtual void OnGameStateChanged(GameState /*current*/, GameState /*last*/, const std::any& /*data*/) {}
  // First update: collect the save points among the children and number them 0, 1, 2, ...
  void Start() override;
  // A save point was entered by the player's car (the save point calls this): its collider
  // goes off, so each counts once, and it becomes the current one.
  virtual void SavePointEnter(SavePointController* savePoint);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  std::string_view TypeName() const override { return "LevelManager"; }

 protected:
  void CollectSavePoints();

 private:
  static inline Ref<LevelManager> instance_;
  GameStateManager::Listeners::Token stateToken_ = 0;
};
