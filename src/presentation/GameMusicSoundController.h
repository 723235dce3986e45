#pragma once
// Picks the music and the end-of-level sounds from the game state, while enabled:
//   Main          "MainMenuMusic"
//   Ready, Play   "GamePlayMusic" (left alone when it is already the track playing)
//   GameOver      music stops, "LevelFail"
//   WaitComplete  music stops, then "LevelWin" except at the end of a special-city run
#include <any>
#include <functional>

#include "Base/GameStateManager.h"
#include "platform/core/Component.h"

class GameMusicSoundController : public Component {
 public:
  static constexpr float kFadeTime = 0.25f;

  // Tells whether the running mode manager is the special-city one. Unset: the running game
  // manager's mode is asked (a special-city manager runs in mode SpecialCity).
  static inline std::function<bool()> isSpecialCityRun;

  void OnEnable() override;
  void OnDisable() override;

  std::string_view TypeName() const override { return "GameMusicSoundController"; }

 private:
  void OnGameStateChanged(GameState current, GameState last, const std::any& data);
  GameStateManager::Listeners::Token token_ = 0;
};
