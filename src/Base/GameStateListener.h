#pragma once
// Scene components that attach action lists to game states, and the starters that put a freshly
// loaded scene into its state.
#include <string>
#include <vector>

#include "Base/ActionList.h"
#include "Base/GameStateManager.h"

// Runs its actions when the state becomes `state`. It listens from creation to destruction;
// while disabled it still answers unless `listeningOnDisable` is off.
class GameStateListener : public Component {
 public:
  GameState state = GameState::None;
  ActionList onStateChanged;
  bool listeningOnDisable = true;
  bool isActive = false;

  void Awake() override;
  void OnEnable() override { isActive = true; }
  void OnDisable() override { isActive = false; }
  void OnDestroy() override;

 private:
  GameStateManager::Listeners::Token token_ = 0;
};

// A table of (state, actions); the first entry for a state wins.
class GameStateListeners : public Component {
 public:
  struct GameStateEvent {
    GameState state = GameState::None;
    ActionList action;
    std::string name() const { return ToString(state); }
  };
  bool actionOnEnable = false;
  std::vector<GameStateEvent> events;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void RunFor(GameState state);
  GameStateManager::Listeners::Token token_ = 0;
};

class MainMenuStateController : public Component {
 public:
  void Start() override;
};

class GamePlayReadyStateController : public Component {
 public:
  void Start() override { GameStateManager::Ready(); }
};

class GamePlayStateController : public Component {
 public:
  void Start() override { GameStateManager::Play(); }
};
