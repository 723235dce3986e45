#pragma once
// Camera zones of a level. A level camera lives in a container object that starts hidden:
// entering an ActiveCameraController zone shows it 0.2 s (real time) later, so its camera takes
// over; entering a DeactiveCameraController zone hides it again and snaps the driving camera
// back behind the car. ActiveCameraFinish shows its container on its first update with the
// camera aimed at the car. GetTargetCamera aims its virtual camera at the player's car while
// enabled.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class VirtualCamera;

namespace LevelCameras {
// The transform of the player's car (the active object tagged "Player"), or null.
Transform* PlayerTarget();
// Drops the damping history of every camera that follows the player's car.
void ResetDrivingCamera();
}  // namespace LevelCameras

class ActiveCameraController : public Component {
 public:
  static constexpr float kDelay = 0.2f;
  Ref<GameObject> virtualCameraContainer;
  void OnTriggerEnter(Collider& other) override;

 private:
  Routine DOShow();
};

class DeactiveCameraController : public Component {
 public:
  Ref<GameObject> virtualCameraContainer;
  void OnTriggerEnter(Collider& other) override;
};

class ActiveCameraFinish : public Component {
 public:
  Ref<GameObject> virtualCameraContainer;
  void Start() override;
};

class GetTargetCamera : public Component {
 public:
  Ref<VirtualCamera> virtualCamera;  // this object's own when unset
  bool isLookAt = true;
  bool isFollow = false;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};
