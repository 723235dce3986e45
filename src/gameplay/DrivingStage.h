#pragma once
// The pieces every driving mode scene (ramp, jump, special city) builds the same way: the
// cameras, the driving camera that takes the car the driver sits in, and the named slots the
// car lots and driver managers place their cars and drivers on.
#include <string>

#include <glm/glm.hpp>

class GameObject;
class Transform;
class VirtualCamera;

namespace DrivingStage {
// The main camera (the level is heard from where the player looks) and the driving camera at
// `drivingStart`, which waits at a low priority until a car is driven.
VirtualCamera* BuildCameras(glm::vec3 drivingStart);
// Points `drivingCamera` at the car the player drives, once for each car the driver gets into.
void FollowDrivenCar(VirtualCamera* drivingCamera);
// An empty object under `parent` at `position`, turned `yaw` degrees about the vertical.
GameObject* Slot(const std::string& name, Transform* parent, glm::vec3 position, float yaw);
}  // namespace DrivingStage
