#pragma once
// Plays ramp levels in-process: the mode scene "RampGamePlay" with the level scene on top, as
// the level list's play button loads them, and the bot at the wheel.
#include <string>

#include "Base/GameStateManager.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/level/Autopilot.h"
#include "gameplay/level/LevelScenes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/store/Storage.h"
#include "support/EngineTest.h"

class LevelRunTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Resources::SetContentDir({});
    Storage::OpenInMemory();
    UserDataManager::ResetShutdown();
    GameDataManager::ResetShutdown();
    Autopilot::chooseDriverAndGetIn = nullptr;
    GameObject* state = GameObject::Create("GameStateManager");
    state->AddComponent<GameStateManager>();
    GameObject::DontDestroyOnLoad(state);
    RegisterLevelScenes(10, CatalogLoader::Load().catalog);
  }
  void TearDown() override {
    EngineTest::TearDown();
    Storage::Close();
  }

  // Loads the mode scene and the level of `season`/`level` on top, like the play button.
  static void EnterLevel(int season, int level) {
    UserDataManager* progress = UserDataManager::Instance();
    if (!progress->GetUserRampSeason(season)) progress->SetHighestRampSeasonLevel(season, 0);
    progress->SetCurrentRampSeason(season);
    progress->SetCurrentRampSeasonLevel(season, level);
    SceneManager::LoadScene("RampGamePlay", LoadSceneMode::Single);
    Frames(1);
    std::string name = "SS" + std::to_string(season) + "_LV" + std::to_string(level);
    SceneManager::LoadScene(name, LoadSceneMode::Additive);
    Frames(1);
    if (Scene* scene = SceneManager::GetSceneByName(name)) SceneManager::SetActiveScene(scene);
  }

  static Autopilot* StartBot() {
    GameObject* go = GameObject::Create("Bot");
    return go->AddComponent<Autopilot>();
  }

  // Frames until the state is `state` or `seconds` of game time have passed.
  static bool PlayUntil(GameState state, float seconds) {
    return FramesUntil([state] { return GameStateManager::CurrentState() == state; },
                       static_cast<int>(seconds * 60));
  }
};
