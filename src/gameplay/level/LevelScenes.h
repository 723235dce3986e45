#pragma once
// The ramp level scenes in the build list, and entering one from the menu.
//
// Start-up wiring (scenes/GameSetup.cpp), with the catalogue the start-up check read:
//   int next = RegisterLevelScenes(firstFreeBuildIndex, catalog);   // "RampGamePlay" + level files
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

// Starts a ramp level from the menu: stores the season and level in the progress record, shows
// the loading screen, loads "RampGamePlay" in place of the menu and adds the level on top. A
// level that does not load is reported to the player, who goes back to the menu from there.
void PlayRampLevel(const std::string& sceneName);

// Season and level of a ramp level scene name; false when it is not one ("SS<n>_LV<n>",
// decimal without leading zeros).
bool ParseRampLevelScene(const std::string& sceneName, int& season, int& level);
