/*
 * Keeps one banner's total and quiet clock, and ends the banner once. The clock runs from the
 * start but cannot retire it before the first UpdateValue() sets `isActive`.
 */
#include "gameplay/hud/EventContentController.h"

#include "gameplay/GameplayManagerBase.h"
#include "gameplay/hud/EventsShowerController.h"
#include "gameplay/hud/HudWidgets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

void EventContentController::Init(RectTransform* bannerArea) { container = bannerArea; }

void EventContentController::UpdateValue(float value) {
  timeDeactive = 0;
  isActive = true;
  currentValue += value;
}

void EventContentController::Update() {
  timeDeactive += Time::deltaTime();
  if (isActive && timeDeactive >= kLife) Deactive();
}

void EventContentController::Deactive() {
  // Both the clock and a full stack can end a banner; this keeps the total from being reported
  // twice.
  if (!isActive) return;
  isActive = false;
  GameObject* banner = gameObject();
  if (Text* text = contentTxt.get()) {
    HudWidgets::FadeAlpha(text, 0, kFadeOut).OnComplete([banner] { GameObject::Destroy(banner); });
  } else {
    // With no text to fade, the delay still leaves time for the slide out.
    GameObject::Destroy(banner, kFadeOut);
  }
  if (GameManager* gm = GameManager::Instance()) gm->HideEvent(missionType, currentValue);
  if (EventsShowerController* stack = shower.get()) stack->DeactiveEvent(this);
}
