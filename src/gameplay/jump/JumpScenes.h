#pragma once
// The jump mode's scenes in the build list and the one way every screen starts a jump level:
// loading screen (value 3), "JumpGamePlay", then "JUMP_LV<n>" on top; when that reports
// success the loading screen hides and `onLoaded` runs (the callers set the current jump level
// there). A level file that cannot be built leaves the loading screen with the reason.
#include <functional>
#include <string>

struct Catalog;

// Registers "JumpGamePlay" and one scene per catalogue jump level that has a file, from
// `firstBuildIndex`; returns the next free index.
int RegisterJumpScenes(int firstBuildIndex, const Catalog& catalog);
void PlayJumpLevel(int level, std::function<void()> onLoaded = {});
// "JUMP_LV4" -> 4; false for anything else.
bool ParseJumpLevelScene(const std::string& sceneName, int& level);
