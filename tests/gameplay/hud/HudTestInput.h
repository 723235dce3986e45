#pragma once
// Presses as the runner feeds them: a new input frame, then the device event, one frame run.
#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace hudtest {

inline constexpr int kPadStart = 6;  // SDL's numbering
inline constexpr float kFrame = 1.0f / 60.0f;

// The key or pad button goes down (or up) in a frame of its own.
inline void SetKey(KeyCode key, bool down) {
  Input::BeginFrame();
  Input::InjectKey(key, down);
  Engine::Tick(kFrame);
}
inline void SetPadButton(int button, bool down) {
  Input::BeginFrame();
  Input::InjectGamepadButton(button, down);
  Engine::Tick(kFrame);
}
// Pressed in one frame, let go in the next.
inline void Press(KeyCode key) {
  SetKey(key, true);
  SetKey(key, false);
}

}  // namespace hudtest
