#pragma once
// The ramp mode scene "RampGamePlay": the mode manager with its mission bookkeeping, the
// scene starter that sets Ready, the driving camera and the car lot with the player's cars.
// The level scene ("SS<season>_LV<level>") is added on top of it.
class Scene;
class GameObject;

namespace RampGamePlayScene {
inline constexpr const char* kSceneName = "RampGamePlay";
// Where the car lot's first car stands (the level files keep their start pad around it).
inline constexpr float kLotZ = -6;

void Build(Scene& scene);
// What every driving mode scene shares, after its mode manager and HUD: the starter that sets
// Ready, the cameras, the car lot and the drivers with their choice panel.
void BuildStage(Scene& scene);
}  // namespace RampGamePlayScene
