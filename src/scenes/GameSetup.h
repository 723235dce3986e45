#pragma once
// Registers the whole game with the engine: the scene build list, templates and content.
#include <string>

namespace GameSetup {
// False (with the reason) when the game cannot start, e.g. broken content.
bool RegisterGame(std::string& error);

// Build indices of the start scenes.
inline constexpr int kSplashScene = 0;
inline constexpr int kPersistentScene = 1;
inline constexpr int kMainMenuScene = 2;
inline constexpr int kInterfaceScene = 3;
}  // namespace GameSetup
