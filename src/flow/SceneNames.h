/*
 * Spells scene names in one place, so loading and looking up by name agree on the text.
 */
#pragma once
// Scene names every caller uses; numbers are decimal without leading zeros.
#include <string>

namespace SceneNames {
inline const std::string MainMenu = "MainMenu";
inline const std::string RampGamePlay = "RampGamePlay";
inline const std::string JumpGamePlay = "JumpGamePlay";
inline const std::string SpecialCityGamePlay = "SpecialCityGamePlay";
inline const std::string SpecialCityLevel = "SpecialCityLevel";
inline const std::string GamePlay = "GamePlay";

// Season 2, level 13 gives "SS2_LV13".
inline std::string RampLevel(int season, int level) {
  return "SS" + std::to_string(season) + "_" + "LV" + std::to_string(level);
}
// The std::string is needed because two literals cannot be joined with +; level 7 gives
// "JUMP_LV7".
inline std::string JumpLevel(int level) { return std::string("JUMP") + "_" + "LV" + std::to_string(level); }
// Level 7 gives "LV_7", with the underscore after LV.
inline std::string GenericLevel(int level) { return "LV_" + std::to_string(level); }
}  // namespace SceneNames
