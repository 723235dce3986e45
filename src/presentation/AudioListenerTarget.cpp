/*
 * Listens for game-state changes from Awake until OnDestroy rather than while enabled. The handler
 * deactivates its own object outside Main, so a subscription tied to being active would be gone
 * when Main comes round again.
 */
#include "presentation/AudioListenerTarget.h"

#include "platform/core/GameObject.h"
#include "presentation/MusicManager.h"

void AudioListenerTarget::Awake() {
  GameObject::DontDestroyOnLoad(gameObject());
  token_ = GameStateManager::OnGameStateChanged.Add(
      [this](GameState current, GameState, const std::any&) { OnGameStateChanged(current); });
}

void AudioListenerTarget::OnDestroy() {
  GameStateManager::OnGameStateChanged.Remove(token_);
  token_ = 0;
}

void AudioListenerTarget::OnGameStateChanged(GameState current) {
  if (current != GameState::Main) {
    gameObject()->SetActive(false);
    return;
  }
  if (MusicManager* music = MusicManager::instance()) transform().SetParent(&music->transform());
  transform().SetPosition(glm::vec3(0));
  gameObject()->SetActive(true);
}
