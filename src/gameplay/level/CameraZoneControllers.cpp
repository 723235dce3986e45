#include "gameplay/level/CameraZoneControllers.h"

#include "gameplay/level/LevelContact.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"

Transform* LevelCameras::PlayerTarget() {
  GameObject* player = GameObject::FindWithTag(LevelContact::PLAYER_TAG);
  return player ? &player->transform() : nullptr;
}

void LevelCameras::ResetDrivingCamera() {
  Transform* target = PlayerTarget();
  if (!target) return;
  for (VirtualCamera* cam : VirtualCamera::all())
    if (cam->follow() == target) cam->Snap();
}

void ActiveCameraController::OnTriggerEnter(Collider& other) {
  if (!LevelContact::IsPlayer(other)) return;
  StartCoroutine(DOShow());
}

Routine ActiveCameraController::DOShow() {
  co_await WaitForSecondsRealtime(kDelay);
  if (virtualCameraContainer) virtualCameraContainer->SetActive(true);
}

void DeactiveCameraController::OnTriggerEnter(Collider& other) {
  if (!LevelContact::IsPlayer(other)) return;
  if (virtualCameraContainer) virtualCameraContainer->SetActive(false);
  LevelCameras::ResetDrivingCamera();
}

void ActiveCameraFinish::Start() {
  if (!virtualCameraContainer) return;
  auto* cam = virtualCameraContainer->GetComponentInChildren<VirtualCamera>(true);
  if (!cam) return;
  cam->SetLookAt(LevelCameras::PlayerTarget());
  virtualCameraContainer->SetActive(true);
}

void GetTargetCamera::Awake() {
  if (!virtualCamera) virtualCamera = GetComponent<VirtualCamera>();
}

void GetTargetCamera::OnEnable() {
  if (!virtualCamera) return;
  Transform* target = LevelCameras::PlayerTarget();
  if (isLookAt) virtualCamera->SetLookAt(target);
  if (isFollow) virtualCamera->SetFollow(target);
}

void GetTargetCamera::OnDisable() {
  if (!virtualCamera) return;
  virtualCamera->SetLookAt(nullptr);
  virtualCamera->SetFollow(nullptr);
}
