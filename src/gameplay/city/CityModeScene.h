#pragma once
// The special city's mode scene "SpecialCityGamePlay" and its level "SpecialCityLevel" (the
// level file content/levels/SpecialCityLevel.json, made by tools/levelgen/make_city_level.py).
//
// The mode scene holds the city manager with its event accumulator, the city HUD, the
// cameras, the city's car lot (the player's selected car on one of `kCarSlots`, which is also
// where a fall puts it back) and the city's driver manager, which seats the selected driver
// and starts the run. The level scene is the city itself under a city level manager (no course:
// no finish, no level unlocks).
//
// Start-up wiring (scenes/GameSetup.cpp): RegisterCityScenes(kCityFirstScene).
#include <glm/glm.hpp>

class Scene;
class GameObject;

namespace SpecialCityGamePlayScene {
// Build indices of the two scenes: clear of the ramp and jump levels listed before them.
inline constexpr int kCityFirstScene = 200;
// Open street where the car may start (x, z, yaw degrees); the city generator keeps them clear.
inline constexpr glm::vec3 kCarSlots[] = {{0, -100, 0}, {-64, -100, 0}, {64, -100, 0}};

void Build(Scene& scene);
// The level scene's builder: the city file under a city level manager.
void BuildLevel(Scene& scene);
}  // namespace SpecialCityGamePlayScene

// Registers "SpecialCityGamePlay" and "SpecialCityLevel" from `firstBuildIndex`; returns the
// next free index.
int RegisterCityScenes(int firstBuildIndex = SpecialCityGamePlayScene::kCityFirstScene);

// Starts a city run from the menu: loading screen (value 3), "SpecialCityGamePlay" in place of
// the menu, "SpecialCityLevel" on top; a level that does not load is reported to the player.
void PlaySpecialCity();
