#pragma once
// Fixture for the mode managers: a clean engine on the fixed frame, a state machine, a small
// catalogue in memory, a fresh progress record, the analytics client ready (events are read
// back from the simulated service), and helpers to build a ramp level: a player car without
// physics, a level manager with save points, the HUD's bars and a HUD that records its calls.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Base/GameStateManager.h"
#include "data/CatalogLoader.h"
#include "data/Constant.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/GameplayHud.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/hud/UIRampGamePlayManager.h"
#include "gameplay/missions/MissionProgressController.h"
#include "gameplay/missions/SubMissionsProgressController.h"
#include "gameplay/ramp/FinishTrigger.h"
#include "gameplay/ramp/LevelRampManager.h"
#include "gameplay/ramp/RampGameManager.h"
#include "gameplay/ramp/SavePointController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/store/Storage.h"
#include "platform/vehicle/CarController.h"
#include "services/ServicesTestSupport.h"

namespace ramptest {

using namespace Base::Tallowin;
using Sub = SubMissionGameData::ESubMissionType;
using Main = MainMissionGameData::EMainMissionType;

// Records what the managers ask of the HUD.
class RecordingHud : public GameplayHud {
 public:
  std::vector<RepairState> repairStates;
  std::vector<std::pair<Sub, float>> events;
  std::vector<Main> mainProgressShown;
  int checkPoints = 0;
  std::vector<bool> getOutVehicle;

  void ActivePlayer(GameObject*) override {}
  void SwitchControl(bool) override {}
  void SetRepairStatus(RepairState state) override { repairStates.push_back(state); }
  void SetGetOutVehicleActive(bool active) override { getOutVehicle.push_back(active); }
  void ShowEvent(Sub type, float value) override { events.emplace_back(type, value); }
  void ShowMainMissionProgress(Main type) override { mainProgressShown.push_back(type); }
  void ShowCheckPointVfx() override { ++checkPoints; }
};

// A level of season `season`: level i has a time mission [60, 90, 120] and `subs`.
inline LevelData MakeLevel(int id, Main mainType, std::vector<float> bounds, std::vector<SubMissionGameData> subs) {
  LevelData level;
  level.name = "LV" + std::to_string(id);
  level.levelID = id;
  level.mainMission.missionType = mainType;
  level.mainMission.missionValue = std::move(bounds);
  level.subMission = std::move(subs);
  return level;
}

class RampFixture : public ServicesTest {
 protected:
  GameStateManager* state = nullptr;
  UserDataManager* progress = nullptr;
  RecordingHud* hud = nullptr;
  CarController* car = nullptr;
  LevelRampManager* level = nullptr;
  std::vector<SavePointController*> savePoints;
  int respawnEvents = 0;

  // Per-level missions of season 0 level 4 (the level most tests play).
  std::vector<SubMissionGameData> season0Subs = {
      {Sub::AirTime, 2}, {Sub::Drift, 10}, {Sub::RaceTime, 80}, {Sub::PerfectLevel, 1}};

  void SetUp() override {
    ServicesTest::SetUp();
    Resources::SetContentDir({});
    UserDataManager::ResetShutdown();
    GameDataManager::ResetShutdown();
    GameplayServices::Reset();
    // No ad front in these scenes: tests that need one put their own in.
    GameplayServices::showVideoReward = nullptr;
    GameplayServices::showInterstitial = nullptr;
    DebugModeOn(false);
    ReadyClient();
    state = GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
    GameDataManager::Instance()->SetCatalog(MakeCatalog());
    progress = UserDataManager::Instance();
    AnalyticsService::ClearRecords();
  }

  void TearDown() override {
    GameplayServices::Reset();
    ServicesTest::TearDown();
  }

  Catalog MakeCatalog() {
    Catalog c;
    auto cars = std::make_shared<CarGameData>();
    auto car = [&](int id, UnlockType type, int price) {
      CarItemData d;
      d.id = id;
      d.itemName = "car " + std::to_string(id);
      d.unlockType = type;
      d.unlockPrice = price;
      cars->itemDatas.push_back(d);
    };
    car(0, UnlockType::None, 0);
    car(1, UnlockType::Coins, 3);  // a price of 3 coins is not reward 3
    car(2, UnlockType::Level, 1);
    car(3, UnlockType::Level, 2);
    car(4, UnlockType::Level, 3);
    car(5, UnlockType::Level, 3);  // a second match: only the first counts
    c.carDatas = cars;
    auto chars = std::make_shared<CharacterGameData>();
    for (int i = 0; i < 3; ++i) {
      CharacterItemData d;
      d.id = i;
      chars->itemDatas.push_back(d);
    }
    c.charDatas = chars;
    auto modes = std::make_shared<ModeGameData>();
    modes->modeDatas = {{ModeData::ModeType::DodaRamp, ModeData::UnlockType::Free, 0},
                        {ModeData::ModeType::FreeCity, ModeData::UnlockType::Level, 3},
                        {ModeData::ModeType::CarJump, ModeData::UnlockType::Free, 0},
                        {ModeData::ModeType::SpecialCity, ModeData::UnlockType::Level, 5}};
    c.modeDatas = modes;
    auto ramp = std::make_shared<RampGameData>();
    auto season = [&](int id, int levels) {
      RampData s;
      s.seasonID = id;
      for (int i = 0; i < levels; ++i) s.levelDatas.push_back(MakeLevel(i, Main::Time, {60, 90, 120}, season0Subs));
      ramp->rampDatas.push_back(s);
    };
    season(0, 12);
    season(1, 3);
    season(2, 5);
    // Season 0 level 5 is a points level.
    ramp->rampDatas[0].levelDatas[5] = MakeLevel(5, Main::Point, {2, 4, 6}, {{Sub::ObstacleCrash, 3}});
    c.rampDatas = ramp;
    c.levelRampDatas = std::make_shared<LevelGameData>();
    c.jumpModeDatas = std::make_shared<JumpGameData>();
    c.wheelDatas = std::make_shared<WheelGameData>();
    c.carTuning = std::make_shared<CarTuningGameData>();
    return c;
  }

