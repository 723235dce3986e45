#include "gameplay/hud/EventContentController.h"

#include "gameplay/GameplayManagerBase.h"
#include "gameplay/hud/EventsShowerController.h"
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
  if (!isActive) return;
  isActive = false;
  GameObject* banner = gameObject();
  if (Text* text = contentTxt.get()) {
    Ref<Text> t(text);
    Tweens::To([t] { return t ? t->color.a : 0.0f; },
               [t](const float& a) {
                 if (t) t->color.a = a;
               },
               0, kFadeOut)
        .SetEase(Ease::Linear)
        .SetLink(banner)
        .OnComplete([banner] { GameObject::Destroy(banner); });
  } else {
    GameObject::Destroy(banner, kFadeOut);
  }
  if (GameManager* gm = GameManager::Instance()) gm->HideEvent(missionType, currentValue);
  if (EventsShowerController* stack = shower.get()) stack->DeactiveEvent(this);
}
