/*
 * Carries out state changes for the single manager object. Most named operations go through
 * Change, which demands a manager and stores the data before SetCurrentState records the old
 * state, logs and notifies. Ready and Pause skip that demand and do nothing without a manager.
 */
#include "Base/GameStateManager.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

// Static, so subscriptions do not depend on a manager existing and remain when one is destroyed.
GameStateManager::Listeners GameStateManager::OnGameStateChanged;

const char* ToString(GameState s) {
  switch (s) {
    case GameState::None: return "None";
    case GameState::Main: return "Main";
    case GameState::Load: return "Load";
    case GameState::Init: return "Init";
    case GameState::Ready: return "Ready";
    case GameState::Play: return "Play";
    case GameState::Pause: return "Pause";
    case GameState::ReviceContinue: return "ReviceContinue";
    case GameState::ReviceCheckPoint: return "ReviceCheckPoint";
    case GameState::WaitGameOver: return "WaitGameOver";
    case GameState::GameOver: return "GameOver";
    case GameState::WaitComplete: return "WaitComplete";
    case GameState::Complete: return "Complete";
    case GameState::Restart: return "Restart";
    case GameState::Next: return "Next";
    case GameState::Shop: return "Shop";
    case GameState::Tutorial: return "Tutorial";
    case GameState::Other: return "Other";
  }
  // Reached only for a number with no enumerator, such as 17 cast to GameState.
  return "Unknown";
}

GameStateManager::MissingError::MissingError()
    : std::runtime_error(
          "GameStateManager: the GameStateManager object is missing. Please add the GameStateManager "
          "object of the framework library to the scene.") {}

void GameStateManager::Awake() {
  // A duplicate leaves before it can replace the instance or be marked to survive scene loads.
  if (instance_ && instance_ != this) {
    GameObject::Destroy(gameObject());
    return;
  }
  instance_ = this;
  GameObject::DontDestroyOnLoad(gameObject());
}

void GameStateManager::OnDestroy() {
  // A duplicate being destroyed must not clear the pointer to the live manager.
  if (instance_ == this) instance_ = nullptr;
}

GameStateManager& GameStateManager::Require() {
  if (!instance_) throw MissingError();
  return *instance_;
}

GameState GameStateManager::CurrentState() { return instance_ ? instance_->current : GameState::None; }

GameState GameStateManager::Last() { return Require().last; }

void GameStateManager::SetCurrentState(GameState state) {
  GameStateManager* m = instance_;
  // Setting the current state again notifies nobody and keeps `last`: a second Play after Ready
  // still has Ready as the last state.
  if (!m || state == m->current) return;
  m->last = m->current;
  m->current = state;
  Log::Info(std::string("StateChanged: ") + ToString(m->last) + " --> " + ToString(m->current));
  if (OnGameStateChanged.Empty()) return;
  // Listeners hear the arguments of this change even if a nested change moves the state on.
  GameState current = m->current, last = m->last;
  std::any data = m->data;
  OnGameStateChanged(current, last, data);
}

void GameStateManager::Change(GameState state, std::any data) {
  GameStateManager& m = Require();
  // Must come before the state change, because listeners are given this data. It is replaced even
  // when the state is already the requested one and no listener is called.
  m.data = std::move(data);
  SetCurrentState(state);
}

void GameStateManager::Main(bool force, std::any data) {
  Require();
  // Passing through None makes listeners run again when the state is already Main: they hear
  // (None, Main), then (Main, None). The first call still carries the earlier data, and `last`
  // ends as None.
  if (force) SetCurrentState(GameState::None);
  Change(GameState::Main, std::move(data));
}

void GameStateManager::Load(std::any data) { Change(GameState::Load, std::move(data)); }
void GameStateManager::Init(std::any data) { Change(GameState::Init, std::move(data)); }
void GameStateManager::Play(std::any data) { Change(GameState::Play, std::move(data)); }
void GameStateManager::Restart(std::any data) { Change(GameState::Restart, std::move(data)); }
void GameStateManager::WaitGameOver(std::any data) { Change(GameState::WaitGameOver, std::move(data)); }
void GameStateManager::GameOver(std::any data) { Change(GameState::GameOver, std::move(data)); }
void GameStateManager::WaitComplete(std::any data) { Change(GameState::WaitComplete, std::move(data)); }
void GameStateManager::Complete(std::any data) { Change(GameState::Complete, std::move(data)); }
void GameStateManager::Next(std::any data) { Change(GameState::Next, std::move(data)); }
void GameStateManager::Shop(std::any data) { Change(GameState::Shop, std::move(data)); }
void GameStateManager::Other(std::any data) { Change(GameState::Other, std::move(data)); }

void GameStateManager::Revice(bool isCheckpoint, std::any data) {
  Change(isCheckpoint ? GameState::ReviceCheckPoint : GameState::ReviceContinue, std::move(data));
}

// Ready has no manager check of its own: without a manager it is ignored like a state write.
void GameStateManager::Ready(std::any data) {
  if (!instance_) return;
  instance_->data = std::move(data);
  SetCurrentState(GameState::Ready);
}

// Leaves `data` alone, so listeners receive whatever the previous change stored: after Play(x), a
// Pause delivers x again.
void GameStateManager::Pause() { SetCurrentState(GameState::Pause); }
