#pragma once
// Plays the shipped city in-process: the mode scene "SpecialCityGamePlay" with the level scene
// "SpecialCityLevel" on top, as the Special City card loads them, with real physics.
#include <vector>

#include "Base/GameStateManager.h"
#include "data/CatalogLoader.h"
#include "data/Constant.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/city/SPCityGameManager.h"
#include "gameplay/city/CityModeScene.h"
#include "gameplay/hud/EventContentController.h"
#include "gameplay/hud/EventsShowerController.h"
#include "gameplay/hud/UISPCityGamePlayManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/store/Storage.h"
#include "support/EngineTest.h"

class CityRunTest : public EngineTest {
 public:
  using Sub = Base::Tallowin::SubMissionGameData::ESubMissionType;

  // One payment into the progress record while the city ran: the coins, and the retiring
  // banner that caused it (type None for a coin pickup).
  struct Payment {
    int coins;
    Sub type;
    float total;
  };

 protected:
  std::vector<Payment> payments;
  int coinToken = 0;
  float savedRunLength = 0;

  void SetUp() override {
    EngineTest::SetUp();
    Resources::SetContentDir({});
    Storage::OpenInMemory();
    UserDataManager::ResetShutdown();
    GameDataManager::ResetShutdown();
    savedRunLength = Constant::SPCITY_PLAY_SESSION_TIME;
    GameObject* state = GameObject::Create("GameStateManager");
    state->AddComponent<GameStateManager>();
    GameObject::DontDestroyOnLoad(state);
    SettingsStore::DeleteAll();
    RegisterCityScenes();
    SPCityGameManager::isTimeToShowAds = [] { return false; };
  }
  void TearDown() override {
    if (coinToken && UserDataManager::HasInstance()) UserDataManager::Instance()->OnCoinChanged.Remove(coinToken);
    SPCityGameManager::isTimeToShowAds = [] { return false; };
    Constant::SPCITY_PLAY_SESSION_TIME = savedRunLength;
    EngineTest::TearDown();
    Storage::Close();
  }

  // Records every coin change with the banner that retired for it.
  void WatchPayments() {
    coinToken = UserDataManager::Instance()->OnCoinChanged.Add([this](int previous, int current) {
      Payment p{current - previous, Sub::None, 0};
      if (auto* hud = UISPCityGamePlayManager::Instance())
        if (EventsShowerController* shower = hud->eventsShowerController.get())
          for (const auto& banner : shower->eventGOs)
            if (banner && !banner->isActive) {
              p.type = banner->missionType;
              p.total = banner->currentValue;
            }
      payments.push_back(p);
    });
  }

  // Loads both scenes as the card does and waits for the run to be in Play with the driver in
  // the car.
  static bool EnterCity() {
    SceneManager::LoadScene("SpecialCityGamePlay", LoadSceneMode::Single);
    Frames(1);
    SceneManager::LoadScene("SpecialCityLevel", LoadSceneMode::Additive);
    Frames(1);
    if (Scene* scene = SceneManager::GetSceneByName("SpecialCityLevel")) SceneManager::SetActiveScene(scene);
    return FramesUntil([] {
      GameManager* gm = GameManager::Instance();
      return GameStateManager::CurrentState() == GameState::Play && gm && gm->ActivePlayerCar();
    }, 600);
  }

  static bool PlayUntil(GameState state, float seconds) {
    return FramesUntil([state] { return GameStateManager::CurrentState() == state; }, static_cast<int>(seconds * 60));
  }
};
