/*
 * Connects one debug control to a named switch in both directions: Awake forwards clicks and
 * changes to AdsManager::TriggerEvent, and OnEnable reads the value back through SwitchValue.
 */
#include "ads/ui/AdsManagerUI.h"

#include "Base/AdsSettings.h"
#include "ads/AdsManager.h"
#include "data/DataManager.h"
#include "data/GameConfig.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"

bool AdsManagerUI::SwitchValue(const std::string& eventName) {
  GameConfig* config = DataManager::GameConfig();
  // These two switches do not live in GameConfig, so they are answered before the null check on
  // it.
  if (eventName == AdsManager::TestForceBackupName) return AdsManager::TestForceBackup;
  if (eventName == AdsManager::AdUseTestIdName) {
    AdsSettings* settings = AdsSettings::Instance();
    return settings && settings->useAdmobTestAdUnitId;
  }
  if (!config) return false;
  if (eventName == AdsManager::AdUseBackupName) return config->adUseBackup;
  if (eventName == AdsManager::AdUseBackupBannerInterName) return config->adUseBackupBannerInter;
  if (eventName == AdsManager::AdUseBackupRewardInterName) return config->adUseBackupRewardInter;
  return false;
}

void AdsManagerUI::Awake() {
  if (!toggle) toggle = GetComponent<Toggle>();
  if (!button) button = GetComponent<Button>();
  if (toggle) toggle->onValueChanged.Add([this](bool isOn) { AdsManager::TriggerEvent(eventName, isOn); });
  if (button) button->onClick.Add([this] { AdsManager::TriggerEvent(eventName, true); });
}

void AdsManagerUI::OnEnable() {
  if (!toggle || !DataManager::GameConfig() || !DataManager::UserData()) return;
  // Set without notifying, because a notification would reach the listener added in Awake and
  // trigger the event merely by opening the panel.
  toggle->SetIsOnWithoutNotify(SwitchValue(eventName));
}
