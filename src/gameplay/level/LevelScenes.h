#pragma once
// The ramp level scenes in the build list, and starting a level directly from the command line.
//
// Start-up wiring (scenes/GameSetup.cpp), with the catalogue the start-up check read:
//   int next = RegisterLevelScenes(firstFreeBuildIndex, catalog);   // "RampGamePlay" + level files
//   if (!LaunchOptions::Current().startLevel.empty())
//     StartLevelDirect(LaunchOptions::Current().startLevel, LaunchOptions::Current().autoplay);
#include <string>
#include <vector>

#include "data/CatalogLoader.h"

// Registers "RampGamePlay" at `firstBuildIndex` and then one scene per ramp level of the
// catalogue that has a level file, named "SS<season>_LV<level>", in catalogue order. A
// catalogue level without a level file is logged with its scene name (and left out: loading it
// reports the missing scene). Returns the next free build index.
int RegisterLevelScenes(int firstBuildIndex, const Catalog& catalog);

// The ramp level scene names of these tables, in order (season by season).
std::vector<std::string> RampLevelScenes(const Base::Tallowin::RampGameData* ramp);
// The same for the running game's catalogue (read from the content when there is none yet).
std::vector<std::string> CatalogueRampLevelScenes();

// Plays `sceneName` ("SS0_LV3") as soon as the main menu is up: the season and level are stored
// in the progress record, the loading screen shows, "RampGamePlay" replaces the menu and the
// level scene is added on top, as the level list's play button does. With `autoplay` a bot
// chooses the driver and drives the level; the game then quits 1 s after Complete (a run
// length given with --frames or --seconds still ends it earlier). A name that is not a ramp level or has no scene is logged and the game
// stays in the menu.
void StartLevelDirect(const std::string& sceneName, bool autoplay);

// Starts a ramp level from the menu: stores the season and level in the progress record, shows
// the loading screen, loads "RampGamePlay" in place of the menu and adds the level on top.
void PlayRampLevel(const std::string& sceneName);

// Season and level of a ramp level scene name; false when it is not one ("SS<n>_LV<n>",
// decimal without leading zeros).
bool ParseRampLevelScene(const std::string& sceneName, int& season, int& level);
