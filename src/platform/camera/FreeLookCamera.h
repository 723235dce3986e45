#pragma once
// An orbit camera around its follow target: the player turns it by dragging with the mouse
// (`dragButton`), and when left alone while the target moves it swings back behind the target.
// It pulls in towards the target when scenery stands between them.
#include "platform/camera/VirtualCamera.h"

class FreeLookCamera : public VirtualCamera {
 public:
  float radius = 5;
  float pivotHeight = 1.5f;       // orbit centre above the target's origin
  float yaw = 0;                  // degrees about the vertical, 0 looks along +Z
  float pitch = 15;               // degrees above the horizon
  float minPitch = -20, maxPitch = 70;
  float degreesPerPixel = 0.25f;
  int dragButton = 1;             // mouse button that turns the view
  bool recenter = true;           // swing behind a moving target after `recenterDelay` idle seconds
  float recenterDelay = 1.5f;
  float recenterSpeed = 90;       // degrees per second
  bool avoidObstacles = true;

  // Puts the camera at `position` (kept as yaw, pitch and radius around the pivot) and aims it at
  // the pivot; without a target the camera just stands there with `rotation`.
  void ForceCameraPosition(const glm::vec3& position, const glm::quat& rotation);

  void Update() override;

 protected:
  CameraState Desired() override;

 private:
  glm::vec2 lastMouse_{0};
  bool dragging_ = false;
  float idle_ = 0;
};
