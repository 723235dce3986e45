/*
 * Listens to the panel's animation status only while enabled; token_ holds the registration and 0
 * means there is none, which keeps OnEnable from adding a second listener.
 */
#include "ads/ui/AdsManagerMrecHelper.h"

#include "Base/UIAnim.h"
#include "ads/AdsManager.h"
#include "platform/core/GameObject.h"

void AdsManagerMrecHelper::Awake() {
  if (!uiAnim) uiAnim = GetComponent<UIAnim>();
}

void AdsManagerMrecHelper::OnEnable() {
  if (!uiAnim || token_) return;
  token_ = uiAnim->OnAnimStatusChanged.Add([](UIAnimStatus status) {
    if (status == UIAnimStatus::IsShowing || status == UIAnimStatus::IsShow) AdsManager::HideMrec();
  });
}

void AdsManagerMrecHelper::OnDisable() {
  if (uiAnim && token_) uiAnim->OnAnimStatusChanged.Remove(token_);
  token_ = 0;
}
