/*
 * Measures one ramp run and turns it into stars, coins and a stored record. Awake picks the level,
 * Update adds up play time while the mission is started, and progress reports are passed on to the
 * registered progress controllers. WaitComplete then judges the run from what those controllers
 * hold, saves the result and starts a coroutine that ends in Complete. Either controller may be
 * absent, in which case its progress reads as 0.
 */
#include "gameplay/ramp/RampGameManager.h"

#include <string>

#include "data/DataManager.h"
#include "data/GameConfig.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/missions/MissionProgressController.h"
#include "gameplay/missions/SubMissionsProgressController.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "services/FirebaseManager.h"

using Base::Tallowin::SubMissionGameData;
using Base::Tallowin::UserLevelData;
using Base::Tallowin::UserLevelDataSubMission;

namespace {
// Indexed by star count, so slot 0 is the pay for no stars; the amounts are totals, not sums over
// the stars.
constexpr int kRewardPerStar[] = {0, 1000, 2000, 4500};
constexpr int kRewardPerSubMission = 500;
}  // namespace

RampGameManager* RampGameManager::Instance() { return dynamic_cast<RampGameManager*>(GameManager::Instance()); }

void RampGameManager::Awake() {
  GameManager::Awake();
  CurrentSeasonLevel(season_, level_);
  GameDataManager* catalogue = GameDataManager::Instance();
  const LevelData* level = catalogue ? catalogue->GetRampLevelData(season_, level_) : nullptr;
  // An unknown level is logged and currentLevelData keeps its previous contents; the start event
  // below is still sent.
  if (level)
    currentLevelData = *level;
  else
    Log::Error(std::string(TAG) + "no ramp level " + std::to_string(level_) + " in season " + std::to_string(season_));
  FirebaseManager::LogEvent(FirebaseEvent::LEVEL_START_ALL_EVENT,
                            {{FirebaseEvent::LEVEL_PARAM, std::to_string(season_) + "_" + std::to_string(level_)}});
}

void RampGameManager::Start() { currentMode = ModeType::DodaRamp; }

void RampGameManager::Update() {
  // Scaled frame time: a paused run does not count.
  if (isMainMissionStarted) currentPlayTime += Time::deltaTime();
}

void RampGameManager::UpdateMainMissionProgress(EMainMissionType missionType, float value) {
  if (!isMainMissionStarted) return;
  if (MissionProgressController* bar = mainMissionProgressController.get())
    bar->UpdateCurrentProgress(missionType, value);
}

// Reports outside the started mission are dropped, banner included. Inside it the banner shows
// even when no sub-mission controller is registered.
void RampGameManager::UpdateSubMissionsProgress(SubMissionGameData::ESubMissionType missionType, float value) {
  if (!isMainMissionStarted) return;
  if (SubMissionsProgressController* subs = subMissionsProgressController.get())
    subs->UpdateCurrentProgress(missionType, value);
  if (GameplayHud* hud = GameplayHud::Instance()) hud->ShowEvent(missionType, value);
}

void RampGameManager::End() { GameStateManager::WaitComplete(); }

void RampGameManager::OnGameStateChanged(GameState current, GameState last, const std::any& data) {
  GameManager::OnGameStateChanged(current, last, data);
  switch (current) {
    case GameState::Play:
      Time::SetTimeScale(1);
      break;
    case GameState::Pause:
      Time::SetTimeScale(0);
      break;
    case GameState::WaitComplete:
      // Judged once per level, whatever the state does afterwards.
      if (rewardCalculated_) break;
      // Set before judging, because CalculateReward() adds to the star and coin fields and a
      // second pass would count them twice.
      rewardCalculated_ = true;
      CalculateReward();
      StartCoroutine(IEWaitComplete());
      break;
    default:
      break;
  }
}

// Real-time waits keep running at time scale 0, so a pause cannot hold up the end. The second wait
// is the difference, 4 - 3 = 1 s, which puts Complete 4 s after the start.
Routine RampGameManager::IEWaitComplete() {
  co_await WaitForSecondsRealtime(kWinStepDelay);
  WinStep();
  co_await WaitForSecondsRealtime(kCompleteDelay - kWinStepDelay);
  GameStateManager::Complete();
}

