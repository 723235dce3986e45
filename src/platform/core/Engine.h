#pragma once
// The frame loop shared by the desktop and headless runners. One frame:
//   input -> Start of new components -> fixed steps (FixedUpdate, then physics and its
//   contacts) -> Update -> tweens -> routines waiting for time, a frame or a condition ->
//   LateUpdate -> drawing -> routines waiting for the end of the frame -> deferred destroys ->
//   scene loads due.
// Subsystems (physics, input, rendering, audio) hook in without the core knowing them.
#include <functional>
#include <string>

#include "platform/core/Event.h"

class Engine {
 public:
  // Runs one frame of `realDelta` seconds of wall time.
  static void Tick(float realDelta);
  // Destroys every object and scene and resets time, routines and tweens (tests, shutdown).
  static void Reset();
  static void ApplicationPause(bool paused);
  static void ApplicationFocus(bool focused);
  static void Quit();  // OnApplicationQuit to every component, then the runner stops
  static bool quitRequested() { return quitRequested_; }
  static void RequestQuit() { quitRequested_ = true; }
  // Stops the runner with that process exit code (a bot that could not go on asks for 1).
  static void RequestQuit(int exitCode) {
    exitCode_ = exitCode;
    quitRequested_ = true;
  }
  static int exitCode() { return exitCode_; }
  // True while Reset destroys every object: work posted from OnDisable/OnDestroy then has
  // nowhere to go and is dropped quietly.
  static bool tearingDown() { return tearingDown_; }

  static Event<> onInput;            // start of frame: poll devices or feed bot input
  static Event<float> onFixedStep;   // after FixedUpdate, with the fixed step: physics
  static Event<> onDraw;             // after LateUpdate: rendering and UI
  static Event<> onEndFrame;         // after end-of-frame routines
  static Event<> onReset;            // subsystems drop their state

 private:
  static inline bool quitRequested_ = false;
  static inline int exitCode_ = 0;
  static inline bool tearingDown_ = false;
};