  // The progress record points at (season, level), with `highest` reached in that season.
  void ChooseLevel(int season, int levelId, int highest = -1) {
    if (!progress->GetUserRampSeason(season)) progress->SetHighestRampSeasonLevel(season, 0);
    progress->SetCurrentRampSeason(season);
    auto* record = progress->GetUserRampSeason(season);
    record->currentLevel = levelId;
    record->highestLevel = highest < 0 ? levelId : highest;
    progress->SaveData();
  }

  // The mode scene: the manager, the HUD with its bars and accumulator, the player car.
  // With `useRampHud` the scene gets the game's ramp HUD (with its own bars) instead of the
  // recording one, and the manager's object the sub-mission accumulator, as in the game.
  bool useRampHud = false;
  UIRampGamePlayManager* rampHud = nullptr;

  template <typename M = RampGameManager>
  M* StartRamp(int season, int levelId, int savePointCount = 3, int highest = -1) {
    ChooseLevel(season, levelId, highest);
    GameObject* carGo = GameObject::Create("car_0");
    carGo->SetTag(Constant::PLAYER_TAG);
    car = carGo->AddComponent<CarController>();
    auto* ramp = GameObject::Create("RampGameManager")->AddComponent<M>();
    ramp->OnRespawn.Add([this] { ++respawnEvents; });
    if (useRampHud) {
      ramp->gameObject()->template AddComponent<SubMissionsProgressController>();
      rampHud = UIGamePlayManager::Create<UIRampGamePlayManager>("UIRampGamePlayManager");
    } else {
      MakeRecordingHud();
    }
    BuildLevel(season, levelId, savePointCount);
    GameStateManager::Ready();
    Frames(1);
    return ramp;
  }

  void MakeRecordingHud() {
    GameObject* hudGo = GameObject::Create("HUD");
    hud = hudGo->AddComponent<RecordingHud>();
    GameObject* timeBar = GameObject::Create("TimeBar", &hudGo->transform());
    timeBar->SetActive(false);
    timeBar->AddComponent<MissionTimeProgressController>();
    GameObject* pointBar = GameObject::Create("PointBar", &hudGo->transform());
    pointBar->SetActive(false);
    pointBar->AddComponent<MissionPointProgressController>();
    GameObject::Create("SubMissions", &hudGo->transform())->AddComponent<SubMissionsProgressController>();
  }

  // The level scene: the manager, `savePointCount` save points 100 m apart, the finish.
  void BuildLevel(int season, int levelId, int savePointCount) {
    GameObject* levelGo = GameObject::Create("SS" + std::to_string(season) + "_LV" + std::to_string(levelId));
    level = levelGo->AddComponent<LevelRampManager>();
    savePoints.clear();
    for (int i = 0; i < savePointCount; ++i) {
      GameObject* sp = GameObject::Create("SavePoint" + std::to_string(i), &levelGo->transform());
      sp->transform().SetPosition({0, 1, 100.0f * i});
      auto* box = sp->AddComponent<BoxCollider>();
      box->SetIsTrigger(true);
      savePoints.push_back(sp->AddComponent<SavePointController>());
    }
    GameObject::Create("Finish", &levelGo->transform())->AddComponent<FinishTrigger>();
  }

  // Choosing the driver: Play shows the level's main-mission bar, which registers itself.
  void Play() {
    GameStateManager::Play();
    if (GameManager* gm = GameManager::Instance(); gm && hud) {
      Main type = gm->CurrentLevelData().mainMission.missionType;
      for (auto* bar : hud->GetComponentsInChildren<MissionProgressController>(true))
        bar->gameObject()->SetActive(bar->missionType == type);
    }
    Frames(1);
  }

  static RampGameManager* Ramp() { return RampGameManager::Instance(); }
  FinishTrigger* Finish() { return level->GetComponentInChildren<FinishTrigger>(true); }

  static std::vector<AnalyticsRecord> Events(const std::string& name) { return AnalyticsService::Events(name); }
  static std::string TextParam(const AnalyticsRecord& e, const std::string& key) {
    const AnalyticsParameterValue* v = e.Param(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "<missing>";
  }
  static int RateCount() { return SettingsStore::GetInt(Constant::COMPLETE_COUNT, 0); }
};

}  // namespace ramptest