void RampGameManager::WinStep() {
  ::GameConfig* config = DataManager::GameConfig();
  // Without a config the interstitial is on by default.
  bool interOnComplete = config ? config->adInterOnComplete() : true;
  if (interOnComplete) {
    if (GameplayServices::showInterstitial)
      GameplayServices::showInterstitial([](AdEvent, AdType) {}, kCompletePlacement, "default", false);
    else
      Log::Warning(std::string(TAG) + "no interstitial front is wired");
  }
  FirebaseManager::LogEvent(FirebaseEvent::LEVEL_WIN_ALL_EVENT,
                            {{FirebaseEvent::LEVEL_PARAM, std::to_string(season_) + "_" + std::to_string(level_)}});
  // Per-level win events are sent for levels 0 to 9 of season 0; other wins send just the general
  // event above.
  if (season_ == 0 && level_ >= 0 && level_ <= 9)
    FirebaseManager::LogEvent(PerLevelEventName(FirebaseEvent::LEVEL_WIN_EVENT, season_, level_),
                              {{FirebaseEvent::USE_CAR_PARAM, carName},
                               {FirebaseEvent::USE_CHAR_PARAM, charName},
                               {FirebaseEvent::TIME_PLAY_PARAM, currentPlayTime}});
}

// ---- judging ----------------------------------------------------------------------------------

int RampGameManager::MainMissionStars(const std::vector<float>& bounds, float progress) {
  // The first bound met decides, so bounds must ascend. With {30, 45, 60} a progress of 40 misses
  // 30 and meets 45 at i = 1, giving 3 - 1 = 2 stars; 61 gives 0. Bounds past the third earn
  // nothing.
  for (std::size_t i = 0; i < bounds.size(); ++i)
    if (progress <= bounds[i]) return i < 3 ? 3 - static_cast<int>(i) : 0;
  return 0;
}

int RampGameManager::MainMissionReward(int stars) { return stars >= 1 && stars <= 3 ? kRewardPerStar[stars] : 0; }

bool RampGameManager::IsSubMissionAchieved(SubMissionGameData::ESubMissionType type, float progress, float target) {
  // Without this test an unreported RaceTime of 0 would pass as a perfect time. The negated form
  // also rejects NaN.
  if (!(progress > 0)) return false;
  if (type == SubMissionGameData::ESubMissionType::RaceTime) return progress <= target;
  return progress >= target;
}

float RampGameManager::SubMissionProgress(SubMissionGameData::ESubMissionType type) const {
  SubMissionsProgressController* subs = subMissionsProgressController.get();
  return subs ? subs->GetCurrentProgress(type) : 0;
}

float RampGameManager::MainMissionProgress() const {
  MissionProgressController* bar = mainMissionProgressController.get();
  return bar ? bar->GetCurrentProgress() : 0;
}

void RampGameManager::CalculateReward() {
  if (mainMissionProgressController) {
    starMainMission += MainMissionStars(currentLevelData.mainMission.missionValue, MainMissionProgress());
  } else {
    // Nothing measured the main mission: an unmeasured time of 0 would meet every bound.
    Log::Warning(std::string(TAG) + "no main-mission bar registered; the main mission earns no stars");
  }
  // Pays for the accumulated star count. Two stars and two achieved sub-missions come to 2000 + 2
  // * 500 = 3000 coins.
  levelReward += MainMissionReward(starMainMission);
  for (const SubMissionGameData& sub : currentLevelData.subMission) {
    if (!IsSubMissionAchieved(sub.missionType, SubMissionProgress(sub.missionType), sub.missionValue)) continue;
    starSubMission += 1;
    levelReward += kRewardPerSubMission;
  }
  // Comes last, since BuildLevelResult() copies the main-mission stars set above.
  UpdateUserData();
}

UserLevelData RampGameManager::BuildLevelResult() const {
  UserLevelData record;
  record.levelID = currentLevelData.levelID;
  record.mainMission.missionType = ToString(currentLevelData.mainMission.missionType);
  record.mainMission.missionStar = starMainMission;
  for (const SubMissionGameData& sub : currentLevelData.subMission) {
    UserLevelDataSubMission entry;
    entry.missionType = ToString(sub.missionType);
    // Applies the same rule as CalculateReward(), so the stored star agrees with the paid one.
    entry.missionStar = IsSubMissionAchieved(sub.missionType, SubMissionProgress(sub.missionType), sub.missionValue);
    record.subMissions.push_back(entry);
  }
  return record;
}

void RampGameManager::UpdateUserData() {
  UserDataManager* progress = UserDataManager::Instance();
  if (!progress) return;
  UserLevelData record = BuildLevelResult();
  progress->UpdateUserRampLevelData(progress->_userData.currentRampSeason, record.levelID, record);
}
