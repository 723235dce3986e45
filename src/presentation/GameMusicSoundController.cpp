/*
 * Turns game-state changes into calls on the two static players, subscribed only while enabled.
 * Music requests go through MusicManager, which decides whether the track has to change, and
 * one-shot results go through SoundManager. States without a case leave the music as it is.
 */
#include "presentation/GameMusicSoundController.h"

#include "gameplay/GameplayManagerBase.h"
#include "presentation/MusicManager.h"
#include "presentation/SoundManager.h"

namespace {

// A callback that has been set decides alone; the game manager's mode is asked only without one,
// and no manager counts as no special-city run.
bool SpecialCityRunning() {
  if (GameMusicSoundController::isSpecialCityRun) return GameMusicSoundController::isSpecialCityRun();
  GameManager* manager = GameManager::Instance();
  return manager && manager->currentMode == GameManager::ModeType::SpecialCity;
}

}  // namespace

void GameMusicSoundController::OnEnable() {
  token_ = GameStateManager::OnGameStateChanged.Add(
      [this](GameState current, GameState last, const std::any& data) { OnGameStateChanged(current, last, data); });
}

void GameMusicSoundController::OnDisable() {
  GameStateManager::OnGameStateChanged.Remove(token_);
  token_ = 0;
}

void GameMusicSoundController::OnGameStateChanged(GameState current, GameState /*last*/, const std::any& /*data*/) {
  switch (current) {
    case GameState::Main:
      MusicManager::Play("MainMenuMusic", kFadeTime, true);
      break;
    case GameState::Ready:
    case GameState::Play:
      MusicManager::Play("GamePlayMusic", kFadeTime, true);
      break;
    case GameState::GameOver:
      MusicManager::Stop(kFadeTime);
      SoundManager::Play("LevelFail");
      break;
    case GameState::WaitComplete:
      MusicManager::Stop(kFadeTime);
      if (!SpecialCityRunning()) SoundManager::Play("LevelWin");
      break;
    default:
      break;
  }
}
