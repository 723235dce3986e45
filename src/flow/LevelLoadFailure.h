#pragma once
// What the player sees when a level does not load (a broken level file, a scene that never
// became active): a message naming the level and the reason with an OK button, which goes back
// to the main menu through the loading screen, so a failed load is never a dead end.
#include <functional>
#include <string>

namespace LevelLoadFailure {

// Logs the failure and shows the message (or hands it to `handler`).
void Report(const std::string& sceneName, const std::string& reason);

// Set by runs with nobody to read the message (a headless bot); true when it dealt with it.
inline std::function<bool(const std::string& sceneName, const std::string& reason)> handler;

// The message's canvas name and button, for bots and tests.
inline constexpr const char* kCanvasName = "LevelLoadFailed";
inline constexpr const char* kOkButtonName = "ButtonLevelLoadFailedOk";

}  // namespace LevelLoadFailure
