#pragma once
// Camera zones of a level. A level camera lives in a container object that starts hidden:
// entering an ActiveCameraController zone shows it 0.2 s (real time) later, so its camera takes
// over; entering a DeactiveCameraController zone hides it again and snaps the driving camera
// back behind the car. ActiveCameraFinish shows its container on its first update with the
// camera aimed at the car. GetTargetCamera aims its virtual camera at the player's car while
// enabled.
//
// A level camera is also let go whenever the player has left its zone some other way (flown
// over the exit, backed out past the entry, fallen far off) and at every respawn, so it never
// watches from afar. The zone is the stretch from the entry's plane to the exit's plane (each
// faces the way the track runs), within `kZoneReach` of the line between them; without an exit
// only the respawn lets it go.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class GameManager;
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
  static constexpr float kPlaneSlack = 3;  // m beyond either plane still counted in
  static constexpr float kZoneReach = 60;  // m off the entry-exit line still counted in
  Ref<GameObject> virtualCameraContainer;
  Ref<GameObject> exitZone;  // the DeactiveCameraController's object of this zone

  // Whether the player (the object tagged "Player") is inside this zone.
  bool PlayerInZone() const;
  // Hides the level camera and snaps the driving camera back, if it shows.
  void Release();

  void OnTriggerEnter(Collider& other) override;
  void Update() override;
  void OnDestroy() override;

 private:
  Routine DOShow();
  void WatchRespawns();
  Ref<GameManager> respawnSource_;  // the mode manager whose respawns release the camera
  int respawnToken_ = 0;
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
