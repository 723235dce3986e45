#pragma once
// The main loop shared by the window and the headless runner: it opens the data folder and its
// store, lets the game register itself, loads the first scene and runs frames until the game
// quits or the run length is reached.
#include <functional>
#include <string>

#include "platform/app/LaunchOptions.h"

struct GameHooks {
  // Registers scenes, templates and content; false (with a reason) refuses to start.
  std::function<bool(std::string& error)> registerGame;
  // Called once per frame before the engine's frame (bots feed input here).
  std::function<void()> beforeFrame;
  std::string firstScene;  // by name; empty uses build index 0
};

// Exit codes: 0 after a normal end, 1 when the game cannot start or run, 3 when another copy
// of the game already runs on the data folder.
constexpr int kExitFolderInUse = 3;
int RunGame(const LaunchOptions& options, const GameHooks& hooks);

// Ends the run after the current frame with `code` as the program's exit code; a non-zero code
// logs the reason as an error. The first request's code wins.
void RequestExit(int code, const std::string& reason);
