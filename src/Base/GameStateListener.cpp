/*
 * Connects components to game state changes. Each Awake subscribes a callback that captures the
 * component, and OnDestroy removes it by token, so no callback outlives its object.
 */
#include "Base/GameStateListener.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

void GameStateListener::Awake() {
  token_ = GameStateManager::OnGameStateChanged.Add([this](GameState current, GameState, const std::any&) {
    if ((isActive || listeningOnDisable) && current == state) onStateChanged.Invoke();
  });
}

void GameStateListener::OnDestroy() { GameStateManager::OnGameStateChanged.Remove(token_); }

void GameStateListeners::Awake() {
  token_ = GameStateManager::OnGameStateChanged.Add([this](GameState current, GameState, const std::any&) {
    Log::Info(name() + " " + ToString(current));
    RunFor(current);
  });
}

void GameStateListeners::OnEnable() {
  if (actionOnEnable) RunFor(GameStateManager::CurrentState());
}

void GameStateListeners::OnDestroy() { GameStateManager::OnGameStateChanged.Remove(token_); }

void GameStateListeners::RunFor(GameState state) {
  for (auto& e : events) {
    if (e.state != state) continue;
    if (!e.action.Empty()) {
      Log::Info(name() + " " + e.name() + " " + e.action.ToString());
      e.action.Invoke();
    }
    // The first matching entry ends the search even when its action list is empty, so later
    // entries for that state do not run.
    return;
  }
}

void MainMenuStateController::Start() {
  // Throws when there is no manager, in which case the time scale is not reset.
  GameStateManager::Main(false);
  Time::SetTimeScale(1);
}
