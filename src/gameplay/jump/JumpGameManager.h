#pragma once
// The car-jump mode's manager (scene "JumpGamePlay"). The start gate starts a countdown to the
// end gate; the end gate starts the flight, measured as the straight-line distance from the
// gate to the car and the time since the gate; the first landing contact judges it (see
// level/JumpGateControllers.h):
//   good landing   WaitComplete: the flight freezes, the distance sets the rating; once the car
//                  stands, Complete 3 s later (and the "Success" interstitial at 4 s)
//   touch-down     WaitGameOver: rating Fail; 3 s later the "Bad" interstitial and GameOver
//   time out       ReviceContinue (the revive offer; a revive gives 30 s more)
// All end delays run on real time. The pay-out is the success screen's (see JumpReward.h).
//
// Analytics "level" text: "JUMP_<level>" with the current jump level.
#include <string>

#include "gameplay/GameplayManagerBase.h"
#include "gameplay/level/JumpModeLink.h"

class JumpGameManager : public GameManager, public JumpGameLink {
 public:
  static constexpr float kStartTime = 60;        // s to reach the end gate
  static constexpr float kCompleteDelay = 3;     // real s from the car at rest to Complete
  static constexpr float kSuccessInterDelay = 4; // real s from the car at rest to the interstitial
  static constexpr float kGameOverDelay = 3;     // real s from WaitGameOver to GameOver
  static constexpr float kStrandedTime = 5;      // s at rest past the end gate, no landing: a bad jump
  static constexpr const char* TAG = "[JumpGameManager] ";

  // The running jump manager, or null (another mode, or none).
  static JumpGameManager* Instance();

  // ---- fields --------------------------------------------------------------------------
  bool isStart = false;
  bool isJumping = false;
  float counterTime = kStartTime;
  float distance = 0;
  bool isTriggered = false;
  bool isFinish = false;
  ::FinishType _finishType = ::FinishType::None;
  Ref<VirtualCamera> cameraFinish;
  // Where the finish camera stands from the landing point (the template's place and turn).
  glm::vec3 cameraFinishOffset{18, 9, 34};
  // The wreck grinds along the landing ground: its drag from the landing on, so that it comes
  // to rest in a few seconds instead of rolling on for a minute.
  float landingDrag = 1.2f;

  // ---- readers -------------------------------------------------------------------------
  bool IsJumping() const override { return isJumping; }
  bool IsStart() const override { return isStart; }
  bool IsTriggered() const override { return isTriggered; }
  float Distance() const { return distance; }
  ::FinishType FinishType() const { return _finishType; }
  float CounterTime() const { return counterTime; }

  // ---- operations (bindable) -----------------------------------------------------------
  void SetStartCounting(bool value) { isStart = value; }
  void SetJumping(bool value) { isJumping = value; }
  void SetTime(float value) { counterTime = value; }
  void SetTriggered(bool value) override { isTriggered = value; }
  // Stores the rating and shows its picture on the HUD.
  void SetOverType(::FinishType type);
  // The rating of the distance flown.
  void SetOverTypeByDistance();
  // The finish camera at `position`, aimed at the car.
  void SpawnCamera(const glm::vec3& position) override;
  void PlayExplosion(bool isPlay) override;

  // "JUMP_<current jump level>".
  static std::string LevelText();
  static int CurrentJumpLevel();

  // ---- lifecycle -----------------------------------------------------------------------
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnGameStateChanged(GameState current, GameState last, const std::any& data) override;
  std::string_view TypeName() const override { return "JumpGameManager"; }

 private:
  void CountDown(float dt);
  void CheckLanding();
  void MeasureFlight(float dt);
  void GiveUpWhenStranded(float dt);
  void SetControl(bool on);
  void GrindToHalt();
  void ShowInterstitial(const char* placement);
  Routine IEComplete();
  Routine IEGameOver();

  bool gameOverStarted_ = false;
  float restingTime_ = 0;  // s the car has stood still while the flight is measured
};
