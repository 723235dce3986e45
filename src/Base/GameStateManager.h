#pragma once
// Holds the game state and tells every listener of each change, synchronously and in
// subscription order. One live instance survives scene loads; a later duplicate removes itself.
//
// A change writes "StateChanged: <last> --> <current>" and then calls each listener with
// (current, last, data). A listener that changes the state starts a nested notification at once;
// the rest of the outer list then still hears the outer change. Listener lists are replaced
// whole on subscribe and unsubscribe, so a walk in progress is never disturbed.
#include <any>
#include <functional>
#include <stdexcept>

#include "Base/GameState.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"

class GameStateManager : public Component {
 public:
  using StateDelegate = std::function<void(GameState current, GameState last, const std::any& data)>;
  using Listeners = Event<GameState, GameState, const std::any&>;

  // Raised by the operations that need a manager when there is none.
  struct MissingError : std::runtime_error {
    MissingError();
  };

  static GameStateManager* instance() { return instance_; }
  static Listeners OnGameStateChanged;

  static GameState CurrentState();
  static void SetCurrentState(GameState state);  // the state change itself
  static GameState Last();

  static void Main(bool force = false, std::any data = {});
  static void Load(std::any data = {});
  static void Init(std::any data = {});
  static void Ready(std::any data = {});
  static void Play(std::any data = {});
  static void Pause();
  static void Revice(bool isCheckpoint, std::any data = {});
  static void Restart(std::any data = {});
  static void WaitGameOver(std::any data = {});
  static void GameOver(std::any data = {});
  static void WaitComplete(std::any data = {});
  static void Complete(std::any data = {});
  static void Next(std::any data = {});
  static void Shop(std::any data = {});
  static void Other(std::any data = {});

  // For buttons and events wired in scene data.
  void SetMain(bool force) { Main(force); }
  void SetLoad() { Load(); }
  void SetInit() { Init(); }
  void SetPlay() { Play(); }
  void SetRestart() { Restart(); }
  void SetComplete() { Complete(); }
  void SetReady(std::any data) { Ready(std::move(data)); }
  void SetRevice(bool isCheckpoint) { Revice(isCheckpoint); }
  void SetGameOver() { GameOver(); }

  GameState current = GameState::None;
  GameState last = GameState::None;
  std::any data;

  void Awake() override;
  void OnDestroy() override;

 private:
  static GameStateManager& Require();
  static void Change(GameState state, std::any data);
  static inline GameStateManager* instance_ = nullptr;
};
