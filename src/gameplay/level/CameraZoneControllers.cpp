/*
 * Switches between level cameras and the driving camera as the player's car moves through trigger
 * zones. Entering a zone starts a delayed show; leaving it, a respawn or the exit trigger hides
 * the container and snaps the cameras following the car. The player is looked up by tag at each
 * use, so a change of car is picked up.
 */
#include "gameplay/level/CameraZoneControllers.h"

#include "gameplay/GameplayManagerBase.h"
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
  WatchRespawns();
  StartCoroutine(DOShow());
}

Routine ActiveCameraController::DOShow() {
  co_await WaitForSecondsRealtime(kDelay);
  // Gone again within the delay (respawned, turned back): nothing to watch.
  if (virtualCameraContainer && PlayerInZone()) virtualCameraContainer->SetActive(true);
}

// Without an exit object any existing player counts as inside, so the per-frame check never
// releases for distance.
bool ActiveCameraController::PlayerInZone() const {
  Transform* player = LevelCameras::PlayerTarget();
  if (!player) return false;
  GameObject* exit = exitZone.get();
  if (!exit) return true;
  const glm::vec3 p = player->position();
  const glm::vec3 entry = transform().position(), out = exit->transform().position();
  // The dot product is the signed distance along the entry's forward: 2 m behind the plane still
  // counts as inside, 4 m does not. The exit test mirrors this.
  if (glm::dot(transform().forward(), p - entry) < -kPlaneSlack) return false;
  if (glm::dot(exit->transform().forward(), p - out) > kPlaneSlack) return false;
  glm::vec3 line = out - entry;
  float len2 = glm::dot(line, line);
  // Clamping measures beyond either end from that end; entry and exit at one spot give 0 instead
  // of a division by zero.
  float t = len2 > 1e-6f ? glm::clamp(glm::dot(p - entry, line) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::distance(entry + line * t, p) <= kZoneReach;
}

void ActiveCameraController::Release() {
  GameObject* container = virtualCameraContainer.get();
  // Returning when nothing shows keeps a respawn from snapping the driving camera needlessly.
  if (!container || !container->activeSelf()) return;
  container->SetActive(false);
  LevelCameras::ResetDrivingCamera();
}

void ActiveCameraController::Update() {
  WatchRespawns();
  GameObject* container = virtualCameraContainer.get();
  if (container && container->activeSelf() && !PlayerInZone()) Release();
}

void ActiveCameraController::WatchRespawns() {
  GameManager* gm = GameManager::Instance();
  // Called every frame, so a manager already subscribed to is skipped; otherwise handlers would
  // pile up. A new manager gets its own subscription.
  if (!gm || respawnSource_.get() == gm) return;
  respawnSource_ = Ref<GameManager>(gm);
  Ref<ActiveCameraController> self(this);
  respawnToken_ = gm->OnRespawn.Add([self] {
    if (self) self->Release();
  });
}

void ActiveCameraController::OnDestroy() {
  if (GameManager* gm = respawnSource_.get()) gm->OnRespawn.Remove(respawnToken_);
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
  // Aimed before the container is activated, so the camera already has its target when it appears.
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
