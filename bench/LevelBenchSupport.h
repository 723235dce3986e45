#pragma once
// Opens a ramp level headless as the level list's play button does: a fresh engine, the mode
// scene "RampGamePlay", then the level on top, one frame after each load.
#include <string>

#include "Base/GameStateManager.h"
#include "data/GameDataManager.h"
#include "data/UserDataManager.h"
#include "gameplay/level/LevelScenes.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

inline void OpenRampLevel(int season, int level) {
  constexpr float kFrame = 1.0f / 60.0f;
  Engine::Reset();
  UserDataManager::ResetShutdown();
  GameDataManager::ResetShutdown();
  GameObject* state = GameObject::Create("GameStateManager");
  state->AddComponent<GameStateManager>();
  GameObject::DontDestroyOnLoad(state);
  RegisterLevelScenes(10, CatalogLoader::Load().catalog);
  UserDataManager* progress = UserDataManager::Instance();
  if (!progress->GetUserRampSeason(season)) progress->SetHighestRampSeasonLevel(season, 0);
  progress->SetCurrentRampSeason(season);
  progress->SetCurrentRampSeasonLevel(season, level);
  SceneManager::LoadScene("RampGamePlay", LoadSceneMode::Single);
  Engine::Tick(kFrame);
  SceneManager::LoadScene("SS" + std::to_string(season) + "_LV" + std::to_string(level), LoadSceneMode::Additive);
  Engine::Tick(kFrame);
}
