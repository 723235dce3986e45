/*
 * Ends a ramp run when the player's car crosses the line, in an order that lets the run's reports
 * reach the ramp manager before the run is judged.
 */
#include "gameplay/ramp/FinishTrigger.h"

#include "gameplay/missions/MissionSender.h"
#include "gameplay/ramp/RampGameManager.h"
#include "platform/core/GameObject.h"
#include "platform/vehicle/CarController.h"

void FinishTrigger::OnTriggerEnter(Collider& other) {
  if (IsPlayerContact(other)) Finish();
}

void FinishTrigger::Finish() {
  // Hidden after the first use, so a second crossing cannot judge the run again.
  if (!gameObject()->activeInHierarchy()) return;
  RampGameManager* ramp = RampGameManager::Instance();
  gameObject()->SetActive(false);
  if (!ramp) return;
  CarController* car = ramp->ActivePlayerCar();
  if (car) car->SetCanControl(false);
  using T = Base::Tallowin::SubMissionGameData::ESubMissionType;
  // The ramp manager drops sub-mission reports once the mission is stopped, so the reports come
  // before StopMainMission().
  ramp->UpdateSubMissionsProgress(T::RaceTime, ramp->currentPlayTime);
  if (ramp->amountRespawn > 4) ramp->UpdateSubMissionsProgress(T::PerfectLevel, 1);
  if (car) car->Stop();
  GameStateManager::WaitComplete();
  ramp->StopMainMission();
}
