#pragma once
// Plays jump levels in-process: the mode scene "JumpGamePlay" with the level scene on top, as
// the jump list's buttons load them, on the shipped content with real physics, with the
// analytics client ready (events are read back from the simulated service).
#include <string>
#include <variant>
#include <vector>

#include "Base/GameStateManager.h"
#include "data/CatalogLoader.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/GameplayManagerBase.h"
#include "gameplay/jump/JumpAutopilot.h"
#include "gameplay/jump/JumpGameManager.h"
#include "gameplay/jump/JumpScenes.h"
#include "gameplay/level/Autopilot.h"
#include "gameplay/level/LevelScenes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/store/Storage.h"
#include "platform/sim/Analytics.h"
#include "services/ServicesTestSupport.h"

class JumpRunTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    Resources::SetContentDir({});
    UserDataManager::ResetShutdown();
    GameDataManager::ResetShutdown();
    Autopilot::chooseDriverAndGetIn = nullptr;
    GameplayServices::Reset();
    GameplayServices::showVideoReward = nullptr;
    GameplayServices::showInterstitial = nullptr;
    ReadyClient();
    AnalyticsService::ClearRecords();
    GameObject* state = GameObject::Create("GameStateManager");
    state->AddComponent<GameStateManager>();
    GameObject::DontDestroyOnLoad(state);
    Catalog catalog = CatalogLoader::Load().catalog;
    RegisterJumpScenes(RegisterLevelScenes(10, catalog), catalog);
  }
  void TearDown() override {
    GameplayServices::Reset();
    ServicesTest::TearDown();
    Storage::Close();
  }

  // Loads "JumpGamePlay" and jump level `level` on top, with `level` as the current jump level.
  static void EnterJumpLevel(int level) {
    UserDataManager* progress = UserDataManager::Instance();
    progress->SetCurrentJumpModeLevel(level);
    SceneManager::LoadScene("JumpGamePlay", LoadSceneMode::Single);
    Frames(1);
    std::string name = "JUMP_LV" + std::to_string(level);
    SceneManager::LoadScene(name, LoadSceneMode::Additive);
    Frames(1);
    if (Scene* scene = SceneManager::GetSceneByName(name)) SceneManager::SetActiveScene(scene);
  }

  static JumpAutopilot* StartJumpBot(JumpAutopilot::Style style) {
    auto* bot = GameObject::Create("JumpBot")->AddComponent<JumpAutopilot>();
    bot->style = style;
    return bot;
  }

  static std::vector<AnalyticsRecord> Events(const std::string& name) { return AnalyticsService::Events(name); }
  static std::string LevelOf(const AnalyticsRecord& r) {
    const AnalyticsParameterValue* v = r.Param("level");
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "";
  }

  static bool PlayUntil(GameState state, float seconds) {
    return FramesUntil([state] { return GameStateManager::CurrentState() == state; }, static_cast<int>(seconds * 60));
  }
};
