#pragma once
// The opening preview of a level. On its first update the preview is finished at once: the
// HUD's skip-preview button hides, the character camera and the HUD's character selection show.
// A preview tween that was started (TweenStarted) can be skipped: its owner object hides, the
// tween stops and the preview finishes the same way. On Ready the camera brain cuts instead of
// blending.
#include <any>
#include <vector>

#include <glm/glm.hpp>

#include "Base/GameStateManager.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Tween.h"

class PreviewMapController : public Component {
 public:
  struct PreviewTween {
    Ref<GameObject> owner;  // the object the tween moves (its "parent")
    TweenPtr tween;
  };

  std::vector<PreviewTween> tweens;
  PreviewTween currentTween;
  Ref<GameObject> camCharacterGO;  // the character camera; found by name when unset

  // Content of the fly-over: the preview camera and the points it passes.
  Ref<GameObject> previewCamera;
  std::vector<glm::vec3> points;
  float duration = 4;

  static constexpr const char* kCharacterCameraName = "CamCharacter";

  void Awake() override;
  void OnDestroy() override;
  void Start() override;

  void TweenStarted(const PreviewTween& tween);
  void SkipPreview();
  // Hides the skip button, shows the character camera and the character selection.
  void FinishPreview();

 private:
  void OnGameStateChanged(GameState current, GameState last, const std::any& data);
  GameStateManager::Listeners::Token stateToken_ = 0;
};
