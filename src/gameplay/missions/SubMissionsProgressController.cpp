/*
 * Adds up stunt reports per sub-mission type in a small list that is searched linearly, after
 * handing itself to the running manager in Start.
 */
#include "gameplay/missions/SubMissionsProgressController.h"

#include "gameplay/GameplayManagerBase.h"
#include "gameplay/missions/MissionEvents.h"
#include "gameplay/ramp/RampGameManager.h"

void SubMissionsProgressController::Start() {
  GameManager* gm = GameManager::Instance();
  if (auto* ramp = dynamic_cast<RampGameManager*>(gm))
    ramp->subMissionsProgressController = Ref<SubMissionsProgressController>(this);
  else if (auto* city = dynamic_cast<MissionEventReceiver*>(gm))
    city->SetEventController(this);
}

void SubMissionsProgressController::UpdateCurrentProgress(ESubMissionType missionType, float value) {
  // Without a ramp manager this gate does not apply and every report is added.
  if (auto* ramp = RampGameManager::Instance(); ramp && !ramp->isMainMissionStarted) return;
  for (SubMissionGameData& mission : missions) {
    if (mission.missionType != missionType) continue;
    mission.missionValue += value;
    return;
  }
  // First report of this type. Drift 1.2, AirTime 0.5, Drift 1.1 leaves two entries: Drift 2.3,
  // then AirTime 0.5.
  SubMissionGameData fresh;
  fresh.missionType = missionType;
  fresh.missionValue = value;
  missions.push_back(fresh);
}

float SubMissionsProgressController::GetCurrentProgress(ESubMissionType missionType) const {
  for (const SubMissionGameData& mission : missions)
    if (mission.missionType == missionType) return mission.missionValue;
  // A type not reported yet reads as 0, and no entry is created for it.
  return 0;
}
