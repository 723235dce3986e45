/*
 * Puts together the fixed part of the jump scene: the manager with its lens, the HUD, then the
 * stage shared with the ramp mode.
 */
#include "gameplay/jump/JumpGamePlayScene.h"

#include "gameplay/RampGamePlayScene.h"
#include "gameplay/hud/UIJumpGamePlayManager.h"
#include "gameplay/jump/JumpGameManager.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/GameObject.h"

void JumpGamePlayScene::Build(Scene& scene) {
  GameObject* manager = GameObject::Create("JumpGameManager");
  auto* jump = manager->AddComponent<JumpGameManager>();
  // The finish camera's lens: it takes the player camera's view at the landing.
  GameObject* lens = GameObject::Create("FinishCameraLens", &manager->transform());
  auto* lensCamera = lens->AddComponent<VirtualCamera>();
  lensCamera->SetPriority(0);
  // JumpGameManager::SpawnCamera copies its field of view from this lens, whose priority of 0
  // keeps it below the finish camera's 60.
  jump->_virtualCameraController = lensCamera;
  UIGamePlayManager::Create<UIJumpGamePlayManager>("UIJumpGamePlayManager", 5);
  RampGamePlayScene::BuildStage(scene);
}
