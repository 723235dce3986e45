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
#include <string>

#include "gameplay/level/LevelFile.h"

class GameObject;
class Scene;

namespace LevelSceneBuilder {
// Builds `level` into the scene being loaded. Returns the level manager's object.
GameObject* Build(const LevelFile& level);
// A scene builder for the build list: loads content/levels/<scene name>.json and builds it.
// A file that cannot be used throws, so the load reports failure.
void BuildScene(Scene& scene);
}  // namespace LevelSceneBuilder
