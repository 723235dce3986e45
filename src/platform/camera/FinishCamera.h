#pragma once
// The closing shot: a camera that stands at a point, keeps the target framed and circles it
// slowly at the height and distance it was put at (kept between the limits). High priority, so
// spawning one takes over the view.
#include "platform/camera/VirtualCamera.h"

class FinishCamera : public VirtualCamera {
 public:
  float orbitSpeed = 12;    // degrees per second around the target; 0 stands still
  float minDistance = 6;    // keeps this far from the target
  float maxDistance = 30;

  // Creates a finish camera at `position` aimed at `target` (its lens starts at `fov`).
  static FinishCamera* Spawn(const glm::vec3& position, Transform* target, float fov = 60, int priority = 100);

 protected:
  CameraState Desired() override;

 private:
  float angle_ = 0;  // degrees turned since it was placed
  bool placed_ = false;
  glm::vec3 start_{0};
};
