#pragma once
// Keeps the audio listener with the music player in the main menu: from its creation it
// survives scene loads and follows the game state. On Main it moves under the music player, to
// the world origin, and is active; in every other state it is inactive (the level's camera
// carries the listener then).
#include <any>

#include "Base/GameStateManager.h"
#include "platform/core/Component.h"

class AudioListenerTarget : public Component {
 public:
  void Awake() override;
  void OnDestroy() override;

  std::string_view TypeName() const override { return "AudioListenerTarget"; }

 private:
  void OnGameStateChanged(GameState current);
  GameStateManager::Listeners::Token token_ = 0;
};
