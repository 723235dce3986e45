#pragma once
// Builds a ramp level scene from its level file: the theme's sky and sun, the valley floor, the
// track decks and ramps with colliders, the scenery around the course and every level object
// as components. In a window the decks carry markings, chevrons, rails and supports and the
// ground its hills; headless runs build the same colliders and triggers with plain meshes and
// no terrain, scenery or textures.
//
// Scene layout (names are what tests and tools look up):
//   "Environment"      sun
//   "Ground"           the solid valley floor (a fall-out zone), with "Terrain" in a window
//   "Track"            one child per block ("Block i", "Ramp i")
//   "Scenery"          "Scenery i" (window only; RenderSettings::sceneryDensity thins it)
//   "LevelManager"     the level manager with "SavePoint i", "Finish" and "Waypoints"
//   "Pickups"          "Coin i", "Nitro i", "AdCoin i"
//   "BoostPads", "Obstacles", "RestoringProps", "RigidProps", "OutZones", "CameraZones",
//   "Effects", "Preview"
#include <functional>
#include <string>

#include "gameplay/level/LevelFile.h"

class GameObject;
class Scene;

namespace LevelSceneBuilder {
// Builds `level` into the scene being loaded. Returns the level manager's object.
GameObject* Build(const LevelFile& level);
// The same for another mode's level: `addManager` puts that mode's level manager on the
// manager object, and the mode ends its level its own way (no ramp finish is built).
GameObject* Build(const LevelFile& level, const std::function<void(GameObject*)>& addManager);
// A scene builder for the build list: loads content/levels/<scene name>.json and builds it.
// A file that cannot be used throws, so the load reports failure.
void BuildScene(Scene& scene);
}  // namespace LevelSceneBuilder
