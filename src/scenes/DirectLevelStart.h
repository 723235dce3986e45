#pragma once
// `--start-level`: the named level (a ramp level "SS0_LV3", a jump level "JUMP_LV2" or the
// special city) is entered the way the level list's button does it, once the start-up has ended
// (splash, consent, app-open ad) and the main menu is up. The profile is respected: a locked
// level is refused with the reason and exit code 2 (the developer flag `--unlock-all` lets it
// through), and so is a name that is not a playable level. With `autoplay` a bot drives it and
// the game quits 1 s after Complete (a jump level: after its landing); a level that then fails to
// load ends the bot's run with exit code 2 instead of the player's error message. When the game
// quits, the log gets the level's own frame rate: "[DirectLevelStart] SS0_LV0: N frames in the
// level at R frames per wall second" (from Ready to the end of the level or of the run).
#include <string>

namespace DirectLevelStart {

struct Request {
  std::string sceneName;  // "SS0_LV3"
  bool autoplay = false;
  bool unlockAll = false;
  bool headless = false;
};

// Checks the name now and arms the start; false (after asking the runner to exit 2 with the
// reason) when the name is not a level in the build list.
bool Arm(const Request& request);

// Whether the profile lets the player into the level: a season the profile holds (unlocked) up
// to its highest level, or, without a record yet, the first level of a season that is free.
bool IsLevelOpen(int season, int level);

}  // namespace DirectLevelStart
