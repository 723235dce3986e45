/*
 * Copies the HUD canvas's scaling once at start, and leaves the canvas untouched when either
 * canvas is missing or both are the same one.
 */
#include "gameplay/hud/UIGamePlayController.h"

#include "gameplay/hud/UIGamePlayManager.h"
#include "platform/ui/Canvas.h"

void UIGamePlayController::Start() {
  if (!UICanvas) UICanvas = GetComponent<Canvas>();
  Canvas* canvas = UICanvas.get();
  UIGamePlayManager* hud = UIGamePlayManager::Instance();
  Canvas* hudCanvas = hud ? hud->UICanvas.get() : nullptr;
  if (!canvas || !hudCanvas || canvas == hudCanvas) return;
  canvas->referenceResolution = hudCanvas->referenceResolution;
  canvas->matchWidthOrHeight = hudCanvas->matchWidthOrHeight;
  canvas->navigable = false;
}
