/*
 * Sets up the cameras and placement slots of a driving scene. The caller keeps the virtual camera
 * that BuildCameras returns and hands it to FollowDrivenCar, which asks GameManager for the
 * current car and moves the view to it.
 */
#include "gameplay/DrivingStage.h"

#include "gameplay/GameplayManagerBase.h"
#include "platform/audio/AudioListener.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/vehicle/CarController.h"

namespace DrivingStage {

VirtualCamera* BuildCameras(glm::vec3 drivingStart) {
  GameObject* camera = GameObject::Create("MainCamera");
  camera->SetTag("MainCamera");
  camera->AddComponent<Camera>();
  camera->AddComponent<CameraBrain>();
  camera->AddComponent<AudioListener>();
  GameObject* driving = GameObject::Create("DrivingCamera");
  driving->transform().SetPosition(drivingStart);
  auto* drivingCamera = driving->AddComponent<VirtualCamera>();
  drivingCamera->SetPriority(1);
  return drivingCamera;
}

void FollowDrivenCar(VirtualCamera* drivingCamera) {
  GameManager* gm = GameManager::Instance();
  CarController* car = gm ? gm->ActivePlayerCar() : nullptr;
  // The camera's own follow target records which car was taken, so repeated calls stop here until
  // a different car is driven.
  if (!car || !drivingCamera || drivingCamera->follow() == &car->transform()) return;
  drivingCamera->SetFollow(&car->transform());
  drivingCamera->SetLookAt(&car->transform());
  // Rises from the waiting priority of 1 given in BuildCameras.
  drivingCamera->SetPriority(20);
  drivingCamera->Snap();
}

GameObject* Slot(const std::string& name, Transform* parent, glm::vec3 position, float yaw) {
  GameObject* slot = GameObject::Create(name, parent);
  // Position and yaw are local, so a slot is placed relative to its parent.
  slot->transform().SetLocalPosition(position);
  slot->transform().SetLocalEulerAngles({0, yaw, 0});
  return slot;
}

}  // namespace DrivingStage
