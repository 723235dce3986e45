#pragma once
// The car-jump mode scene "JumpGamePlay": the jump manager, the jump HUD and the driving stage
// the ramp scene has (starter, cameras, car lot, drivers). The level scene ("JUMP_LV<n>") is
// added on top of it.
class Scene;

namespace JumpGamePlayScene {
void Build(Scene& scene);
}  // namespace JumpGamePlayScene
