/*
 * Ends the level's opening preview and hands the view to the character camera. Start and
 * SkipPreview both finish through FinishPreview, while a game state listener held from Awake to
 * OnDestroy adjusts camera blending.
 */
#include "gameplay/level/PreviewMapController.h"

#include "gameplay/GameplayHud.h"
#include "platform/camera/CameraBrain.h"
#include "platform/core/GameObject.h"

void PreviewMapController::Awake() {
  stateToken_ = GameStateManager::OnGameStateChanged.Add(
      [this](GameState current, GameState last, const std::any& data) { OnGameStateChanged(current, last, data); });
}

// The listener captures this object, so it must be removed before the object is gone.
void PreviewMapController::OnDestroy() { GameStateManager::OnGameStateChanged.Remove(stateToken_); }

void PreviewMapController::Start() { FinishPreview(); }

void PreviewMapController::TweenStarted(const PreviewTween& tween) { currentTween = tween; }

void PreviewMapController::SkipPreview() {
  if (!currentTween.tween) return;
  if (currentTween.owner) currentTween.owner->SetActive(false);
  currentTween.tween->Kill();
  // Clearing the tween makes a second skip return at the first check.
  currentTween = {};
  FinishPreview();
}

void PreviewMapController::FinishPreview() {
  GameplayHud* hud = GameplayHud::Instance();
  if (hud) hud->SetSkipPreviewActive(false);
  // The result is kept, so later calls need no search by name.
  if (!camCharacterGO) camCharacterGO = GameObject::Find(kCharacterCameraName);
  if (camCharacterGO) camCharacterGO->SetActive(true);
  if (hud) hud->SetSelectCharacterActive(true);
}

void PreviewMapController::OnGameStateChanged(GameState current, GameState, const std::any&) {
  if (current != GameState::Ready) return;
  if (CameraBrain* brain = CameraBrain::main()) brain->SetDefaultBlend(CameraBlendStyle::Cut, 0);
}
