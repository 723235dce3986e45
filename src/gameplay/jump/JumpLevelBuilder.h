#pragma once
// Builds a jump level scene from its file: the level as the ramp levels are built (track,
// pads, pickups, save points, waypoints) with `LevelJumpManager` as its level manager, plus the
// start and end gates under it and the landing grounds.
//
// Scene layout besides the level builder's: "LevelManager" holds "StartGate" and "EndGate";
// "Grounds" holds "Ground i".
class GameObject;
class Scene;
struct JumpLevelFile;

namespace JumpLevelBuilder {
GameObject* Build(const JumpLevelFile& level);
// For the build list: loads content/levels/jump/<scene name>.json and builds it (throws on a
// file that cannot be used, so the load reports failure).
void BuildScene(Scene& scene);
}  // namespace JumpLevelBuilder
