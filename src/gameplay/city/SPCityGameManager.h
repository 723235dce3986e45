#pragma once
// The special city's mode manager (scene "SpecialCityGamePlay"). The city is played in timed
// runs: `counterTime` counts down in Play while `isCountDown`; when it runs out the run ends,
// through the wait screen that announces an interstitial (WaitComplete) when one is due, or
// straight to Complete. The coin offer that follows starts the next run without a reload
// (the offer calls `StartNextRun`).
//
// Drifts and air time are the run's events: the car's senders report them to `UpdateEvent`
// (the HUD shows a banner for each), and a banner that retires pays through `HideEvent`:
// 5 coins per metre of drift, 100 per second in the air, truncated.
//
// "RateCount" rises once per run: at WaitComplete (the base reaction) or, without an ad due,
// just before Complete.
//
// A fall out of the city puts the car back on its spawn slot (CarsSpecialCityManager) with
// control given back; the city never runs out of respawns. Restart (the pause panel) starts
// the run again on the spawn slot.
#include <functional>

#include "gameplay/GameplayManagerBase.h"
#include "gameplay/missions/MissionEvents.h"

class SubMissionsProgressController;

class SPCityGameManager : public GameManager, public MissionEventReceiver {
 public:
  static constexpr const char* kLevelName = "SpecialCityLevel";
  static constexpr const char* kEndPlacement = "EndSessionSPCity";

  // Whether an interstitial is due now (the ad front's pacing); replaceable for tests.
  static std::function<bool()> isTimeToShowAds;

  // The running city manager, or null (another mode, or none).
  static SPCityGameManager* Instance();

  // ---- fields --------------------------------------------------------------------------
  Ref<SubMissionsProgressController> _eventController;  // the run's events, registered by it
  float counterTime = 0;                                  // seconds left in the run
  bool isCountDown = true;

  SubMissionsProgressController* EventController() const { return _eventController.get(); }
  bool IsCountDown() const { return isCountDown; }
  void SetIsCountDown(bool value) { isCountDown = value; }

  // Coins an event banner pays for its total (0 for types other than drift and air time).
  static int EventReward(ESubMissionType type, float value);

  // ---- operations ----------------------------------------------------------------------
  // Start (or stop) the player car's engine and give (or take) control.
  void ActiveCar(bool isActive);
  // counterTime = the run length.
  void ResetTime();
  // Ends the run one second later (bindable).
  void End();
  // What closing a coin offer does: state Play, the countdown on, a fresh run.
  void StartNextRun();

  // ---- MissionEventReceiver ------------------------------------------------------------
  void UpdateEvent(Base::Tallowin::SubMissionGameData::ESubMissionType type, float value) override;
  void SetEventController(SubMissionsProgressController* controller) override;

  // ---- GameManager ---------------------------------------------------------------------
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnGameStateChanged(GameState current, GameState last, const std::any& data) override;
  void RespawnCar() override;
  void HideEvent(ESubMissionType type, float value) override;
  std::string_view TypeName() const override { return "SPCityGameManager"; }

 private:
  void EndRun();
  Routine DORestartRun();
};
