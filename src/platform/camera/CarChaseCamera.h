#pragma once
// The vehicle camera: sits behind and above the followed car along the way it travels, pulls
// back and widens its lens with speed, and kicks the lens out further while `colorFringe` is on
// (the nitro effect). It swings with the car's heading on the ground and holds a steady course in
// the air, so the view does not tumble with the car. It snaps behind the car when the car is
// transported (a respawn) and pulls in when scenery stands between it and the car.
#include "platform/camera/CameraShake.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Event.h"

class CarController;

class CarChaseCamera : public VirtualCamera {
 public:
  float distance = 6.5f;         // behind the car at rest, m
  float height = 2.3f;           // above the car's origin, m
  float speedPullBack = 2.5f;    // extra distance at top speed
  float baseFieldOfView = 60;
  float speedFieldOfView = 12;   // extra lens at top speed
  float fringeFieldOfView = 8;   // extra lens while the colour fringe is on
  float headingDamping = 0.25f;  // seconds of lag on the swing behind the car
  bool avoidObstacles = true;

  // Follows `car` (its transform is the follow target) and snaps behind it.
  void SetCar(CarController* car);
  CarController* car() const { return car_.get(); }
  // The colour-fringe effect of a boost; the renderer may tint the edges while it is on.
  bool colorFringe() const { return colorFringe_; }
  void SetColorFringe(bool on) { colorFringe_ = on; }
  // A shake on top of the chasing (landings, crashes); it never moves the chase itself.
  CameraShake shake;

  void UpdateState(float dt) override;

  void OnDisable() override;
  ~CarChaseCamera() override;

 protected:
  CameraState Desired() override;

 private:
  void Unhook();

  Ref<CarController> car_;
  int transportToken_ = 0;
  bool hasHeading_ = false;
  glm::vec3 heading_{0, 0, 1};  // smoothed flat direction the camera looks along
  bool colorFringe_ = false;
  glm::vec3 shakeOffset_{0};  // world offset added to the last state
};
