/*
 * Tracks the current instance, fills the ad keys from the services settings and listens for game
 * state changes from Awake until OnDestroy.
 */
#include "services/AdvertyHelper.h"

#include "data/DataManager.h"
#include "platform/sim/ServicesSettings.h"

void AdvertyHelper::Awake() {
  instance_ = this;
  const ServicesSettings::InGameAds& keys = Services::settings().inGameAds;
  apiKey = keys.apiKey;
  // A key already set on the component wins over the settings.
  if (androidKey.empty()) androidKey = keys.androidKey;
  if (iphoneKey.empty()) iphoneKey = keys.iphoneKey;
  token_ = GameStateManager::OnGameStateChanged.Add(
      [this](GameState current, GameState last, const std::any& data) { OnGameStateChanged(current, last, data); });
}

void AdvertyHelper::OnDestroy() {
  GameStateManager::OnGameStateChanged.Remove(token_);
  // A newer instance may have taken the slot; then it stays.
  if (instance_ == this) instance_ = nullptr;
}

// In-game ads are off: a state change changes nothing.
void AdvertyHelper::OnGameStateChanged(GameState, GameState, const std::any&) {}

Routine AdvertyHelper::DOInit() {
  if (!instance_ || IsInit) co_return;
  while (!DataManager::IsLoaded()) co_await NextFrame();
}

void AdvertyHelper::UpdateCamera(Camera*) {}
