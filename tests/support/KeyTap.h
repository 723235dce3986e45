#pragma once
// A player's tap on a key as the game sees it: one frame with the key down in it, then one with
// it up (the input frame begins before each, as the runner's does).
#include "platform/core/Engine.h"
#include "platform/input/Input.h"

inline void TapKey(KeyCode key, float frameSeconds = 1.0f / 60.0f) {
  Input::BeginFrame();
  Input::InjectKey(key, true);
  Engine::Tick(frameSeconds);
  Input::BeginFrame();
  Input::InjectKey(key, false);
  Engine::Tick(frameSeconds);
}
