/*
 * Ties one button's click to the preview skip: Awake adds the listener and keeps its token, which
 * OnDestroy needs to remove it.
 */
#include "menus/SkipPreviewButtonController.h"

#include "gameplay/level/PreviewMapController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"

void SkipPreviewButtonController::Awake() {
  skipbtn = GetComponent<Button>();
  if (skipbtn) clickToken_ = skipbtn->onClick.Add([this] { SkipAction(); });
}

void SkipPreviewButtonController::OnDestroy() {
  if (Engine::tearingDown()) return;  // the button may be gone already
  if (skipbtn && clickToken_) skipbtn->onClick.Remove(clickToken_);
}

void SkipPreviewButtonController::SkipAction() {
  // Searched for on each click, so no pointer to the preview controller is held between clicks.
  if (auto* preview = GameObject::FindObjectOfType<PreviewMapController>()) preview->SkipPreview();
}
