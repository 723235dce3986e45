#pragma once
// Builds a ramp level scene from its level file: sky and sun, the track blocks and ramps as
// coloured meshes with colliders, and every level object as components.
//
// Scene layout (names are what tests and tools look up):
//   "Environment"      sun
//   "Track"            one child per block ("Block i", "Ramp i")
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
