/*
 * Follows the car through a ramp level and opens the next one. The start line turns mission
 * counting on in RampGameManager, later save points give feedback, and the Complete state raises
 * the season's stored highest level. Waypoint paths are gathered once at Start, so a lookup before
 * it finds nothing.
 */
#include "gameplay/ramp/LevelRampManager.h"

#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/GameplayHud.h"
#include "gameplay/ramp/RampGameManager.h"
#include "gameplay/ramp/SavePointController.h"
#include "platform/core/GameObject.h"
#include "presentation/SoundManager.h"

const std::vector<Transform*>& RampWaypointPath::Waypoints() const { return transform().children(); }

int RampWaypointPath::IndexOf(const Transform* waypoint) const {
  if (!waypoint) return -1;
  const std::vector<Transform*>& points = Waypoints();
  for (std::size_t i = 0; i < points.size(); ++i)
    if (points[i] == waypoint) return static_cast<int>(i);
  return -1;
}

LevelRampManager* LevelRampManager::Instance() { return dynamic_cast<LevelRampManager*>(LevelManager::Instance()); }

void LevelRampManager::Start() {
  LevelManager::Start();
  waypointContainers = GetComponentsInChildren<RampWaypointPath>();
}

// A waypoint that sits later in a path gives null at once: the first path that contains it
// decides, and the remaining paths are not searched.
RampWaypointPath* LevelRampManager::GetWaypointsContainer(const Transform* firstWaypoint) const {
  for (RampWaypointPath* path : waypointContainers) {
    if (!path) continue;
    int index = path->IndexOf(firstWaypoint);
    if (index < 0) continue;
    return index == 0 ? path : nullptr;
  }
  return nullptr;
}

void LevelRampManager::SavePointEnter(SavePointController* savePoint) {
  LevelManager::SavePointEnter(savePoint);
  if (!savePoint) return;
  GameplayHud* hud = GameplayHud::Instance();
  if (savePoint->savePointIndex == 0) {
    if (RampGameManager* ramp = RampGameManager::Instance()) ramp->StartMainMission();
    if (hud) hud->SetGetOutVehicleActive(false);
  } else if (savePoint->savePointIndex > 0) {
    if (hud) hud->ShowCheckPointVfx();
    SoundManager::Play("CheckPoint");
  }
}

// Levels count from 0. With 10 levels, finishing level 3 at highest 3 unlocks 4; replaying 3 at
// highest 5 changes nothing, and level 9 has no successor since 9 + 1 is not below 10.
bool LevelRampManager::ShouldUnlockNext(int level, int highestLevel, int levelCount) {
  return level >= highestLevel && level + 1 < levelCount;
}

void LevelRampManager::OnGameStateChanged(GameState current, GameState last, const std::any& data) {
  LevelManager::OnGameStateChanged(current, last, data);
  if (current != GameState::Complete) return;
  UserDataManager* progress = UserDataManager::Instance();
  GameDataManager* catalogue = GameDataManager::Instance();
  if (!progress || !catalogue) return;
  int season = progress->_userData.currentRampSeason;
  auto* record = progress->GetUserRampSeason(season);
  const auto* seasonData = catalogue->GetRampSeasonData(season);
  // A season missing from the save or the catalogue leaves the progress as it is.
  if (!record || !seasonData) return;
  int count = static_cast<int>(seasonData->levelDatas.size());
  if (ShouldUnlockNext(record->currentLevel, record->highestLevel, count))
    progress->SetHighestRampSeasonLevel(season, record->currentLevel + 1);
}
